#include "engines/correction/castback.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engines/common/parallelfor.h"
#include "engines/correction/channeltops.h"
#include "engines/correction/correctionplan.h"
#include "engines/correction/correctionrows.h"
#include "engines/correction/imageanalysis.h"
#include "engines/correction/tintestimate.h"

namespace vtlengine {

namespace {

// The most of a cast any tint mode takes back at scale 1: the strongest mode trusts every estimate and
// has the lowest threshold.
constexpr int kStrongestMode = 3;

// The histogram between two of the same pixels whose every value moved a share w of the way from the
// first to the second: their quantiles are blended, not their counts, so that a small share moves the
// brightest specks a little instead of lending them the second's top.
void blendHistogram(const Histogram &own, const Histogram &back, float w, Histogram *out) {
  out->counts.fill(0);
  out->total = 0;
  int i = 0, j = 0;
  std::uint64_t leftOwn = own.counts[0], leftBack = back.counts[0];
  while (i < Histogram::kBins && j < Histogram::kBins) {
    if (leftOwn == 0) {
      if (++i < Histogram::kBins) {
        leftOwn = own.counts[i];
      }
      continue;
    }
    if (leftBack == 0) {
      if (++j < Histogram::kBins) {
        leftBack = back.counts[j];
      }
      continue;
    }
    const std::uint64_t mass = std::min(leftOwn, leftBack);
    const float bin = (1.0f - w) * static_cast<float>(i) + w * static_cast<float>(j);
    const int at = std::clamp(static_cast<int>(std::lround(bin)), 0, Histogram::kBins - 1);
    out->counts[at] += static_cast<std::uint32_t>(mass);
    out->total += mass;
    leftOwn -= mass;
    leftBack -= mass;
  }
}

// A statistic that is -1 where too few pixels tell it: blended where both tell it, else the nearer one's.
float blendTold(float own, float back, float w) {
  if (own < 0.0f || back < 0.0f) {
    return w < 0.5f ? own : back;
  }
  return own + w * (back - own);
}

// The faces found on the photo that still show skin once the cast is taken back: a pale wall or a lamp
// the cast coloured like skin passes for a face, and it is white or grey without the cast. Where none
// shows skin, all are kept.
void keepSkinFaces(const RgbPlane &gained, const EngineProfile &profile, EngineProfile *out,
                   bool singleThreaded) {
  constexpr float kLeastSkin = 0.12f;
  out->faceCount = 0;
  for (int i = 0; i < profile.faceCount; ++i) {
    if (faceSkinLikeness(gained, profile.faces[i], singleThreaded) >= kLeastSkin) {
      out->faces[out->faceCount++] = profile.faces[i];
    }
  }
  if (out->faceCount == 0) {
    out->faceCount = profile.faceCount;
    out->faces = profile.faces;
  }
}

// The copy as the cast step leaves it, with each channel the cast clipped at white raised to what the
// skin's own colour (the faces' median log red/green and blue/green, from unclipped skin) gives it beside
// the pixel's unclipped green, or red where green clipped; never above white and never below the removal's
// lower bound.
void fillClippedFromSkin(const RgbPlane &before, float faceU, float faceV, RgbPlane *gained,
                         bool singleThreaded) {
  const float redPerGreen = std::exp(faceU);
  const float bluePerGreen = std::exp(faceV);
  parallelFor(gained->height, 16, singleThreaded, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      for (int x = 0; x < gained->width; ++x) {
        const float *b = before.pixel(x, y);
        if (b[0] < kClipLevel && b[1] < kClipLevel && b[2] < kClipLevel) {
          continue;
        }
        float *p = gained->pixel(x, y);
        float green = srgbToLinear(p[1]);
        if (b[1] >= kClipLevel) {
          if (b[0] >= kClipLevel) {
            continue;
          }
          green = srgbToLinear(p[0]) / redPerGreen;
        }
        const float guess[3] = {green * redPerGreen, green, green * bluePerGreen};
        for (int k = 0; k < 3; ++k) {
          if (b[k] >= kClipLevel) {
            const float level = linearToSrgb(std::min(1.0f, guess[k]));
            p[k] = std::max(p[k], level);
          }
        }
      }
    }
  });
}

} // namespace

void measureCastBack(const RgbPlane &small, EngineProfile *profile, bool singleThreaded) {
  CastBackStats &back = profile->castBack;
  back = CastBackStats{};
  const CastEstimate estimate = estimateCast(profile->stats);
  const float share = castRemovalShare(estimate, kStrongestMode);
  if (!(share > 0.0f) || small.width <= 0 || small.height <= 0) {
    return;
  }
  CorrectionPlan whole;
  bool identity = true;
  whole.tintMatrix = castRemovalMatrix(estimate, kStrongestMode, 1.0f / share, &identity);
  if (identity) {
    return;
  }
  whole.tint = true;
  whole.tintWhite = highlightNeutralShare(whole.tintMatrix);
  // The copy as the cast step leaves it: its faces and its colours near white (their saturation and
  // texture) are read from it.
  RgbPlane gained = small;
  parallelFor(gained.height, 16, singleThreaded, [&](int begin, int end) {
    RowWork work;
    for (int y = begin; y < end; ++y) {
      tintAndBlackRow(whole, gained.width, gained.pixel(0, y), work);
    }
  });
  auto after = std::make_unique<EngineProfile>();
  keepSkinFaces(gained, *profile, after.get(), singleThreaded);
  measureFaces(gained, after.get(), singleThreaded);
  // The faces' brightest tones and clipped share are the exposure's: where the cast pushed a channel past
  // white, its level after the removal is only a lower bound, and the skin's own colour tells the rest.
  // Their white patch stays as the cast step leaves it: a face a push took past white is white in every
  // channel and comes back white, while one channel the cast clipped over a face says nothing of that.
  // Without a face, the measurement reads no pixel: no copy is filled for it.
  {
    auto tops = std::make_unique<EngineProfile>();
    tops->faceCount = after->faceCount;
    tops->faces = after->faces;
    if (after->faceCount > 0) {
      RgbPlane skinTops = gained;
      fillClippedFromSkin(small, after->stats.faceU, after->stats.faceV, &skinTops, singleThreaded);
      measureFaces(skinTops, tops.get(), singleThreaded);
    } else {
      measureFaces(gained, tops.get(), singleThreaded);
    }
    after->stats.faceTop = tops->stats.faceTop;
    after->stats.faceClipped = tops->stats.faceClipped;
  }
  auto colours = std::make_unique<ProfileStats>();
  measureBrightTexture(gained, colours.get(), singleThreaded);
  // A channel the cast pushed past white comes back from the removal only as a lower bound, which reads a
  // colour of the cast's hue as paler than it is; leaving those colours out, as the photo's own reading
  // leaves its clipped ones out, loses the bright colours most saturated along the cast. Both fall short
  // of the bright tones' saturation, so the higher is taken.
  // Only its bright saturation is read.
  auto known = std::make_unique<ProfileStats>();
  measureBrightTexture(gained, known.get(), singleThreaded, &small);
  // Then the same with the tops it cannot know, for the tones' histograms: a colour whose channel the cast
  // pushed past white left that channel's top unknown, and it is read at white still, as before the
  // removal. Near-white highlights go to a neutral in the cast step and are read as it leaves them.
  parallelFor(gained.height, 16, singleThreaded, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      for (int x = 0; x < gained.width; ++x) {
        float *p = gained.pixel(x, y);
        const float *before = small.pixel(x, y);
        const float unknown = 1.0f - nearWhiteHighlight(before);
        // The removal's gain lifts one channel of a colour, not its exposure: no channel reads above the
        // colour's own strongest one.
        const float ownTop = std::max({before[0], before[1], before[2]});
        for (int k = 0; k < 3; ++k) {
          if (before[k] >= kClipLevel && p[k] < 1.0f) {
            p[k] += unknown * (1.0f - p[k]);
          }
          p[k] = std::min(p[k], ownTop);
        }
      }
    }
  });
  // The removal's statistics read only the exposure's part of the tones, and the colours above.
  measureTones(gained, &after->stats, singleThreaded, true);
  back.tones = after->stats;
  back.tones.brightStep = colours->brightStep;
  back.tones.midSaturation = colours->midSaturation;
  back.tones.brightSaturation = colours->brightSaturation < 0.0f || known->brightSaturation < 0.0f
                                    ? colours->brightSaturation
                                    : std::max(colours->brightSaturation, known->brightSaturation);
  back.valid = true;
}

ProfileStats statsAfterCastRemoval(const EngineProfile &profile, const CoreSettings &settings) {
  return statsAfterCastRemoval(profile, settings, estimateCast(profile.stats));
}

ProfileStats statsAfterCastRemoval(const EngineProfile &profile, const CoreSettings &settings,
                                   const CastEstimate &estimate) {
  ProfileStats out = profile.stats;
  if (!profile.castBack.valid || !settings.tintRemoval || !(settings.tintScale > 0.0f)) {
    return out;
  }
  // The share of the cast the removal takes back, as its matrix does.
  const float w =
      std::clamp(settings.tintScale * castRemovalShare(estimate, settings.tintMode), 0.0f, 1.0f);
  if (!(w > 0.0f)) {
    return out;
  }
  const ProfileStats &own = profile.stats;
  const ProfileStats &back = profile.castBack.tones;
  blendHistogram(own.luma, back.luma, w, &out.luma);
  blendHistogram(own.maxChannel, back.maxChannel, w, &out.maxChannel);
  blendHistogram(own.minChannel, back.minChannel, w, &out.minChannel);
  for (int k = 0; k < 3; ++k) {
    blendHistogram(own.channels[k], back.channels[k], w, &out.channels[k]);
  }
  out.logKey = own.logKey + w * (back.logKey - own.logKey);
  out.clippedFraction = own.clippedFraction + w * (back.clippedFraction - own.clippedFraction);
  out.skinFraction = own.skinFraction + w * (back.skinFraction - own.skinFraction);
  out.brightStep = blendTold(own.brightStep, back.brightStep, w);
  out.midSaturation = blendTold(own.midSaturation, back.midSaturation, w);
  out.brightSaturation = blendTold(own.brightSaturation, back.brightSaturation, w);
  if (own.faceKeyValid) {
    out.faceLogKey = own.faceLogKey + w * (back.faceLogKey - own.faceLogKey);
    out.faceSkin = own.faceSkin + w * (back.faceSkin - own.faceSkin);
    out.faceTop = own.faceTop + w * (back.faceTop - own.faceTop);
    out.faceClipped = own.faceClipped + w * (back.faceClipped - own.faceClipped);
    out.faceWhitePatch = own.faceWhitePatch + w * (back.faceWhitePatch - own.faceWhitePatch);
  }
  return out;
}

} // namespace vtlengine

#include "engines/correction/tintestimate.h"

#include <algorithm>
#include <cmath>

#include "engines/common/smoothstep.h"
#include "engines/common/srgb.h"
#include "engines/correction/channeltops.h"
#include "engines/correction/chromaedge.h"
#include "engines/correction/clippedwhites.h"
#include "engines/correction/coolclues.h"
#include "engines/correction/renderedwhites.h"

namespace vtlengine {

namespace {

void logChroma(const std::array<float, 3> &c, double *u, double *v) {
  const double g = std::max(1.0e-6f, c[1]);
  *u = std::log(std::max(1.0e-6f, c[0]) / g);
  *v = std::log(std::max(1.0e-6f, c[2]) / g);
}

// A mean shift over a chroma histogram (kChromaBins squared bins) that starts at (u0, v0) and settles
// on the nearest cluster; the share of the counts within two widths of it.
bool nearestCluster(const std::uint32_t *counts, const float *us, const float *vs, double sigma, double u0,
                    double v0, double *outU, double *outV, double *share) {
  constexpr int n = ProfileStats::kChromaBins;
  double total = 0.0;
  for (int i = 0; i < n * n; ++i) {
    total += counts[i];
  }
  if (total <= 0.0) {
    return false;
  }
  double u = u0, v = v0;
  double near = 0.0;
  for (int iteration = 0; iteration < 12; ++iteration) {
    double sw = 0.0, su = 0.0, sv = 0.0;
    near = 0.0;
    for (int i = 0; i < n * n; ++i) {
      const std::uint32_t c = counts[i];
      if (c == 0) {
        continue;
      }
      const double d2 = (us[i] - u) * (us[i] - u) + (vs[i] - v) * (vs[i] - v);
      const double w = c * std::exp(-d2 / (2.0 * sigma * sigma));
      sw += w;
      su += w * us[i];
      sv += w * vs[i];
      if (d2 < 4.0 * sigma * sigma) {
        near += c;
      }
    }
    if (sw <= 0.0) {
      return false;
    }
    u = su / sw;
    v = sv / sw;
  }
  *outU = u;
  *outV = v;
  *share = near / total;
  return true;
}

// The chromaticity of the near-grey surfaces: a mean shift over the chroma histogram that
// starts at neutral and settles on the nearest cluster; a cast moves every grey surface alike.
bool greyPixels(const ProfileStats &stats, double *outU, double *outV, double *share) {
  return nearestCluster(stats.chroma.data(), stats.chromaU.data(), stats.chromaV.data(), 0.2, 0.0, 0.0, outU, outV,
                        share);
}

// How much a shift of the grey surfaces looks like a change of light rather than a surface colour:
// lights move along the daylight line (warmer: more red, much less blue; cooler: the other way)
// or between green and magenta (fluorescent tubes, a camera's tint); a shift towards pure red,
// yellow, blue or cyan is a coloured subject (fur, wood, sky, water). Small shifts carry no
// direction worth judging.
//
// A light moves the grey surfaces a moderate way along the daylight line; a tint moves them a short
// way, so a strong shift between green and magenta (a purple night sky, a meadow's green) is the
// scene's own. The two kinds of shift only meet where neither is like a light, so the reach can
// change with the arm.
float illuminantLikeness(double u, double v) {
  const double size = std::hypot(u, v);
  if (size < 0.08) {
    return 1.0f;
  }
  constexpr double kAxes[3][2] = {{0.5, -0.866}, {-0.7, 0.714}, {0.7071, 0.7071}};
  double best = 0.0;
  int arm = 0;
  for (int i = 0; i < 3; ++i) {
    const double along = (u * kAxes[i][0] + v * kAxes[i][1]) / size;
    // The warm and cool arms are one-sided; green and magenta are both ends of one axis.
    const double a = i == 2 ? std::fabs(along) : along;
    if (a > best) {
      best = a;
      arm = i;
    }
  }
  const float reach = arm == 2 ? smoothstep(0.5f, 0.35f, static_cast<float>(size)) : 1.0f;
  const float along = smoothstep(0.8f, 0.92f, static_cast<float>(best)) * reach;
  // A mild light over a photo whose grey surfaces leaned a little of their own lands beside the axes
  // rather than on them: a short shift lying close to the daylight line or to the tint axis is a light's
  // all the same, while a surface's own colour lies far off both (ginger fur, a blue sky, pale wood).
  // A lean shorter than a mild light is the photo's own, wherever it points.
  double nearest = std::fabs(u * kAxes[2][1] - v * kAxes[2][0]);
  for (int i = 0; i < 2; ++i) {
    if (u * kAxes[i][0] + v * kAxes[i][1] > 0.0) {
      nearest = std::min(nearest, std::fabs(u * kAxes[i][1] - v * kAxes[i][0]));
    }
  }
  const float shift = static_cast<float>(size);
  const float beside = smoothstep(0.13f, 0.08f, static_cast<float>(nearest)) *
                       smoothstep(0.13f, 0.17f, shift) * smoothstep(0.3f, 0.22f, shift);
  return std::max(along, beside);
}

// How many textured grey pixels a tonal band holds to confirm or deny a cast; 0 when too few were
// measured to judge.
double texturedGreyCount(const ProfileStats &stats, int band) {
  double u, v, count;
  return greyPixelEstimate(stats, band, 0.2f, &u, &v, &count) && count >= 100.0 ? count : 0.0;
}

// The cluster of a tonal band's grey pixels nearest to (u, v).
bool bandCluster(const ProfileStats &stats, int band, double u, double v, double *outU, double *outV) {
  constexpr int kCells = ProfileStats::kChromaBins * ProfileStats::kChromaBins;
  double near;
  return nearestCluster(stats.greyBandChroma.data() + band * kCells, stats.greyBandChromaU.data() + band * kCells,
                        stats.greyBandChromaV.data() + band * kCells, 0.1, u, v, outU, outV, &near);
}

// How far the tonal bands' grey clusters nearest to (u, v) agree (0..1), as bandAgreement below tells: two
// clusters `spreadOf` apart by up to `agreeBelow` agree, from `disagreeFrom` they do not.
template <typename Spread>
float bandsAgree(const ProfileStats &stats, double u, double v, float agreeBelow, float disagreeFrom,
                 Spread spreadOf) {
  constexpr int kBands = ProfileStats::kGreyBands;
  double counts[kBands] = {};
  bool found[kBands] = {};
  double cluster[kBands][2] = {};
  double total = 0.0;
  int textured = 0;
  for (int b = 0; b < kBands; ++b) {
    const double count = texturedGreyCount(stats, b);
    if (count <= 0.0) {
      continue;
    }
    ++textured;
    counts[b] = count;
    total += count;
    found[b] = bandCluster(stats, b, u, v, &cluster[b][0], &cluster[b][1]);
  }
  double say[kBands];
  for (int b = 0; b < kBands; ++b) {
    say[b] = b == kBands - 1 ? 1.0 : smoothstep(0.02f, 0.07f, static_cast<float>(counts[b] / std::max(1.0, total)));
  }
  float agreement = 1.0f;
  for (int i = 0; i < kBands; ++i) {
    if (counts[i] <= 0.0) {
      continue;
    }
    if (!found[i]) {
      agreement = std::min(agreement, 1.0f - static_cast<float>(say[i]));
      continue;
    }
    for (int j = i + 1; j < kBands; ++j) {
      if (counts[j] <= 0.0 || !found[j]) {
        continue;
      }
      const float spread = spreadOf(cluster[i], cluster[j]);
      const float weight = static_cast<float>(std::min(say[i], say[j]));
      agreement = std::min(agreement, 1.0f - weight * (1.0f - smoothstep(disagreeFrom, agreeBelow, spread)));
    }
  }
  return agreement * std::pow(0.1f, static_cast<float>(kBands - textured));
}

// How far the tonal bands confirm a cast at (u, v). A cast shifts the whole tonal range alike, the
// grey shadows and highlights with the mid-tones; a dominant colour leaves some of them where they
// were. Each band's own grey cluster nearest to the estimate tells where that band's grey surfaces
// are, and a band whose textured pixels hold no grey ones disagrees. A band without texture (a pale
// scene has no shadows) cannot confirm the cast. Deep shadows holding only a few of the textured
// pixels are as often a dark surface's own colour (stained tissue, a brown coat) as the light's, so
// their say grows with their share; the highlights show the light most faithfully and always count.
float bandAgreement(const ProfileStats &stats, double u, double v) {
  return bandsAgree(stats, u, v, 0.12f, 0.35f, [](const double *a, const double *b) {
    return static_cast<float>(std::hypot(a[0] - b[0], a[1] - b[1]));
  });
}

// How sure a cast at the grey cluster (u, v) is, the cluster holding `share` of the grey pixels.
float clusterConfidence(const ProfileStats &stats, double u, double v, double share) {
  // The grey pixels are the same surfaces with or without a cast. A cast moves all of them the
  // same way, so most sit in one cluster off neutral; when the cluster holds only a few of them,
  // the rest are coloured surfaces whose shading passed for grey, and the cluster is doubtful.
  float confidence = smoothstep(0.1f, 0.55f, static_cast<float>(share));
  // Where nearly all the grey pixels sit in one cluster a short way from neutral, the tonal bands that
  // disagree are the few dark or bright surfaces of their own colour beside them; a long shift still
  // needs the bands, as a scene filled with one colour moves its grey pixels far.
  const float band = bandAgreement(stats, u, v);
  const float dominant = smoothstep(0.7f, 0.9f, static_cast<float>(share)) *
                         smoothstep(0.23f, 0.18f, static_cast<float>(std::hypot(u, v)));
  confidence *= band + (1.0f - band) * dominant;
  // On a picture whose channels carry noise of their own, chance contrasts pass for texture and
  // the shading of a coloured surface seen through the noise passes for grey: its grey pixels
  // confirm less.
  // A clean photo's channels depart from their neighbours on their own by less than 0.02 in the
  // quietest quarter; noise of a few levels brings that past 0.06.
  confidence *= smoothstep(0.06f, 0.03f, stats.channelNoise);
  // An illuminant moves the grey surfaces a moderate way; a cluster far from neutral is a scene
  // filled with one colour (foliage, a sunset, water), which is kept.
  confidence *= smoothstep(0.8f, 0.45f, static_cast<float>(std::hypot(u, v)));
  // Widely clipped highlights have lost their colour: the grey pixels left are the less bright
  // surfaces (in a brightened photo, coloured ones passing for its highlights), which tell the
  // light less surely.
  confidence *= smoothstep(0.12f, 0.06f, stats.clippedFraction);
  return confidence * illuminantLikeness(u, v);
}

// How far a picture is free of noise that each channel has of its own, as the whites' and the
// agreeing estimates need it (0..1): a clean photo's channels depart from their neighbours on their own
// by well under 0.05 in the quietest quarter; noise of eight levels brings that past 0.08.
float quietChannels(const ProfileStats &stats) { return smoothstep(0.08f, 0.05f, stats.channelNoise); }

// How far the grey surfaces of the highlights lean as the whites do at (u, v) (0..1). A light laid over
// the picture moves its bright grey surfaces with its whites; a clipped blue sky leaves the bright grey
// surfaces beside it (clouds, walls, snow in the sun) where they were. Highlights holding only a few of
// the textured grey pixels say nothing.
float highlightsFollowWhites(const ProfileStats &stats, double u, double v) {
  constexpr int kHighlights = ProfileStats::kGreyBands - 1;
  const double highlights = texturedGreyCount(stats, kHighlights);
  double total = 0.0;
  for (int b = 0; b < ProfileStats::kGreyBands; ++b) {
    total += texturedGreyCount(stats, b);
  }
  double hu, hv;
  if (highlights <= 0.0 || !bandCluster(stats, kHighlights, u, v, &hu, &hv)) {
    return 0.0f;
  }
  return smoothstep(0.1f, 0.05f, static_cast<float>(std::hypot(hu - u, hv - v))) *
         smoothstep(0.005f, 0.02f, static_cast<float>(highlights / total));
}

// Whether something reaches white for the channel tops to be a white's (0..1): in a dim photo, or one
// of a single pale surface, they are whatever happens to be brightest.
float topsReachWhite(const ProfileStats &stats) {
  float brightest = 0.0f;
  for (int k = 0; k < 3; ++k) {
    brightest = std::max(brightest, srgbToLinear(stats.channels[k].percentile(0.999f)));
  }
  return smoothstep(0.9f, 0.97f, brightest);
}

// How far below a clipped red the green of a white must stop to count as unclipped: more than one level
// of an 8-bit photo.
constexpr float kGreenBelowRed = 0.005f;

// The light's colour from the brightest value of each channel. A good photo's brightest surfaces (a
// white, a glint) are white, so under a coloured light each channel tops out at that light's share.
// A channel that clipped only tells that its share is at least that high; the light then lies where
// the daylight line meets the channels that did not clip. Tops that lean only a little are the
// scene's own whites (warm wood, skin, paper), and tops far off the daylight line are coloured
// surfaces, not a light.
//
// Tops that lean along a light's arm further than a light alone moves a good photo's whites are a light
// laid over whites that leaned a little of their own: `farConfidence` says how sure that reading is.
float channelTopEstimate(const ProfileStats &stats, double *outU, double *outV, float *farConfidence) {
  // Two channels clipped over areas of different size top out a little apart within the last bins.
  constexpr double kTopBinSlack = 0.01;
  const ChannelTops tops = channelTops(stats);
  const std::array<float, 3> &top = tops.linear;
  double u = std::log(top[0] / top[1]);
  double v = std::log(top[2] / top[1]);
  const bool redClipped = tops.clipped[0];
  const bool blueClipped = tops.clipped[2];
  // A warm light's share of green lies a little below one, so under it the green of a white tops out
  // just short of white while its red clips: a green that stops clearly below a clipped red did not
  // clip, and it tells the light's blue against green as it is.
  const bool greenShort = tops.clipped[1] && redClipped && tops.encoded[1] < tops.encoded[0] - kGreenBelowRed;
  const bool greenClipped = tops.clipped[1] && !greenShort;
  float arm = 0.0f;
  // How surely tops whose green stops just short of a clipped red are a white's under a light (0..1).
  float shortGreen = 1.0f;
  if (u > 0.0 && v < 0.0 && !greenClipped) {
    // Warm. With green clipped too, the ratios to it tell nothing: the whites may be any yellow.
    if (redClipped && !blueClipped) {
      // Towards warm light red rises about 0.7 times as far as blue falls.
      u = std::max(u, -v * 0.7);
    }
    arm = static_cast<float>((u * 0.5 - v * 0.866) / std::hypot(u, v));
    // Only a mild light leaves a white's green that near its red: one further along the arm holds green
    // well below red, unless the white lay far past white. Such tops are a glow of the scene's own.
    if (greenShort)
      shortGreen = smoothstep(0.25f, 0.15f, static_cast<float>(u));
  } else if (u < 0.0 && (v > 0.0 || (blueClipped && v >= -kTopBinSlack)) && !redClipped) {
    // Cool. The brightest part of an outdoor photo is often its sky or water: cool whites clipped
    // over a wide area are those, not white surfaces under a cool light.
    if (blueClipped) {
      // Towards cool light blue rises about as far as red falls.
      v = std::max(v, -u * 0.714 / 0.7);
    }
    // Bright grey surfaces that lean with the whites say that a cool light clipped them, not a sky.
    arm = static_cast<float>((-u * 0.7 + v * 0.714) / std::hypot(u, v)) *
          std::max({smoothstep(0.1f, 0.06f, stats.channels[2].fractionAbove(kClipLevel)),
                    highlightsFollowWhites(stats, u, v), whitesDimmedInRed(stats, tops.encoded[0])});
  }
  const float size = static_cast<float>(std::hypot(u, v));
  // A tint moves red and blue alike against green, a short way. Whites leaning so are seldom a scene's
  // own: tinted whites of that size are a camera's or a tube's tint. A clipped green (or red and blue)
  // only bounds the lean, which is then taken as far as it shows.
  float tint = 0.0f;
  if ((u < 0.0 && v < 0.0 && !redClipped && !blueClipped) || (u > 0.0 && v > 0.0 && !greenClipped)) {
    tint = smoothstep(0.95f, 0.98f, static_cast<float>(std::fabs(u + v) * 0.7071 / std::hypot(u, v))) *
           smoothstep(0.08f, 0.12f, size) * smoothstep(0.3f, 0.22f, size);
  }
  *outU = u;
  *outV = v;
  const float reach = topsReachWhite(stats);
  // Noise that each channel has of its own lifts each channel's brightest values by chance, the weak
  // channels of a saturated surface most, so that its tops lean like a white's under a coloured light.
  // A photo's own fine grain leaves the tops; added noise of a few levels in each channel does not.
  const float quiet = quietChannels(stats);
  const float along = smoothstep(0.85f, 0.95f, arm);
  const float light = along * smoothstep(0.1f, 0.2f, size) * smoothstep(0.8f, 0.5f, size);
  // A light moves the whites up to about 0.6 and their own lean adds up to about 0.3; further still they
  // are a coloured surface's.
  *farConfidence = along * smoothstep(0.5f, 0.6f, size) * smoothstep(0.9f, 0.8f, size) * reach * quiet * shortGreen;
  return std::max(light, tint) * reach * quiet * shortGreen;
}

// A good photo's brightest whites lean a little of their own (warm paper, skin, a lamp's glint), about this
// far; a light laid over the photo adds its lean to theirs.
constexpr double kOwnWhitesLean = 0.2;
// The lean that tops leaning far along a light's arm are taken to show of the light: theirs less the whites'
// own, never less than the longest lean read whole.
double farWhitesLight(double size) { return std::max(0.5, size - kOwnWhitesLean); }

// How far the channel tops lean from those of whites under a light at (u, v): a clipped channel only
// bounds its lean against green, and with green clipped too it tells nothing.
double topsAway(const ProfileStats &stats, double u, double v) {
  const ChannelTops tops = channelTops(stats);
  const double top[3] = {tops.linear[0], tops.linear[1], tops.linear[2]};
  const std::array<bool, 3> &clipped = tops.clipped;
  auto away = [&](double light, int channel) {
    const double measured = std::log(top[channel] / top[1]);
    if (clipped[channel] && clipped[1]) {
      return 0.0;
    }
    if (clipped[channel]) {
      return std::max(0.0, measured - light);
    }
    if (clipped[1]) {
      return std::max(0.0, light - measured);
    }
    return std::fabs(measured - light);
  };
  return std::hypot(away(u, 0), away(v, 2));
}

// How far the whites deny that a cast at (u, v) lies over the whole picture (0..1). A cast laid over a
// photo moves its whites with everything else, so the channel tops lean its way. A room's coloured
// light falls on the walls and the skin, while the brightest whites (a window, a lamp's glare) stay
// near white, as the camera balanced them: whites clearly nearer neutral than the cast say that the
// lean is the scene's own light.
float whitesDenial(const ProfileStats &stats, double u, double v) {
  const double carried = topsAway(stats, u, v);
  const double neutral = topsAway(stats, 0.0, 0.0);
  return smoothstep(0.04f, 0.1f, static_cast<float>(carried - neutral)) * topsReachWhite(stats);
}

// How widely the mid-tones' colours spread across the unit direction (du, dv): a light moves none of them
// that way, so the width is the scene's own; one colour all over is a narrow cloud.
double cloudWidthAcross(const ProfileStats &stats, double du, double dv) {
  const double across[2] = {-dv, du};
  return -chromaEdge(stats, -across[0], -across[1], 0.02) - chromaEdge(stats, across[0], across[1], 0.02);
}

// The same across a lean toward (u, v) of any length.
float hueWidthAcross(const ProfileStats &stats, double u, double v) {
  const double size = std::hypot(u, v);
  if (!(size > 1.0e-6)) {
    return 0.0f;
  }
  return static_cast<float>(cloudWidthAcross(stats, u / size, v / size));
}

// How far grey surfaces at (gu, gv), from a cluster holding `share` of the grey pixels, agree with whites
// at (tu, tv) whose red and blue clipped while green did not (0..1): such whites only bound a magenta
// lean from below, so the greys agree where they lie beyond the bound, on the tint axis, a moderate way.
float magentaBoundAgreement(const ProfileStats &stats, double tu, double tv, double gu, double gv, double share) {
  const ChannelTops whites = channelTops(stats);
  if (!(whites.clipped[0] && whites.clipped[2] && !whites.clipped[1]) || !(tu > 0.0 && tv > 0.0)) {
    return 0.0f;
  }
  const float size = static_cast<float>(std::hypot(gu, gv));
  return smoothstep(0.16f, 0.08f, static_cast<float>(topsAway(stats, gu, gv))) *
         smoothstep(0.03f, 0.05f, static_cast<float>(std::hypot(tu, tv))) * illuminantLikeness(gu, gv) *
         smoothstep(0.12f, 0.2f, size) * smoothstep(0.6f, 0.45f, size) *
         smoothstep(0.3f, 0.5f, static_cast<float>(share)) * topsReachWhite(stats) * quietChannels(stats);
}

// How far the far edge of the mid-tones' colours confirms a light at (u, v) on the warm or cool arm of
// the daylight line (0..1): nearly all the colours lie beyond neutral on the light's side, and their
// edge has moved about as far as the estimate. The estimate must be a light's: on the daylight line, a
// moderate shift, on a clean picture whose highlights kept their colour.
float cloudEdgeConfirms(const ProfileStats &stats, double u, double v) {
  constexpr double kArms[2][2] = {{0.5, -0.866}, {-0.7, 0.714}};
  const int arm = u * kArms[0][0] + v * kArms[0][1] >= u * kArms[1][0] + v * kArms[1][1] ? 0 : 1;
  const double along = u * kArms[arm][0] + v * kArms[arm][1];
  const float size = static_cast<float>(std::hypot(u, v));
  if (along <= 0.0 || size < 0.15f) {
    return 0.0f;
  }
  // The edge lags the estimate a little: the good photo's own edge lay a short way behind neutral, and
  // colours carried past the chroma range or into clipping drop out.
  const double edge = chromaEdge(stats, kArms[arm][0], kArms[arm][1], 0.02);
  const double lag = along - edge;
  // Only a scene of many hues says so: one colour all over (a pale floor, grey beside a tan wall) is a
  // narrow cloud whose edge is that colour's own. Across the arm the light moves nothing, so the
  // cloud's width there is the scene's.
  const double width = cloudWidthAcross(stats, kArms[arm][0], kArms[arm][1]);
  // A dim picture lacks the bright, near-neutral tones that stand at a good photo's edge.
  return smoothstep(0.2f, 0.3f, static_cast<float>(edge)) * smoothstep(0.25f, 0.15f, static_cast<float>(lag)) *
         smoothstep(0.25f, 0.45f, static_cast<float>(width)) * topsReachWhite(stats) *
         smoothstep(-0.15f, -0.08f, static_cast<float>(lag)) * illuminantLikeness(u, v) *
         smoothstep(0.8f, 0.6f, size) * smoothstep(0.12f, 0.06f, stats.clippedFraction) * quietChannels(stats);
}

// How far the faces' skin confirms a cool light at (u, v) that the whites show (0..1): a light's shift, by
// whites that reach white on a clean picture.
float skinConfirmsCoolWhites(const ProfileStats &stats, double u, double v) {
  const float size = static_cast<float>(std::hypot(u, v));
  if (size < 0.15f) {
    return 0.0f;
  }
  return skinConfirmsCool(stats, u, v) * illuminantLikeness(u, v) * smoothstep(0.6f, 0.45f, size) *
         topsReachWhite(stats) * quietChannels(stats);
}

// A shift (u, v) as a lean along the daylight line (warm or cool arm, `daylight` > 0 either way) and a tint
// between green and magenta (`tint` > 0 magenta). The two axes are not orthogonal; each arm is taken on its
// own side, so that a light on either arm has no tint.
void splitDaylightAndTint(double u, double v, double *daylight, double *tint, bool *warm) {
  const double warmPart = (u - v) / 1.366;
  *warm = warmPart >= 0.0;
  if (*warm) {
    *daylight = warmPart;
    *tint = (u - 0.5 * warmPart) / 0.7071;
  } else {
    *daylight = (v - u) / 1.414;
    *tint = (u + 0.7 * *daylight) / 0.7071;
  }
}

double tintOf(double u, double v) {
  double daylight, tint;
  bool warm;
  splitDaylightAndTint(u, v, &daylight, &tint, &warm);
  return tint;
}

// How far the tonal bands' grey surfaces agree on the tint of a cast at (u, v) (0..1), as bandAgreement
// does for the whole shift. Sun and shade, lamp and window light a scene's bands differently along the
// daylight line, while a tint moves every band alike: their spread between green and magenta alone counts.
float tintBandAgreement(const ProfileStats &stats, double u, double v) {
  return bandsAgree(stats, u, v, 0.06f, 0.15f, [](const double *a, const double *b) {
    return static_cast<float>(std::fabs(tintOf(a[0], a[1]) - tintOf(b[0], b[1])));
  });
}

// How surely the tint of grey surfaces at (u, v), from a cluster holding `share` of the grey pixels, is the
// light's (0..1). Daylight hardly leans green or magenta, while a good photo's grey surfaces often lean a
// little along the daylight line of their own (sun, shade, a lamp): grey surfaces tinted a tint's way, in
// every band alike, carry a tint beside that lean. A lean toward yellow or blue is a surface's colour (sand,
// wood, sky, water), however it splits, so beside those the daylight lean must be short; so must a cool
// one, as a cool light over warm grey surfaces reads like a green tint over cool ones.
float tintConfidence(const ProfileStats &stats, double u, double v, double share, double *tintOut) {
  double daylight, tint;
  bool warm;
  splitDaylightAndTint(u, v, &daylight, &tint, &warm);
  *tintOut = tint;
  const bool surfaceLike = !warm || tint < 0.0;
  const float reach = surfaceLike ? 0.15f : 0.3f;
  const float size = static_cast<float>(std::fabs(tint));
  const float like = smoothstep(0.1f, 0.15f, size) * smoothstep(0.36f, 0.28f, size) *
                     smoothstep(reach, reach - 0.1f, static_cast<float>(std::fabs(daylight)));
  if (!(like > 0.0f)) {
    return 0.0f;
  }
  return like * smoothstep(0.1f, 0.55f, static_cast<float>(share)) * tintBandAgreement(stats, u, v) *
         smoothstep(0.06f, 0.03f, stats.channelNoise);
}

// How far the faces' skin confirms the tint of grey surfaces at (u, v), from a cluster holding `share` of the
// grey pixels (0..1). The skin's own place across its band varies about as much as a tint moves it, so it
// never tells a tint alone; where it sits off the band as far as the grey surfaces' tint, in every band alike,
// two different surfaces show one tint. Skin also tells a tint beside a cool lean, which the grey surfaces
// alone leave in doubt: a cool light moves skin along its band, a green tint across it.
float skinConfirmsTint(const ProfileStats &stats, double u, double v, double share, double *tintOut) {
  double daylight, tint;
  bool warm;
  splitDaylightAndTint(u, v, &daylight, &tint, &warm);
  *tintOut = tint;
  double skin = 0.0;
  const float skinSay = skinAcrossBand(stats, &skin);
  if (!(skinSay > 0.0f)) {
    return 0.0f;
  }
  const float size = static_cast<float>(std::fabs(tint));
  return skinSay * smoothstep(0.1f, 0.15f, size) * smoothstep(0.36f, 0.28f, size) *
         smoothstep(0.3f, 0.2f, static_cast<float>(std::fabs(daylight))) *
         smoothstep(0.12f, 0.06f, static_cast<float>(std::fabs(skin - tint))) *
         smoothstep(0.1f, 0.35f, static_cast<float>(share)) * tintBandAgreement(stats, u, v) * quietChannels(stats);
}
} // namespace

bool greyClusterEstimate(const ProfileStats &stats, double sigma, double *u, double *v, double *share) {
  return nearestCluster(stats.greyChroma.data(), stats.greyChromaU.data(), stats.greyChromaV.data(), sigma, 0.0, 0.0,
                        u, v, share);
}

bool greyPixelEstimate(const ProfileStats &stats, int band, float fraction, double *outU, double *outV,
                       double *outCount) {
  constexpr int bins = ProfileStats::kGreyBins;
  const int first = band < 0 ? 0 : band;
  const int last = band < 0 ? ProfileStats::kGreyBands - 1 : band;
  double total = 0.0;
  for (int b = first; b <= last; ++b) {
    for (int i = 0; i < bins; ++i) {
      total += stats.greyCount[b * bins + i];
    }
  }
  if (total < 20.0) {
    return false;
  }
  const double wanted = std::max(20.0, fraction * total);
  double n = 0.0, su = 0.0, sv = 0.0;
  for (int i = 0; i < bins && n < wanted; ++i) {
    for (int b = first; b <= last; ++b) {
      const double c = stats.greyCount[b * bins + i];
      n += c;
      su += c * stats.greyU[b * bins + i];
      sv += c * stats.greyV[b * bins + i];
    }
  }
  *outU = su / n;
  *outV = sv / n;
  *outCount = n;
  return true;
}

// The width of the narrower search for neutral surfaces, and the part of the wider cluster's grey pixels
// that they must hold.
constexpr double kNarrowGrey = 0.05;
constexpr double kNarrowShare = 0.2;

// The confidence that a grey-pixel estimate and a whites' estimate agreeing wholly give.
constexpr float kAgreedCast = 0.9f;
// The confidence that whites leaning far along a light's arm give alone.
constexpr float kFarWhites = 0.85f;

CastEstimate estimateCast(const ProfileStats &stats, CastTrace *trace) {
  CastEstimate e;
  CastTrace local;
  CastTrace &t = trace != nullptr ? *trace : local;
  double u = 0.0, v = 0.0;
  double confidence = 0.0;
  double greyTotal = 0.0;
  for (std::uint32_t c : stats.greyChroma) {
    greyTotal += c;
  }
  double share = 0.0;
  double support = 0.0;
  bool greyFound = false;
  if (greyTotal >= 50.0 && greyClusterEstimate(stats, 0.1, &u, &v, &share)) {
    greyFound = true;
    // Surfaces of nearly the same colour merge into one cluster at that width: a lit warm wall beside
    // grey stone settles between the two. A narrower search from neutral finds the neutral surfaces on
    // their own where they hold a fair part of the grey pixels; the wider cluster still says how sure.
    double nu, nv, narrowShare;
    if (greyClusterEstimate(stats, kNarrowGrey, &nu, &nv, &narrowShare) && narrowShare >= kNarrowShare * share &&
        std::hypot(nu, nv) < std::hypot(u, v)) {
      u = nu;
      v = nv;
    }
    confidence = clusterConfidence(stats, u, v, share);
    support = share;
    // The highlights show the light most faithfully. When their own grey cluster stands apart from
    // the one nearest to neutral (a coloured surface that the cast happened to move near neutral),
    // the grey cluster they point to is the other candidate, and the better confirmed one is taken.
    // Where many highlights clipped, the bright surfaces left are the scene's coloured ones. A thin
    // sliver of highlights is the top of the mid-tones' surfaces (a blue sea lit a little brighter)
    // crossing the band's edge, not surfaces of their own.
    constexpr int kHighlights = ProfileStats::kGreyBands - 1;
    const double highlights = texturedGreyCount(stats, kHighlights);
    double textured = highlights;
    for (int b = 0; b < kHighlights; ++b) {
      textured += texturedGreyCount(stats, b);
    }
    const float highlightSay = smoothstep(0.07f, 0.12f, static_cast<float>(highlights / std::max(1.0, textured)));
    double hu, hv, au, av, alternativeShare;
    if (highlightSay > 0.0f && bandCluster(stats, kHighlights, u, v, &hu, &hv) &&
        std::hypot(hu - u, hv - v) > 0.12 &&
        nearestCluster(stats.greyChroma.data(), stats.greyChromaU.data(), stats.greyChromaV.data(), 0.1, hu, hv, &au,
                       &av, &alternativeShare)) {
      const float alternative = clusterConfidence(stats, au, av, alternativeShare) *
                                smoothstep(0.06f, 0.03f, stats.clippedFraction) * highlightSay;
      if (alternative > confidence) {
        u = au;
        v = av;
        confidence = alternative;
        support = alternativeShare;
      }
    }
  } else {
    // Too little texture to find grey pixels: the grey surfaces of the mid-tones. A flat scene (a
    // pale wall, a clear sky) shows nothing that tells the light's colour from the surface's, so
    // only the modes that act on doubtful estimates remove it.
    double gu, gv, pu, pv, near;
    logChroma(stats.greyWorld, &gu, &gv);
    u = gu;
    v = gv;
    if (greyPixels(stats, &pu, &pv, &near)) {
      u = pu;
      v = pv;
    }
    confidence = 0.0;
  }
  const double greyU = u, greyV = v;
  t.greyU = static_cast<float>(u);
  t.greyV = static_cast<float>(v);
  t.greyConfidence = static_cast<float>(confidence);
  t.greyShare = static_cast<float>(support);
  // Where the grey surfaces leave the light in doubt, the brightest whites may still tell it.
  double tu, tv;
  float farConfidence = 0.0f;
  float topConfidence = channelTopEstimate(stats, &tu, &tv, &farConfidence);
  const float redTop = redTopOfALight(stats, tu, tv);
  topConfidence *= redTop;
  farConfidence *= redTop;
  const auto onTintAxis = [](double a, double b) { return std::fabs(a + b) * 0.7071 >= 0.95 * std::hypot(a, b); };
  // A tint laid over the photo moves its grey surfaces as far as its whites. Where one cluster near the
  // whites holds most of the grey pixels and leans their way clearly less far, the whites' tint is the
  // light on them alone (a cold lamp over a white thing on a desk), which the photo keeps. A cluster far
  // from the whites is a coloured surface's, which tells nothing of them.
  if (greyFound && onTintAxis(tu, tv)) {
    const double along = (greyU * tu + greyV * tv) / std::max(1.0e-6, tu * tu + tv * tv);
    topConfidence *= 1.0f - smoothstep(0.6f, 0.75f, static_cast<float>(support)) *
                                smoothstep(0.75f, 0.6f, static_cast<float>(along)) *
                                smoothstep(0.15f, 0.1f, static_cast<float>(std::hypot(greyU - tu, greyV - tv)));
  }
  t.topU = static_cast<float>(tu);
  t.topV = static_cast<float>(tv);
  t.topConfidence = topConfidence;
  if (trace != nullptr) {
    // What the bench prints beside the estimate; the estimate itself needs none of it.
    t.bandAgreement = greyFound ? bandAgreement(stats, greyU, greyV) : 0.0f;
    t.redClipped = stats.channels[0].fractionAbove(kClipLevel);
    t.greenClipped = stats.channels[1].fractionAbove(kClipLevel);
    t.blueClipped = stats.channels[2].fractionAbove(kClipLevel);
    double pu = 0.0, pv = 0.0, pn = 0.0;
    if (greyPixelEstimate(stats, -1, 0.2f, &pu, &pv, &pn)) {
      t.pixelU = static_cast<float>(pu);
      t.pixelV = static_cast<float>(pv);
    }
    for (int b = 0; b < ProfileStats::kGreyBands; ++b) {
      t.bandCount[b] = static_cast<float>(texturedGreyCount(stats, b));
      double bu = 0.0, bv = 0.0;
      if (t.bandCount[b] > 0.0f && bandCluster(stats, b, tu, tv, &bu, &bv)) {
        t.topBandU[b] = static_cast<float>(bu);
        t.topBandV[b] = static_cast<float>(bv);
      }
    }
  }
  if (topConfidence > confidence) {
    u = tu;
    v = tv;
    confidence = topConfidence;
    // Where a channel clipped the whites only bound a tint's lean (a green tint clips green, a magenta
    // one red and blue). Grey surfaces, from a cluster holding many of the grey pixels, that lean
    // between green and magenta a little further, within that bound, show how far the tint went.
    if (greyFound && onTintAxis(tu, tv) && onTintAxis(greyU, greyV)) {
      const float within = smoothstep(0.06f, 0.02f, static_cast<float>(topsAway(stats, greyU, greyV))) *
                           smoothstep(0.25f, 0.15f, static_cast<float>(std::hypot(greyU - tu, greyV - tv))) *
                           illuminantLikeness(greyU, greyV) * smoothstep(0.3f, 0.5f, static_cast<float>(share));
      if (within >= 0.5f && std::hypot(greyU, greyV) > std::hypot(tu, tv)) {
        u = greyU;
        v = greyV;
        confidence = topConfidence * within;
      }
    }
  }
  // The grey pixels and the brightest whites are different surfaces. Where each alone is in doubt (the
  // grey ones beside widely clipped highlights or in bands that disagree, the whites beside a clipped
  // sky) but both moved the same light-like way, from a cluster holding many of the grey pixels, they
  // confirm each other: a good photo's own colour seldom leans both its greys and its whites alike. A
  // clipped channel only bounds the whites' lean, so they may fall a little short of the greys'.
  if (greyFound) {
    const double mu = 0.5 * (greyU + tu), mv = 0.5 * (greyV + tv);
    const float size = static_cast<float>(std::hypot(mu, mv));
    const float agreement = smoothstep(0.16f, 0.08f, static_cast<float>(std::hypot(greyU - tu, greyV - tv))) *
                            illuminantLikeness(mu, mv) * smoothstep(0.12f, 0.2f, size) *
                            smoothstep(0.6f, 0.45f, size) * smoothstep(0.3f, 0.5f, static_cast<float>(share)) *
                            topsReachWhite(stats) * quietChannels(stats);
    // Whites whose red and blue clipped while their green stopped short of white lean magenta at least as
    // far as they show, and perhaps much further: grey surfaces leaning magenta beyond that bound agree
    // with them, and tell how far the tint went.
    const float bounded = magentaBoundAgreement(stats, tu, tv, greyU, greyV, share);
    t.agreedConfidence = kAgreedCast * std::max(agreement, bounded);
    if (kAgreedCast * agreement > confidence) {
      u = mu;
      v = mv;
      confidence = kAgreedCast * agreement;
    }
    if (kAgreedCast * bounded > confidence) {
      u = greyU;
      v = greyV;
      confidence = kAgreedCast * bounded;
    }
  }
  // The grey surfaces' tint, taken back on its own where every band shows it and the estimate is less
  // sure: their lean along the daylight line stays, for the rules above to judge.
  // A tint alone, between green and magenta (magenta above 0).
  const auto takeTint = [&u, &v](double tint) {
    u = 0.7071 * tint;
    v = 0.7071 * tint;
  };
  if (greyFound) {
    double tint = 0.0;
    const float tintSay = kAgreedCast * tintConfidence(stats, greyU, greyV, share, &tint);
    t.tintConfidence = tintSay;
    if (tintSay > confidence) {
      takeTint(tint);
      confidence = tintSay;
    } else if (tintSay >= 0.5f * kAgreedCast && onTintAxis(u, v) && (u + v) * tint > 0.0 &&
               std::fabs(tint) > std::hypot(u, v)) {
      // A surer estimate of the same tint, but shorter: whites that clipped only bound it, and the grey
      // surfaces show how far it went.
      takeTint(tint);
    }
  }
  // The grey surfaces' tint where the faces' skin shows the same tint: only the tint is taken back.
  if (greyFound) {
    double tint = 0.0;
    const float skinSay = kAgreedCast * skinConfirmsTint(stats, greyU, greyV, share, &tint);
    t.skinTintConfidence = skinSay;
    if (skinSay > confidence) {
      takeTint(tint);
      confidence = skinSay;
    }
  }
  // A light along the daylight line moves the whole cloud of the mid-tones' colours, so that even its
  // edge on the other side of neutral (the coolest colours under a warm light, the warmest under a cool
  // one) comes to lie where the estimate does; a scene's own colour, however strong, leaves something
  // behind neutral on that side. The grey surfaces of a coloured scene leave the estimate in doubt,
  // while the cloud's edge, carried as far, confirms it.
  // Both the estimate taken and the grey surfaces' own may be the one the edge confirms.
  {
    const float edgeSay = cloudEdgeConfirms(stats, u, v);
    const float greyEdgeSay = greyFound ? cloudEdgeConfirms(stats, greyU, greyV) : 0.0f;
    t.edgeConfidence = kAgreedCast * std::max(edgeSay, greyEdgeSay);
    if (kAgreedCast * edgeSay > confidence) {
      confidence = kAgreedCast * edgeSay;
    }
    if (kAgreedCast * greyEdgeSay > confidence) {
      u = greyU;
      v = greyV;
      confidence = kAgreedCast * greyEdgeSay;
    }
  }
  // Where the whites lean cool but are in doubt (widely clipped, as a sky's are), skin carried toward
  // neutral as far confirms them.
  {
    const float skinSay = kAgreedCast * skinConfirmsCoolWhites(stats, tu, tv);
    t.skinConfidence = skinSay;
    if (skinSay > confidence) {
      u = tu;
      v = tv;
      confidence = skinSay;
    }
  }
  // Whites leaning further than a light alone moves them, while nothing else tells the light more surely, are
  // a light over whites of their own lean: the light is taken back and their own lean stays. Only a scene
  // of many hues says so: the whites of a scene of one colour (a close-up of fruit, pale wood) are that
  // colour's own. One sign alone is never as sure as two that agree.
  farConfidence *= kFarWhites * smoothstep(0.25f, 0.45f, hueWidthAcross(stats, tu, tv));
  t.farConfidence = farConfidence;
  if (greyFound && farConfidence > confidence) {
    const double size = std::hypot(tu, tv);
    const double scale = farWhitesLight(size) / size;
    u = tu * scale;
    v = tv * scale;
    confidence = farConfidence;
  }
  t.denial = std::max({whitesDenial(stats, u, v), clippedWhitesDenial(stats, u, v), whitesLeanShortOf(stats, u, v)});
  if (trace != nullptr) {
    for (int b = 0; b < ProfileStats::kGreyBands; ++b) {
      double bu = 0.0, bv = 0.0;
      if (bandCluster(stats, b, u, v, &bu, &bv)) {
        t.bandU[b] = static_cast<float>(bu);
        t.bandV[b] = static_cast<float>(bv);
      }
    }
  }
  confidence *= 1.0f - t.denial;
  const double r = std::exp(u), g = 1.0, b = std::exp(v);
  const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
  e.illuminant = {static_cast<float>(r / y), static_cast<float>(g / y), static_cast<float>(b / y)};
  e.magnitude = static_cast<float>(std::hypot(u, v));
  e.confidence = static_cast<float>(confidence);
  e.support = static_cast<float>(support);
  return e;
}

namespace {

// The cast confidence below which the conservative mode removes nothing, and from which it removes all.
// Grey pixels that confirm a cast only half are as often a coloured scene's shading as a light's.
constexpr float kDoubtfulCast = 0.5f;
constexpr float kConfidentCast = 0.8f;

} // namespace

float tintThreshold(int mode) {
  switch (mode) {
  case 0:
  case 3:
    return 0.04f;
  case 2:
    // A good photo's own light may lean up to about this far off neutral (a low sun, a shaded wall): the
    // conservative mode leaves it.
    return 0.16f;
  default:
    return 0.07f;
  }
}

float castRemovalShare(const CastEstimate &e, int mode) {
  const float threshold = tintThreshold(mode);
  // Soft onset at the detection threshold. The conservative mode removes a cast it is sure of;
  // the strongest mode also trusts doubtful estimates.
  const float onset = smoothstep(0.5f * threshold, threshold, e.magnitude * (0.5f + 0.5f * e.confidence));
  float trust = 1.0f;
  if (mode == 2) {
    // Taken back only when the estimate is sure, and then wholly: half a cast removed on a doubtful
    // estimate is as often a good photo's own colour moved as a cast halved.
    trust = smoothstep(kDoubtfulCast, kConfidentCast, e.confidence);
  } else if (mode != 3) {
    trust = std::min(1.0f, std::max(0.5f, e.confidence) + 0.25f);
  }
  return onset * trust;
}

bool tintDetected(const ProfileStats &stats, int mode) {
  return castRemovalShare(estimateCast(stats), mode) >= 0.5f;
}

std::array<float, 9> castRemovalMatrix(const CastEstimate &e, int mode, float amount, bool *identity) {
  std::array<float, 9> m{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
  *identity = true;
  const float s = amount * castRemovalShare(e, mode);
  if (!(s > 0.0f)) {
    return m;
  }
  // The cast was measured as a gain per channel of the photo's own linear light, so it is taken
  // back the same way, channel by channel; the luminance of the cast's own grey stays where it was.
  const double w709[3] = {0.2126, 0.7152, 0.0722};
  double gain[3];
  double yIn = 0.0, yOut = 0.0;
  for (int c = 0; c < 3; ++c) {
    gain[c] = std::pow(1.0 / std::max(1.0e-6f, e.illuminant[c]), static_cast<double>(s));
    yIn += w709[c] * e.illuminant[c];
    yOut += w709[c] * e.illuminant[c] * gain[c];
  }
  const double norm = yIn / std::max(1.0e-6, yOut);
  for (int c = 0; c < 3; ++c) {
    m[4 * c] = static_cast<float>(gain[c] * norm);
  }
  *identity = false;
  return m;
}

} // namespace vtlengine

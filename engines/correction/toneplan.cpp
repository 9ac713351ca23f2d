#include "engines/correction/toneplan.h"

#include <algorithm>
#include <cmath>

#include "engines/common/smoothstep.h"
#include "engines/common/srgb.h"
#include "engines/correction/tintestimate.h"

namespace vtlengine {

namespace {

// The natural key (log2 of linear luminance).
constexpr float kKeyCentre = -2.8f;
constexpr float kFaceKey = -1.9f;
// Headroom (EV below white of the brightest colours) that needs no correction at all.
constexpr float kFreeHeadroom = 0.2f;

float removeBlack(float e, float blackPoint) {
  return blackPoint > 0.0f ? std::max(0.0f, (e - blackPoint) / (1.0f - blackPoint)) : e;
}

// The log-average luminance after the black point of the histogram's values from `lo` to `hi` (bin
// centres), and how many values that is.
float logAverageBetween(const Histogram &h, float lo, float hi, float blackPoint, double *count) {
  double sum = 0.0;
  *count = 0.0;
  for (int i = 0; i < Histogram::kBins; ++i) {
    const float e = (i + 0.5f) / Histogram::kBins;
    if (h.counts[i] == 0 || e < lo || e > hi) {
      continue;
    }
    sum += h.counts[i] * std::log2(srgbToLinear(removeBlack(e, blackPoint)) + 1.0e-4);
    *count += h.counts[i];
  }
  return *count > 0.0 ? static_cast<float>(sum / *count) : kKeyCentre;
}

// The log-average luminance of the mid-tones after the black point, from the luma histogram.
float keyAfterBlack(const Histogram &h, float blackPoint) {
  double count = 0.0;
  return logAverageBetween(h, h.percentile(0.01f) - 1.0f / Histogram::kBins,
                           h.percentile(0.99f) + 1.0f / Histogram::kBins, blackPoint, &count);
}

// How many times the tones just short of white (strongest channel 0.8 to 0.985) outnumber the clipped
// ones: a window, a lamp or a white backdrop clips whole with few of them beside it, while a push lifts
// the bright surfaces to just short of white beside what it clipped.
float nearWhitePerClipped(const ProfileStats &stats) {
  const float clipped = stats.maxChannel.fractionAbove(0.985f);
  const float nearWhite = stats.maxChannel.fractionAbove(0.8f) - clipped;
  return nearWhite / std::max(clipped, 1.0e-4f);
}

// The share of a cast that tint removal takes back under the settings (0..1).
float removedCastShare(const CastEstimate &cast, const CoreSettings &settings) {
  return settings.tintRemoval
             ? std::clamp(castRemovalShare(cast, settings.tintMode) * settings.tintScale, 0.0f, 1.0f)
             : 0.0f;
}

float biasEv(int mode) {
  switch (mode) {
  case 1:
    return 0.15f;
  case 3:
    return 0.45f;
  default:
    return 0.0f;
  }
}

// Headroom: how far (EV) the brightest colours stay below white. A well-exposed photo has none; an
// underexposed one has about as much as it lacks. The brightest colours are taken by their strongest
// channel, or by luminance where that is brighter, so that a cast that dims one channel of a bright
// sky is not taken for underexposure.
float headroomAfterBlack(const ProfileStats &stats, float blackPoint) {
  const float brightest = std::max(stats.maxChannel.percentile(0.995f), stats.luma.percentile(0.998f));
  const float highlight = srgbToLinear(removeBlack(brightest, blackPoint));
  return std::log2(0.95f / std::max(highlight, 1.0e-3f));
}

// How far (EV) the very brightest specks of a histogram stay below white, after the black point.
float topHeadroom(const Histogram &h, float blackPoint) {
  const float brightest = srgbToLinear(removeBlack(h.percentile(0.99995f), blackPoint));
  return -std::log2(std::max(brightest, 1.0e-3f));
}

// How surely a photo was exposed for its lights (0..1): its very brightest specks stay within half a
// stop of white. Darkening by as much as the smallest exposure fault worth a correction moves them down
// with the rest; a dim room lit by lamps or windows keeps them, however dark the room.
// A cast the estimate leaves dims the strongest channel of a coloured light (a warm lamp under a cool cast)
// but not its luminance, which stays where it was: up to `kCastReach` of the specks' distance from white
// in their strongest channel, never more than they lie above their luminance, may be the cast's.
float exposedForLights(const ProfileStats &stats, float blackPoint) {
  constexpr float kCastReach = 0.15f;
  const float top = topHeadroom(stats.maxChannel, blackPoint);
  const float coloured = std::max(0.0f, topHeadroom(stats.luma, blackPoint) - top);
  return smoothstep(0.65f, 0.45f, top - std::min(coloured, kCastReach));
}

// The exposure a photo darkened as a whole needs, with its confidence: a good photo nearly always
// has a glint, a light or a white that reaches white, and darkening moves even those down. Specks
// about a stop below white are as often a scene dim by nature (mist, dusk, a night sky) as a
// darkened one, and a luminance far further down than the brightest channel is a coloured scene's
// own light (a blue dusk); both only keep what the evidence above gives. A cast moves the channel
// tops as well: the share of it that tint removal takes back is no evidence of exposure.
float darkenedExposure(const ProfileStats &stats, const CoreSettings &settings, float blackPoint) {
  const float top = topHeadroom(stats.maxChannel, blackPoint);
  const float lumaTop = topHeadroom(stats.luma, blackPoint);
  float confidence = smoothstep(0.6f, 0.72f, top) * smoothstep(0.9f, 0.8f, top) * smoothstep(1.3f, 1.1f, lumaTop);
  // A low-key scene (a dark interior, a night) whose brightest light is a coloured accent, its luminance
  // well below its strongest channel, has no white to lose: its specks below white are its own.
  const float key = keyAfterBlack(stats.luma, blackPoint);
  confidence *= 1.0f - smoothstep(0.1f, 0.2f, lumaTop - top) * smoothstep(-4.8f, -5.3f, key);
  if (confidence <= 0.0f) {
    return 0.0f;
  }
  if (settings.tintRemoval) {
    confidence *= 1.0f - removedCastShare(estimateCast(stats), settings);
  }
  return confidence * (top - 0.05f);
}

// Whites clipped in all three channels together with bright colours clipped widely: brightening
// pushes both past white at once, while a good photo's clipped whites (a sky, a white shirt) come
// with few clipped colours, and its clipped colours (a yellow flower, a lit leaf) with few whites
// clipped in every channel. A cast clips one channel and takes the whites' weakest one below white.
float clippedTogether(const ProfileStats &stats) {
  return smoothstep(0.006f, 0.012f, stats.minChannel.fractionAbove(0.985f)) *
         smoothstep(0.05f, 0.065f, stats.clippedFraction);
}

// How surely the faces were exposed for their own highlights, as in sunlight (0..1): their skin reaches
// white in specks where its texture peaks, over much of the middle face, while no part of any face is
// white whole. Whites in the same light (a shirt, a wall) are brighter than skin and clip together by
// nature; a push past white that clipped them would have clipped the lit side of the brightest face whole.
float facesLitToTheirLimit(const ProfileStats &stats) {
  if (!stats.faceKeyValid || stats.faceCoverage <= 0.003f) {
    return 0.0f;
  }
  return smoothstep(0.1f, 0.3f, stats.faceSkin) * smoothstep(0.12f, 0.2f, stats.faceClipped) *
         smoothstep(0.82f, 0.74f, stats.faceWhitePatch);
}

// The mean step of the tones just short of white beyond what the photo's noise gives (2 / sqrt(pi) sigma
// per direction); a fine relief all over the picture reads as noise too, so no more than a film's grain is
// taken off. Small where the tones run smoothly into white (a glow, a painted sky), larger on a textured
// surface.
float brightStepBeyondNoise(const ProfileStats &stats) {
  const float noiseStep = 2.26f * std::min(stats.lumaNoise, 0.008f);
  return std::sqrt(std::max(0.0f, stats.brightStep * stats.brightStep - noiseStep * noiseStep));
}

// How surely the clipped highlights are a bright scene's own light (a lamp's glow, a defocused bright
// background) rather than a brightened photo's (0..1). Such light runs smoothly into white, beyond the
// photo's own noise, and its colours are as saturated near white as in the mid-tones or more; a push
// past white clips textured surfaces and takes the colour out of the bright tones as it clips their
// strongest channel. A grey photo's colours say nothing, nor do bands too sparse to measure.
float ownLightEvidence(const ProfileStats &stats) {
  if (stats.brightStep < 0.0f || stats.midSaturation < 0.0f || stats.brightSaturation < 0.0f) {
    return 0.0f;
  }
  return smoothstep(0.03f, 0.015f, brightStepBeyondNoise(stats)) *
         smoothstep(0.0f, 0.03f, stats.brightSaturation - stats.midSaturation);
}

// How surely the clipped highlights are a light beside well-lit people (a window, a lamp) rather than a
// push past white (0..1): the faces, mostly skin, sit in or below the natural band with their own
// highlights short of white, in a photo that is not bright all over. A push lifts the faces with the
// rest and clips their highlights too.
float lightBesideFacesEvidence(const ProfileStats &stats, float key, float blackPoint) {
  if (!stats.faceKeyValid || stats.faceCoverage <= 0.003f) {
    return 0.0f;
  }
  const float faceKey =
      std::log2(srgbToLinear(removeBlack(linearToSrgb(std::exp2(static_cast<float>(stats.faceLogKey))), blackPoint)) +
                1.0e-4f);
  // A window is far brighter than the room: it clips whole, and the room's brightest surfaces stay well
  // short of white. A push lifts those surfaces (a white shirt, a lit wall) toward white as well.
  const float compact = smoothstep(2.0f, 1.4f, nearWhitePerClipped(stats));
  return smoothstep(0.1f, 0.3f, stats.faceSkin) * smoothstep(0.93f, 0.89f, stats.faceTop) *
         smoothstep(-1.0f, -1.3f, faceKey) * smoothstep(-3.6f, -3.2f, faceKey) *
         smoothstep(-1.8f, -2.3f, key) * compact;
}

// How surely the brightest tones are a backdrop the subject was shot against (a product on white)
// (0..1): most of the picture at the photo's own top level, even in every channel and with nothing
// brighter, with a sharp edge (few tones a little short of it beside it), while the rest keeps a normal
// key below it. A push that clipped that much would have lifted the rest toward white as well. A print's
// shoulder keeps that level a little short of clipping and grain spreads it: it is read from the level
// most of the picture's brightest seventh reaches, down by the grain's reach, never above clipping and
// never below `lowest`.
float backdropEvidence(const ProfileStats &stats, float lowest) {
  const float reach = 7.0f * std::min(stats.lumaNoise, 0.008f);
  const float white = std::min(0.985f, stats.maxChannel.percentile(0.85f) - reach - 0.01f);
  if (white < std::max(lowest, 0.2f) || stats.maxChannel.percentile(0.9999f) > white + reach + 0.05f) {
    return 0.0f;
  }
  const float backdrop = stats.maxChannel.fractionAbove(white);
  if (backdrop < 0.2f) {
    return 0.0f;
  }
  // A backdrop is even in every channel: a white one at white in all three, under a cast each channel
  // at a level of its own.
  float even = 1.0f;
  for (const Histogram &channel : stats.channels) {
    const float level = std::min(white, channel.percentile(0.85f) - reach);
    even = std::min(even, channel.fractionAbove(level - reach - 0.01f) / backdrop);
  }
  // The bands below it as they lie below white, moved down with it.
  const float scale = white / 0.985f;
  const float nearWhite = stats.maxChannel.fractionAbove(0.8f * scale) - backdrop;
  // The key of what lies below the near-whites, from the backdrop's level.
  double below = 0.0;
  const float restKey = logAverageBetween(stats.luma, 0.0f, 0.8f * scale, 0.0f, &below) -
                        std::log2(srgbToLinear(scale));
  if (below < 0.05 * static_cast<double>(stats.luma.total)) {
    return 0.0f;
  }
  return smoothstep(0.4f, 0.6f, backdrop) * smoothstep(0.45f, 0.3f, nearWhite / backdrop) *
         smoothstep(0.7f, 0.85f, even) * smoothstep(-1.6f, -2.2f, restKey);
}

// How surely the clipped highlights are a white backdrop rather than a push past white (0..1).
float whiteBackdropEvidence(const ProfileStats &stats) { return backdropEvidence(stats, 0.9f); }

// How surely faces clipped over much of their skin mark a push past white (0..1): skin lit well keeps
// its strongest channel short of white over most of the face, even in sunlight; a push clips it widely.
// A cast that lifts red clips skin's red channel as well: neither the share of it that tint removal
// takes back nor a red cast the estimate is fairly sure of, taken back or not, says anything of the
// exposure.
float clippedFacesEvidence(const ProfileStats &stats, const CoreSettings &settings) {
  if (!stats.faceKeyValid || stats.faceCoverage <= 0.003f) {
    return 0.0f;
  }
  const float evidence = smoothstep(0.1f, 0.3f, stats.faceSkin) * smoothstep(0.4f, 0.6f, stats.faceClipped);
  if (evidence <= 0.0f) {
    return 0.0f;
  }
  const CastEstimate cast = estimateCast(stats);
  const float redCast = smoothstep(0.3f, 0.6f, cast.confidence) *
                        smoothstep(0.05f, 0.15f, std::log(cast.illuminant[0] / cast.illuminant[1]));
  return evidence * (1.0f - std::max(redCast, removedCastShare(cast, settings)));
}

// How surely a bright scene was pushed past white (0..1). A push lifts the bright surfaces (sand, a pale
// wall, an apple, fur) toward white as a whole: they clip widely in their strongest channel beside a broad
// band of tones just short of white, or their whites clip in every channel above such a band, over shadows
// lifted off black. A bright scene of its own keeps its surfaces short of white, and one whose sky or
// flowers clip keeps its deep shadows or has no such band. The share of a cast that tint removal takes back
// clipped that channel, not the exposure.
float brightPushEvidence(const ProfileStats &stats, const CoreSettings &settings) {
  const float clipped = stats.maxChannel.fractionAbove(0.985f);
  const float bright = stats.maxChannel.fractionAbove(0.8f);
  // Surfaces pushed past white keep their texture up to white; a glow or a painted sky that runs smoothly
  // into white clips as widely by nature.
  const float textured = stats.brightStep < 0.0f ? 1.0f : smoothstep(0.012f, 0.022f, brightStepBeyondNoise(stats));
  const float surfaces = smoothstep(0.42f, 0.52f, bright) * smoothstep(0.08f, 0.14f, clipped) * textured;
  const float whites =
      smoothstep(0.02f, 0.04f, stats.luma.fractionAbove(0.985f)) * smoothstep(0.28f, 0.36f, bright - clipped);
  // A push lifts a floor of depth by a fifth or so; a floor far above black is a pale scene's own (mist, a
  // bridge in haze), whose strongest channel a cast clips as widely.
  const float floor = stats.luma.percentile(0.01f);
  const float evidence =
      std::max(surfaces, whites) * smoothstep(0.06f, 0.12f, floor) * smoothstep(0.44f, 0.38f, floor);
  if (evidence <= 0.0f) {
    return 0.0f;
  }
  return evidence * (1.0f - removedCastShare(estimateCast(stats), settings));
}

// How surely a mid-key photo was pushed past white though little of it clips (0..1). A push scales every
// value: it clips the whites' textured surfaces (a white car, a lit wall) in all three channels, and it lifts
// the darkest tones so that no channel reaches black. Each sign alone is common in good photos (a clipped sky
// or lamp, a print's lifted floor, a textured facade short of white); together, at a key in or near the
// natural band, they mark the push. Where the strongest channel clips mostly in colours (a bright coloured
// backdrop, a lit flower) the photo is a bright coloured scene, which the other signs judge. Unknown texture
// (too few tones short of white) is no evidence.
float mildPushEvidence(const ProfileStats &stats, const CoreSettings &settings, float key) {
  if (stats.brightStep < 0.0f) {
    return 0.0f;
  }
  const float whites = stats.minChannel.fractionAbove(0.985f);
  const float whiteShare = whites / std::max(stats.maxChannel.fractionAbove(0.985f), 1.0e-4f);
  const float evidence = smoothstep(0.006f, 0.012f, whites) * smoothstep(0.3f, 0.45f, whiteShare) *
                         smoothstep(0.035f, 0.045f, stats.minChannel.percentile(0.01f)) *
                         smoothstep(0.06f, 0.072f, brightStepBeyondNoise(stats)) * smoothstep(-4.3f, -3.9f, key) *
                         smoothstep(-2.0f, -2.4f, key);
  if (evidence <= 0.0f) {
    return 0.0f;
  }
  return evidence * (1.0f - removedCastShare(estimateCast(stats), settings));
}

// How surely a veil lies over the photo (0..1), given the floor of its darkest tones. A veil lifts every
// channel's darkest tones and dims the whites together: a photo with true blacks keeps them, and a light
// picture with bright whites has no veil. Darkest tones paler than a veil leaves them are the scene's own
// (a pale floor, sand, snow).
float veilEvidence(const ProfileStats &stats, float floor) {
  const float whites = stats.maxChannel.percentile(0.995f);
  const float dimWhites = smoothstep(0.95f, 0.82f, whites);
  // A pale scene's own floor comes with whites near white; whites a stop below white over a floor that
  // high are a veil over a pale scene.
  const float pale =
      smoothstep(0.45f, 0.55f, stats.luma.percentile(0.01f)) * smoothstep(0.76f, 0.84f, whites);
  return smoothstep(0.06f, 0.16f, floor) * dimWhites * (1.0f - pale);
}

} // namespace

float strengthFraction(int strength) {
  const float s = std::clamp(static_cast<float>(strength), 0.0f, 150.0f) / 100.0f;
  if (s <= 1.0f) {
    const float rest = 1.0f - s;
    return 1.0f - rest * rest * rest * rest;
  }
  const float t = (s - 1.0f) / 0.5f;
  return 1.0f + 0.25f * t * t;
}

ExposureEvidence exposureEvidence(const ProfileStats &stats, float blackPoint) {
  return {keyAfterBlack(stats.luma, blackPoint), headroomAfterBlack(stats, blackPoint),
          topHeadroom(stats.maxChannel, blackPoint), topHeadroom(stats.luma, blackPoint), ownLightEvidence(stats),
          exposedForLights(stats, blackPoint)};
}

float blackPointFor(const ProfileStats &stats, const CoreSettings &settings) {
  if (settings.blackEnhancement <= 0) {
    return 0.0f;
  }
  const float level = settings.blackEnhancement / 25.0f;
  const float fraction = 0.001f + 0.011f * level;
  // A veil lifts every channel; a black point above the weakest channel's floor would clip that
  // channel in the shadows (a blue scene's red, a meadow's blue) and turn their hue.
  float bp = std::min(stats.luma.percentile(fraction), stats.minChannel.percentile(fraction));
  // A veil that dims the whites a stop, to w, lifts black by about 1 - w (towards middle grey): a floor
  // above that is the scene's own pale tones under it.
  const float whites = stats.maxChannel.percentile(0.995f);
  bp -= smoothstep(0.84f, 0.76f, whites) * std::max(0.0f, bp - (1.0f - whites));
  const float amount = std::min(1.0f, settings.blackEnhancement / 12.0f);
  return amount * std::min(bp, 0.35f) * veilEvidence(stats, bp);
}

float naturalExposure(const ProfileStats &stats, const CoreSettings &settings, float blackPoint) {
  const float key = keyAfterBlack(stats.luma, blackPoint);
  const float headroom = headroomAfterBlack(stats, blackPoint);
  float ev = 0.0f;
  if (headroom > kFreeHeadroom) {
    // Dim highlights are common in good photos (mist, dusk, a dark coat): only a headroom larger
    // than good photos have is confidently an exposure fault, and a bright key with dim highlights
    // is a low-contrast or high-key scene, not a dark one, unless the whites are far below white.
    // A veil (lifted blacks) dims the whites
    // as well: with its black point removed, the whites go back up.
    const float veil = smoothstep(0.04f, 0.12f, blackPoint);
    // A backdrop far below white with nothing brighter is a white one moved down with the rest, however
    // bright the key it gives the photo. Specks kept within half a stop of white say the photo was
    // exposed for its lights, however dim the rest (a room lit by lamps or windows): no headroom counts.
    const float darkenedBackdrop = smoothstep(1.0f, 1.3f, topHeadroom(stats.maxChannel, blackPoint)) *
                                   backdropEvidence(stats, 0.0f);
    const float confidence =
        std::max(smoothstep(0.7f, 1.5f, headroom) *
                     std::max({smoothstep(-1.5f, -3.5f, key), smoothstep(1.3f, 1.9f, headroom), darkenedBackdrop}) *
                     (1.0f - exposedForLights(stats, blackPoint)),
                 veil);
    // A scene lit by a coloured light of its own (a blue dusk sky) keeps its luminance top far
    // below its strongest channel's and has that much more headroom by nature.
    const float colouredLight =
        std::max(0.0f, topHeadroom(stats.luma, blackPoint) - topHeadroom(stats.maxChannel, blackPoint) - 0.5f);
    // Where the brightest specks moved down as far as the brightest colours, the whole picture went
    // down by that much: the free headroom is then no part of the fault. A coloured light's specks
    // tell less (its luminance stays far below its strongest channel by nature).
    const float plain = headroom - kFreeHeadroom;
    const float specks = std::max(plain, std::min(headroom, topHeadroom(stats.maxChannel, blackPoint)) - 0.05f);
    const float fault = specks + smoothstep(0.0f, 0.15f, colouredLight) * (plain - specks);
    // Under a veil the whites' headroom is the veil's own doing, not a dim scene's: its key bounds
    // nothing, and the brightest specks below bound it still.
    const float keyBound = std::max(0.0f, -1.5f - key + (1.0f - veil) * 3.0f);
    const float wanted = std::max(0.0f, fault - colouredLight);
    ev = confidence * std::min(wanted, keyBound + veil * std::max(0.0f, wanted - keyBound));
    // No further than the brightest specks can go: a night scene's lamps near white keep it dark.
    // A veil's black point is not fully removed here, so there the specks tell less.
    const float cap = std::max(0.0f, topHeadroom(stats.maxChannel, blackPoint) - 0.05f);
    ev = std::min(ev, cap + veil * std::max(0.0f, ev - cap));
    ev = std::max(ev, darkenedExposure(stats, settings, blackPoint));
  } else if (headroom < 0.0f) {
    // Large clipped areas are the mark of overexposure; a bright sky or a white background in a
    // good photo clips less.
    // Whites clipped in every channel over a share that good photos rarely reach, in a mid key, mark
    // a brightened photo as well; a cast clips one channel and leaves them alone, a dark scene's
    // clipped sky or lamps are its own, and so is a bright scene's snow or sand. Whites clipped together
    // beside faces lit to their limit are clothes or walls in the same strong light.
    const float whites = smoothstep(0.02f, 0.04f, stats.luma.fractionAbove(0.985f)) *
                         smoothstep(-3.4f, -3.0f, key) * smoothstep(-1.2f, -1.8f, key);
    const float plain =
        std::max({smoothstep(0.05f, 0.12f, stats.clippedFraction), whites,
                  std::max(clippedTogether(stats), mildPushEvidence(stats, settings, key)) *
                      (1.0f - facesLitToTheirLimit(stats)),
                  clippedFacesEvidence(stats, settings), brightPushEvidence(stats, settings)});
    // A bright scene's own light clips a share that a glow, a bright background or a window beside the
    // people reaches by nature: only clipping well beyond that marks it brightened.
    const float own = std::max(ownLightEvidence(stats), lightBesideFacesEvidence(stats, key, blackPoint));
    const float evidence = ((1.0f - own) * plain + own * std::min(plain, smoothstep(0.2f, 0.28f, stats.clippedFraction))) *
                           (1.0f - whiteBackdropEvidence(stats));
    // Whites clipped in all three channels say the whole picture went up; a cast that clips one
    // channel of the brightest colours says nothing of how far. Where the evidence is sure, even a few
    // per cent clipped mark a push of most of a stop: the evidence, not the share, bounds the pull-down.
    const float whitesClipped = smoothstep(0.004f, 0.015f, stats.minChannel.fractionAbove(0.985f));
    ev = -evidence * std::min(0.8f, 0.55f + 0.15f * whitesClipped + 3.0f * stats.clippedFraction);
  }
  // A face found on fur, a wing or foliage has little skin in it: its pull fades with the skin seen.
  const float faceTrust = smoothstep(0.4f, 0.7f, stats.faceSkin);
  if (settings.useFaces && stats.faceKeyValid && stats.faceCoverage > 0.003f && faceTrust > 0.0f) {
    const float faceKey =
        std::log2(srgbToLinear(removeBlack(linearToSrgb(std::exp2(static_cast<float>(stats.faceLogKey))),
                                           blackPoint)) + 1.0e-4f);
    const float target = kFaceKey + biasEv(settings.biasMode) * settings.biasScale;
    // Faces well outside the natural band pull the exposure their way.
    float faceEv = 0.0f;
    if (faceKey < target - 0.7f) {
      // Faces well above a dim scene's key, in a photo exposed for its lights, are its lit part.
      faceEv = (target - 0.7f - faceKey) *
               (1.0f - smoothstep(0.8f, 1.3f, faceKey - key) * exposedForLights(stats, blackPoint));
    } else if (faceKey > target + 0.7f) {
      faceEv = target + 0.7f - faceKey;
    }
    const float weight = std::clamp(stats.faceCoverage * 6.0f, 0.2f, 0.5f) * faceTrust;
    // Darkening that the faces do not ask for stops where it would take them below the natural band.
    const float faceTerm = ev >= faceEv ? ev : std::max(ev, std::min(faceEv, target - 0.7f - faceKey));
    ev = (1.0f - weight) * ev + weight * faceTerm;
  } else if (settings.biasMode != 0) {
    ev += biasEv(settings.biasMode) * settings.biasScale * std::clamp(stats.skinFraction * 4.0f, 0.0f, 1.0f);
  }
  return std::clamp(ev, -2.0f, 3.0f);
}

int automaticStrength(const ProfileStats &stats, const CoreSettings &settings, float blackPoint) {
  static constexpr float kShare[3] = {0.95f, 1.0f, 1.2f};
  const float ev = naturalExposure(stats, settings, blackPoint);
  const float need = smoothstep(0.05f, 0.3f, std::fabs(ev));
  const float share = kShare[std::clamp(settings.aggressiveness, 0, 2)] * need;
  // Invert strengthFraction.
  float strength;
  if (share <= 1.0f) {
    strength = 100.0f * (1.0f - std::sqrt(std::sqrt(std::max(0.0f, 1.0f - share))));
  } else {
    strength = 100.0f + 50.0f * std::sqrt((share - 1.0f) / 0.25f);
  }
  return std::clamp(static_cast<int>(std::lround(strength)), 0, settings.maxStrength);
}

float exposeLinear(float x, float ev, float darkKnee) {
  if (ev == 0.0f) {
    return x;
  }
  const float g = std::exp2(ev);
  if (g > 1.0f) {
    const float knee = 0.7f / g;
    if (x <= knee) {
      return g * x;
    }
    const float top = 1.0f - 0.7f;
    const float a = g / top;
    return 0.7f + top * (1.0f - std::exp(-a * (x - knee))) / (1.0f - std::exp(-a * (1.0f - knee)));
  }
  const float knee = std::clamp(darkKnee, 0.5f, 0.98f);
  if (x <= knee) {
    return g * x;
  }
  // Hermite from (knee, g knee) with slope g to (1, 1) with the secant slope.
  const float y0 = g * knee;
  const float span = 1.0f - knee;
  const float secant = (1.0f - y0) / span;
  const float t = (x - knee) / span;
  const float t2 = t * t;
  const float t3 = t2 * t;
  return (2 * t3 - 3 * t2 + 1) * y0 + (t3 - 2 * t2 + t) * span * g + (-2 * t3 + 3 * t2) * 1.0f +
         (t3 - t2) * span * secant;
}

TonePlan planTone(const ProfileStats &stats, const CoreSettings &settings) {
  TonePlan plan;
  plan.strengthUsed = settings.automaticStrength ? 0 : settings.strength;
  const bool exposureWanted = settings.automaticStrength || settings.strength > 0;
  if (exposureWanted) {
    // Black enhancement belongs to the exposure correction. A clear veil loses its black point
    // whatever the exposure needs; a doubtful one only as far as the exposure acts, so that a photo
    // that needs little is not darkened by its black point alone.
    // Whites further below white than a veil or any good photo leaves them mean underexposure, and
    // then a floor above black is the scene's own pale shadows, not a veil.
    // An underexposed photo's dim whites are no veil's either: where the exposure is sure to brighten
    // and the darkest tones sit near black, as a veil never leaves them, the black point would only
    // deepen the shadows that the brightening lifts.
    // Darkest tones lifted a quarter of the way to white are no scene's own shadows, however dim the
    // whites: a veil over a dim photo dims its whites further, and its black point goes all the same.
    const float floor = std::min(stats.luma.percentile(0.01f), stats.minChannel.percentile(0.01f));
    const float nearBlack = smoothstep(0.2f, 0.12f, floor);
    const float veilTaken =
        std::max(smoothstep(1.8f, 1.45f, headroomAfterBlack(stats, 0.0f)), smoothstep(0.2f, 0.28f, floor));
    const float wanted = blackPointFor(stats, settings) * veilTaken *
                         (1.0f - nearBlack * smoothstep(0.25f, 0.5f, naturalExposure(stats, settings, 0.0f)));
    plan.strengthUsed = settings.automaticStrength ? automaticStrength(stats, settings, wanted) : settings.strength;
    const float share = plan.strengthUsed > 0 ? std::min(1.0f, strengthFraction(plan.strengthUsed)) : 0.0f;
    plan.blackPoint = wanted * std::max(share, 0.6f * smoothstep(0.06f, 0.14f, wanted));
    if (plan.strengthUsed > 0 && wanted > 0.0f) {
      // The black point darkens the key as it comes in, faster than the exposure at a low strength: the
      // key is moved by the strength's share of the whole correction's change, so that a higher
      // strength never gives a darker key than a lower one.
      const float keyBefore = keyAfterBlack(stats.luma, 0.0f);
      const float wholeChange = keyAfterBlack(stats.luma, wanted) + naturalExposure(stats, settings, wanted) - keyBefore;
      plan.exposureEv = std::clamp(keyBefore + wholeChange * strengthFraction(plan.strengthUsed) -
                                       keyAfterBlack(stats.luma, plan.blackPoint),
                                   -2.0f, 3.0f);
    } else if (plan.strengthUsed > 0) {
      plan.exposureEv = naturalExposure(stats, settings, plan.blackPoint) * strengthFraction(plan.strengthUsed);
    }
  }
  // A photo surely brightened past white (a large darkening, a wide clipped share) keeps the ratio of its
  // bright tones nearly up to white as it comes down: they were pushed up by the same gain as the
  // mid-tones. White stays white.
  const float pushed = smoothstep(0.35f, 0.65f, -plan.exposureEv) * smoothstep(0.1f, 0.2f, stats.clippedFraction);
  plan.darkKnee = 0.8f + 0.15f * pushed;
  auto preCurve = [&](float e) {
    return linearToSrgb(
        exposeLinear(srgbToLinear(removeBlack(e, plan.blackPoint)), plan.exposureEv, plan.darkKnee));
  };
  float pivot = 0.5f;
  if (settings.contrast && settings.contrastMode == 0 && settings.contrastAmount > 0) {
    // Histogram-aware: a flat photo gets the curve, a contrasty one little of it. A narrow histogram
    // is as often a dark or pale scene's own (a forest at dusk, a ginger cat) as a flat photo's, so
    // the middle of the scale, where the automatic presets sit, stays gentle; the top of the scale
    // still gives the full curve.
    const float p5 = preCurve(stats.luma.percentile(0.05f));
    const float p95 = preCurve(stats.luma.percentile(0.95f));
    // A narrow histogram asks for depth only where a veil shows: a dark scene with true blacks or
    // a pale one is narrow by nature.
    const float flatness = std::clamp((0.55f - (p95 - p5)) / 0.25f, 0.0f, 1.0f) *
                            veilEvidence(stats, std::min(stats.luma.percentile(0.01f), stats.minChannel.percentile(0.01f)));
    const float scale = settings.contrastAmount / 100.0f;
    // Beyond the middle the user asks for more depth than the photo needs: a contrasty photo, which
    // flatness alone leaves untouched, gets a growing share of the curve, all of it at the top.
    const float share = flatness + (1.0f - flatness) * smoothstep(0.5f, 1.0f, scale);
    plan.contrastAmount = scale * scale * 0.4f * share;
    pivot = std::clamp(preCurve(stats.luma.percentile(0.5f)), 0.25f, 0.75f);
  }
  if (settings.contrast && settings.contrastMode == 1 && settings.contrastAmount > 0) {
    plan.localContrast = settings.contrastAmount / 100.0f * 0.6f;
  }
  if (settings.dynamicRange) {
    const float dark = 1.0f - stats.luma.fractionAbove(0.15f);
    const float bright = stats.luma.fractionAbove(0.9f);
    // Deep shadows beside bright parts are a wide-range scene to even out; a scene that is dark (or
    // bright) all over is low-key (or high-key) and keeps its key.
    const float lit = stats.luma.fractionAbove(0.7f);
    const float shaded = 1.0f - stats.luma.fractionAbove(0.3f);
    plan.shadowLift = std::clamp((dark - 0.3f) / 0.4f, 0.0f, 1.0f) * smoothstep(0.02f, 0.1f, lit);
    plan.highlightRecovery = std::clamp((bright - 0.1f) / 0.3f, 0.0f, 1.0f) * smoothstep(0.05f, 0.2f, shaded);
  }
  if (plan.exposureEv != 0.0f || plan.contrastAmount > 0.0f) {
    const float a = plan.contrastAmount;
    plan.curve.table.resize(ToneCurve::kCurveSize + 1);
    for (int i = 0; i <= ToneCurve::kCurveSize; ++i) {
      const float e = static_cast<float>(i) / ToneCurve::kCurveSize;
      float v = linearToSrgb(exposeLinear(srgbToLinear(e), plan.exposureEv, plan.darkKnee));
      if (a > 0.0f) {
        if (v < pivot) {
          v = pivot * std::pow(v / pivot, 1.0f + a);
        } else {
          v = 1.0f - (1.0f - pivot) * std::pow((1.0f - v) / (1.0f - pivot), 1.0f + a);
        }
      }
      plan.curve.table[i] = std::clamp(v, 0.0f, 1.0f);
    }
  }
  return plan;
}

} // namespace vtlengine

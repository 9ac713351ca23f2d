#include "engines/correction/coolclues.h"

#include <algorithm>

#include "engines/common/smoothstep.h"
#include "engines/correction/channeltops.h"

namespace vtlengine {

float whitesDimmedInRed(const ProfileStats &stats, float redTop) {
  const float clippedGreen = stats.channels[1].fractionAbove(kClipLevel);
  const float atRedTop = stats.channels[0].fractionAbove(redTop - 0.012f);
  return smoothstep(0.03f, 0.05f, atRedTop) * smoothstep(0.5f, 0.8f, atRedTop / std::max(1.0e-6f, clippedGreen));
}

float skinConfirmsCool(const ProfileStats &stats, double u, double v) {
  if (!stats.faceKeyValid || stats.faceCoverage <= 0.003f) {
    return 0.0f;
  }
  // Along the cool arm of the daylight line, and the skin's warmth against it.
  const double cool = -0.7 * u + 0.714 * v;
  if (cool <= 0.0) {
    return 0.0f;
  }
  const double warmth = 0.7 * stats.faceU - 0.714 * stats.faceV;
  const double back = warmth + cool;
  return smoothstep(0.4f, 0.3f, static_cast<float>(warmth)) * smoothstep(0.3f, 0.45f, static_cast<float>(back)) *
         smoothstep(1.6f, 1.3f, static_cast<float>(back)) *
         smoothstep(0.05f, 0.15f, static_cast<float>(stats.faceU - u)) *
         smoothstep(0.0f, -0.1f, static_cast<float>(stats.faceV - v));
}

float skinAcrossBand(const ProfileStats &stats, double *tint) {
  *tint = 0.0;
  if (!stats.faceKeyValid || stats.faceCoverage <= 0.003f) {
    return 0.0f;
  }
  // The band's middle across the daylight line: good photos' skin lies mostly within 0.15 of it and seldom
  // beyond 0.25, while a tint of a camera or a tube moves it about 0.2.
  constexpr double kBandMiddle = 0.427;
  // Across the daylight line (0.5, -0.866), and the tint axis's share of that direction.
  *tint = (0.866 * stats.faceU + 0.5 * stats.faceV - kBandMiddle) / 0.966;
  // Faces found on fur, foliage or a wall show little skin; a face lit to white keeps the colour of only
  // its darker parts.
  return smoothstep(0.5f, 0.9f, stats.faceSkin) * smoothstep(0.6f, 0.4f, stats.faceClipped);
}

} // namespace vtlengine

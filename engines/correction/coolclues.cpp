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

} // namespace vtlengine

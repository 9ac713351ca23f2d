#include "engines/correction/clippedwhites.h"

#include <algorithm>
#include <cmath>

#include "engines/common/smoothstep.h"
#include "engines/common/srgb.h"

namespace vtlengine {

namespace {

constexpr float kClipped = 0.985f;

} // namespace

float clippedWhitesDenial(const ProfileStats &stats, double u, double v) {
  for (int k = 0; k < 3; ++k) {
    if (stats.channels[k].percentile(0.999f) < kClipped) {
      return 0.0f;
    }
  }
  // The brightest colours short of clipping: the highest percentile at which no channel clipped.
  for (int step = 1; step <= 20; ++step) {
    const float fraction = 0.999f - 0.001f * static_cast<float>(step);
    float top[3];
    bool clipped = false;
    for (int k = 0; k < 3; ++k) {
      const float encoded = stats.channels[k].percentile(fraction);
      clipped = clipped || encoded >= kClipped;
      top[k] = std::max(1.0e-3f, srgbToLinear(encoded));
    }
    if (clipped) {
      continue;
    }
    const double tu = std::log(top[0] / top[1]);
    const double tv = std::log(top[2] / top[1]);
    const double carried = std::hypot(tu - u, tv - v);
    const double neutral = std::hypot(tu, tv);
    // Colours well below white there are the next surfaces, not the whites' rim.
    const float brightest = std::max(top[0], std::max(top[1], top[2]));
    return smoothstep(0.04f, 0.1f, static_cast<float>(carried - neutral)) * smoothstep(0.8f, 0.9f, brightest);
  }
  return 0.0f;
}

float redTopOfALight(const ProfileStats &stats, double u, double v) {
  if (stats.channels[0].percentile(0.999f) < kClipped || !(u > 0.0) || !(v < 0.0)) {
    return 1.0f;
  }
  return smoothstep(1.2f, 1.0f, static_cast<float>(u / -v));
}

} // namespace vtlengine

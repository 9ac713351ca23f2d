#include "engines/correction/clippedwhites.h"

#include <algorithm>
#include <cmath>

#include "engines/common/smoothstep.h"
#include "engines/correction/channeltops.h"

namespace vtlengine {

float clippedWhitesDenial(const ProfileStats &stats, double u, double v) {
  const ChannelTops whites = channelTops(stats);
  if (!(whites.clipped[0] && whites.clipped[1] && whites.clipped[2])) {
    return 0.0f;
  }
  // The brightest colours short of clipping: the highest percentile at which no channel clipped.
  for (int step = 1; step <= 20; ++step) {
    const ChannelTops below = channelTops(stats, 0.999f - 0.001f * static_cast<float>(step));
    if (below.clipped[0] || below.clipped[1] || below.clipped[2]) {
      continue;
    }
    const std::array<float, 3> &top = below.linear;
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
  if (!channelTops(stats).clipped[0] || !(u > 0.0) || !(v < 0.0)) {
    return 1.0f;
  }
  return smoothstep(1.2f, 1.0f, static_cast<float>(u / -v));
}

} // namespace vtlengine

/*
 * Compares the lean of unclipped whites with a cast's, both as log ratios of red and blue to
 * green.
 */
#include "engines/correction/renderedwhites.h"

#include <algorithm>
#include <cmath>

#include "engines/common/smoothstep.h"
#include "engines/correction/channeltops.h"

namespace vtlengine {

float whitesLeanShortOf(const ProfileStats &stats, double u, double v) {
  const ChannelTops whites = channelTops(stats);
  if (whites.clipped[0] || whites.clipped[1] || whites.clipped[2]) {
    return 0.0f;
  }
  const std::array<float, 3> &top = whites.linear;
  const double size = std::hypot(u, v);
  if (size < 0.1) {
    return 0.0f;
  }
  const double tu = std::log(top[0] / top[1]);
  const double tv = std::log(top[2] / top[1]);
  // The whites' lean as a share of the cast's: a cast of (0.4, 0) with whites at (0.28, 0) gives
  // 0.112 / 0.16 = 0.7, inside the band that counts fully.
  const float along = static_cast<float>((tu * u + tv * v) / (size * size));
  const float across = static_cast<float>(std::fabs(tu * v - tv * u) / size);
  return smoothstep(0.5f, 0.6f, along) * smoothstep(0.85f, 0.78f, along) * smoothstep(0.06f, 0.03f, across) *
         smoothstep(0.15f, 0.2f, static_cast<float>(size));
}

} // namespace vtlengine

#pragma once

#include <algorithm>
#include <array>

#include "engines/common/srgb.h"
#include "engines/correction/engineprofile.h"

namespace vtlengine {

// The encoded level at and above which a channel counts as clipped.
constexpr float kClipLevel = 0.985f;

// The brightest value of each channel, at one percentile of its own histogram (0.999: the whites).
struct ChannelTops {
  std::array<float, 3> encoded{};
  std::array<float, 3> linear{};  // in linear light, at least 1e-3 so that ratios stay finite
  std::array<bool, 3> clipped{};  // at or above kClipLevel
};

inline ChannelTops channelTops(const ProfileStats &stats, float fraction = 0.999f) {
  ChannelTops t;
  for (int k = 0; k < 3; ++k) {
    t.encoded[k] = stats.channels[k].percentile(fraction);
    t.linear[k] = std::max(1.0e-3f, srgbToLinear(t.encoded[k]));
    t.clipped[k] = t.encoded[k] >= kClipLevel;
  }
  return t;
}

} // namespace vtlengine

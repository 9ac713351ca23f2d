/*
 * Reduces tone and gain curves to coarse levels from 1 to 5 with integer arithmetic.
 */
#include "faceengine/skinpass/skinlevels.h"

#include <algorithm>
#include <cstdlib>

std::uint8_t Beauty_SkinToneLevel(const FaceToneAnalysis &tone) {
  const int high = (3 * tone.faceHigh + tone.highAnchor) >> 2;
  const int low = (3 * tone.faceLow + tone.lowAnchor) >> 2;
  const int c = (high - low + 255) >> 1;
  const int a = 5 * std::max(c - 220, 0) / 35;
  std::int64_t lift = 0;
  for (int k = 0; k < 256; ++k)
    lift += (3 * std::abs(tone.strongCurve[k] - k) + std::abs(tone.weakCurve[k] - k)) >> 2;
  const int b = int(std::min<std::int64_t>(5 * lift / 4500, 5));
  // With a and b in 0..5, a = 0, b = 5 gives 1, while a = 5, b = 0 gives 6 and is capped.
  return std::uint8_t(std::min((a - 2 * b + 10) / 3 + 1, 5));
}

std::uint8_t Beauty_SkinColourLevel(const std::int32_t *curves) {
  std::int64_t devSum = 0;
  for (int ch = 0; ch < 3; ++ch) {
    std::int64_t dev = 0;
    for (int k = 50; k < 220; ++k)
      dev += std::abs(curves[256 * ch + k] - 1024);
    devSum += dev / 170;
  }
  // 1024 is unit gain; a mean deviation of 48 gives n = 3, level 3.
  const std::int64_t n = (devSum / 3 * 5) / 80;
  return std::uint8_t(n <= 1 ? 5 : n >= 5 ? 1 : 6 - n);
}

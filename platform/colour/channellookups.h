#pragma once

// Included only by the colour layer's own sources and its tests, so that no LittleCMS type reaches its
// users.

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/colour/channellookupswide.h"
#include "platform/colour/lcmsprofiles.h"

// The instructions the lookups are read with: wide vectors of byte permutes where the processor has
// them (AVX-512 with its byte permutes), one pixel at a time elsewhere. Every path gives the same bytes.
enum class LookupPath { Scalar, Avx512 };

// The fastest path this processor runs.
LookupPath bestLookupPath();

// An 8-bit transform between profiles of nearly the same primaries (an embedded sRGB profile that is not
// byte for byte ours) keeps each channel nearly to itself: for most colours it is three lookups, one per
// channel. Colours are taken in cubes of 8 x 8 x 8; a cube is checked against the transform the first time
// a pixel falls in it, and only a cube whose every colour the lookups give exactly is read through them.
// Every other pixel still goes through the transform, so the result is the transform's to the bit.
class ChannelLookups {
public:
  // Lookups for `transform` (three channels, blue-green-red) when they give most colours exactly; null
  // when they do not.
  static std::unique_ptr<ChannelLookups> tryFor(cmsHTRANSFORM transform);
  // Transforms `count` pixels of `step` (3 or 4) bytes in place; a fourth byte is left as it is. A path
  // the processor does not have falls back to the best it has.
  void apply(cmsHTRANSFORM transform, std::uint8_t *pixels, int count, int step,
             LookupPath path = bestLookupPath());

private:
  static constexpr int kCubes = 1 << 15;

  static int cubeOf(const std::uint8_t *p) { return (p[0] >> 3) | (p[1] >> 3) << 5 | (p[2] >> 3) << 10; }
  bool cubeExact(cmsHTRANSFORM transform, int cube);

  std::uint8_t m_lookup[3][256] = {};
  // One state per cube, and three bytes past the last: the wide path reads four bytes at each state.
  std::unique_ptr<std::atomic<std::uint8_t>[]> m_cubes{new std::atomic<std::uint8_t>[kCubes + 3]()};
};

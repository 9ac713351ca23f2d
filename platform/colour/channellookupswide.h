#pragma once

#include <cstdint>

// What a check of a colour cube against the transform found.
enum CubeState : std::uint8_t { kCubeUnknown = 0, kCubeExact = 1, kCubeInexact = 2 };

// The wide path of ChannelLookups::apply over `count` pixels of `channels` (3 or 4) bytes: every whole
// group of 16 pixels is read, and each pixel whose cube `cubes` holds as exact is written through the
// lookups. The others, and the last count % 16 pixels, are left as they are; the positions of the others
// go to `others` (room for count + 16), their number is returned. `cubes` holds three bytes past the last
// state. Only for a processor with AVX-512 and its byte permutes: this file alone is built for it.
int lookupKnownExactAvx512(const std::uint8_t (*lookup)[256], const std::uint8_t *cubes, std::uint8_t *pixels,
                           int count, int channels, std::int32_t *others);

#pragma once

#include <cstdint>

// The one-eighth-pixel bilinear kernels of eye enlargement. Positions are in 1/4096 pixel of a block of
// samples; fractions are rounded to eighths and every step rounds to nearest, halves away from zero.

// Division by 8 rounded to nearest, halves away from zero.
constexpr std::int32_t Beauty_RoundEighth(std::int32_t v) {
  return (((v + (v < 0 ? -1 : 0)) >> 2) + 1) >> 1;
}

// Between a, b (across) and c, d (the next row) at eighths fx, fy.
constexpr std::int32_t Beauty_BlendEighths(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d,
                                           std::int32_t fx, std::int32_t fy) {
  const std::int32_t top = a + Beauty_RoundEighth(fx * (b - a));
  const std::int32_t bottom = c + Beauty_RoundEighth(fx * (d - c));
  return top + Beauty_RoundEighth(fy * (bottom - top));
}

// One byte of a plane block (x, y in 1/4096 of its samples).
std::uint8_t Beauty_SampleEighth(const std::uint8_t *block, std::int32_t stride, std::int32_t x, std::int32_t y);

// An interleaved chroma pair of a semi-planar block; x, y are luma positions (a pair spans two luma
// columns and rows). Writes both bytes.
void Beauty_SampleEighthPair(const std::uint8_t *block, std::int32_t stride, std::int32_t x, std::int32_t y,
                             std::uint8_t *out);

// A packed 4:2:2 pixel of a block whose first pixel starts a pair: its luma and the chroma byte that an
// output pixel of that column parity carries (Cb for even, Cr for odd), written to out[0] and out[1].
void Beauty_SampleEighthYUYV(const std::uint8_t *block, std::int32_t stride, std::int32_t x, std::int32_t y,
                             std::int32_t parity, std::uint8_t *out);
void Beauty_SampleEighthUYVY(const std::uint8_t *block, std::int32_t stride, std::int32_t x, std::int32_t y,
                             std::int32_t parity, std::uint8_t *out);

/*
 * Blends the four samples around a fractional position into one output sample. The functions split
 * a fixed-point position into a whole index and a three-bit fraction and leave the arithmetic to
 * Beauty_BlendEighths; they differ in the byte step to the next sample of the same kind and in the
 * chroma scale. Bounds are not checked, and the next column and row are read even at fraction 0,
 * so the block must extend one sample past the position.
 */
#include "faceengine/shape/eyesampling.h"

namespace {

// Packed 4:2:2 with luma at byte lumaOffset of each pixel and Cb, Cr at cbOffset, cbOffset + 2 of a pair.
void samplePacked(const std::uint8_t *block, std::int32_t stride, std::int32_t x, std::int32_t y,
                  std::int32_t parity, std::int32_t lumaOffset, std::int32_t cbOffset, std::uint8_t *out) {
  // Bits below an eighth are dropped: x = 6656 (1.625 pixels) gives col 1 and fx 5.
  const std::int32_t col = x >> 12, row = y >> 12, fx = (x >> 9) & 7, fy = (y >> 9) & 7;
  const std::uint8_t *a = block + row * stride, *b = a + stride;
  out[0] = static_cast<std::uint8_t>(Beauty_BlendEighths(a[2 * col + lumaOffset], a[2 * col + 2 + lumaOffset],
                                                          b[2 * col + lumaOffset], b[2 * col + 2 + lumaOffset], fx, fy));
  // Chroma samples lie a pair apart: its fraction is in eighths of a pair.
  const std::int32_t pair = x >> 13, cfx = (x >> 10) & 7, kind = cbOffset + (parity ? 2 : 0);
  // 4:2:2 halves chroma only across, so fy serves luma and chroma alike.
  out[1] = static_cast<std::uint8_t>(Beauty_BlendEighths(a[4 * pair + kind], a[4 * pair + 4 + kind],
                                                          b[4 * pair + kind], b[4 * pair + 4 + kind], cfx, fy));
}

} // namespace

std::uint8_t Beauty_SampleEighth(const std::uint8_t *block, std::int32_t stride, std::int32_t x, std::int32_t y) {
  const std::int32_t col = x >> 12, row = y >> 12;
  const std::uint8_t *a = block + row * stride + col, *b = a + stride;
  return static_cast<std::uint8_t>(Beauty_BlendEighths(a[0], a[1], b[0], b[1], (x >> 9) & 7, (y >> 9) & 7));
}

void Beauty_SampleEighthPair(const std::uint8_t *block, std::int32_t stride, std::int32_t x, std::int32_t y,
                             std::uint8_t *out) {
  // One more bit is shifted out than for luma, in both directions: x = 20480, luma column 5, gives
  // pair 2 and fx 4, halfway to pair 3.
  const std::int32_t col = x >> 13, row = y >> 13, fx = (x >> 10) & 7, fy = (y >> 10) & 7;
  const std::uint8_t *a = block + row * stride + 2 * col, *b = a + stride;
  for (int i = 0; i < 2; ++i)
    out[i] = static_cast<std::uint8_t>(Beauty_BlendEighths(a[i], a[i + 2], b[i], b[i + 2], fx, fy));
}

void Beauty_SampleEighthYUYV(const std::uint8_t *block, std::int32_t stride, std::int32_t x, std::int32_t y,
                             std::int32_t parity, std::uint8_t *out) {
  samplePacked(block, stride, x, y, parity, 0, 1, out);
}

void Beauty_SampleEighthUYVY(const std::uint8_t *block, std::int32_t stride, std::int32_t x, std::int32_t y,
                             std::int32_t parity, std::uint8_t *out) {
  samplePacked(block, stride, x, y, parity, 1, 0, out);
}

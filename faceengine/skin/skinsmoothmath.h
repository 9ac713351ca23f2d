#pragma once

#include <cstdint>

// The fixed-point pieces that the smoothing passes' plain loops and their vector path share, so that both
// compute every value the same way.
namespace skinsmooth {

// Steps of 1 / (k + 1) over a block of k pixels, so a block never quite reaches the next value; none
// from 20 pixels up.
inline std::int32_t reciprocal(std::int32_t k) {
  return k >= 0 && k < 20 ? 1024 / (k + 1) : 0;
}

// round(v / 128), halves away from zero.
inline std::int32_t round128(std::int32_t v) {
  return (((v + (v >> 31)) >> 6) + 1) >> 1;
}

inline std::uint8_t blend(std::int32_t y, std::int32_t target, std::int32_t weight) {
  return std::uint8_t(y + round128(weight * (target - y)));
}

// Bilinear accumulators (Q10) of one corner quadruple over a g x r block: the value at column k of row j
// is start + j x rowStep + k x (columnStep + j x stepChange).
struct Bilinear {
  std::int32_t start, columnStep, rowStep, stepChange;
  Bilinear(std::int32_t v00, std::int32_t v01, std::int32_t v10, std::int32_t v11, std::int32_t g,
           std::int32_t r) {
    const std::int32_t cg = reciprocal(g), cr = reciprocal(r);
    start = v00 * 1024;
    columnStep = (v01 - v00) * cg;
    rowStep = (v10 - v00) * cr;
    stepChange = (cg * (v00 + v11 - v01 - v10) * cr) >> 10;
  }
};

} // namespace skinsmooth

#pragma once

#include <cstdint>

// Integer maths of the face kit. Results are bit-exact on every processor: they fix the positions
// and colours that the retouching produces.

struct BeautyPoint {
  std::int32_t x;
  std::int32_t y;
};

// v / 2^s rounded to the nearest integer, halves away from zero (s >= 1).
constexpr std::int64_t Beauty_RoundShift(std::int64_t v, unsigned s) {
  return (((v + (v < 0 ? -1 : 0)) >> (s - 1)) + 1) >> 1;
}

// floor(a / b) for a divisor b > 0, whatever the sign of a.
constexpr std::int64_t Beauty_FloorDiv(std::int64_t a, std::int64_t b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// floor(sqrt(x)) for every 32-bit x.
std::uint32_t Beauty_IntSqrt(std::uint32_t x);

// floor(sqrt(x)) for every 64-bit x, two bits per step.
std::uint64_t Beauty_IntSqrt64(std::uint64_t x);

// Index of the highest set bit, -1 for 0.
int Beauty_HighestSetBit(std::uint32_t x);

// sqrt(a^2 + b^2) of two Qn values as a Qn value; max(|a|, |b|) when the sum does not fit.
std::int64_t Beauty_FixedHypot(std::int64_t a, std::int64_t b, unsigned n);

// The index into the five-degree tables of -angle rounded to the grid. Any angle maps into the
// tables: it is first brought into -179..180 degrees.
int Beauty_FiveDegreeIndex(std::int32_t angle);

// Rotates p about centre by a whole-degree angle on the five-degree grid.
void Beauty_RotatePoint(BeautyPoint p, BeautyPoint centre, BeautyPoint *out, std::int32_t angle);

// Whole degrees 0..90 whose Q16 sine is nearest to v (the larger on ties).
int Beauty_ArcsinDegrees(std::int32_t v);

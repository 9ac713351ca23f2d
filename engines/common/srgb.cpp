/*
 * Converts colour values between sRGB encoding and linear light, either exactly through the
 * piecewise curve or quickly by interpolating in two tables sampled from those same exact
 * functions. The first fast call or table request fills both tables, and later ones share them.
 */
#include "engines/common/srgb.h"

#include <cmath>
#include <vector>

namespace vtlengine {

float srgbToLinear(float e) {
  if (e <= 0.04045f) {
    return e / 12.92f;
  }
  return std::pow((e + 0.055f) / 1.055f, 2.4f);
}

float linearToSrgb(float l) {
  if (l <= 0.0031308f) {
    return 12.92f * l;
  }
  return 1.055f * std::pow(l, 1.0f / 2.4f) - 0.055f;
}

namespace {

constexpr int kTableSize = kSrgbTableSize;

struct Tables {
  std::vector<float> toLinear;
  std::vector<float> toSrgb;
  // Entry kTableSize holds the value for 1, so an input just below 1, with i = 8191, still has an
  // upper neighbour.
  Tables() : toLinear(kTableSize + 2), toSrgb(kTableSize + 2) {
    for (int i = 0; i <= kTableSize + 1; ++i) {
      const float v = static_cast<float>(i) / kTableSize;
      toLinear[i] = srgbToLinear(v);
      toSrgb[i] = linearToSrgb(v);
    }
  }
};

// Inlined into every lookup: out of line, the call cost as much as the lookup.
__attribute__((always_inline)) inline const Tables &tables() {
  static const Tables t;
  return t;
}

inline float lookup(const std::vector<float> &table, float v) {
  // The negated test also catches NaN, which gives table[0]; negative input continues the first
  // segment's slope.
  if (!(v > 0.0f)) {
    return table[0] + (v < 0.0f ? v * (table[1] - table[0]) * kTableSize : 0.0f);
  }
  if (v >= 1.0f) {
    return table[kTableSize] + (v - 1.0f) * (table[kTableSize] - table[kTableSize - 1]) * kTableSize;
  }
  // For example, v = 0.50005 gives x of about 4096.4, so the result lies 0.4 of the way from entry
  // 4096 to entry 4097.
  const float x = v * kTableSize;
  const int i = static_cast<int>(x);
  const float t = x - static_cast<float>(i);
  return table[i] + t * (table[i + 1] - table[i]);
}

} // namespace

const float *srgbToLinearTable() { return tables().toLinear.data(); }
const float *linearToSrgbTable() { return tables().toSrgb.data(); }

float srgbToLinearFast(float e) { return lookup(tables().toLinear, e); }

float linearToSrgbFast(float l) {
  // The low end is steep; use the exact linear segment there.
  if (l < 0.0031308f) {
    return 12.92f * l;
  }
  return lookup(tables().toSrgb, l);
}

} // namespace vtlengine

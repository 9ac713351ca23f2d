#pragma once

namespace vtlengine {

// sRGB transfer functions on 0..1 values.
float srgbToLinear(float encoded);
float linearToSrgb(float linear);

// Table versions for the per-pixel paths (tables are built once and never change).
float srgbToLinearFast(float encoded);
float linearToSrgbFast(float linear);

// The tables behind the fast versions, kSrgbTableSize + 2 values each, for loops that look many values up
// inline; srgbTableLookup gives the fast versions' values from them.
constexpr int kSrgbTableSize = 8192;
const float *srgbToLinearTable();
const float *linearToSrgbTable();

// Without branches, so that a loop of lookups runs several at a time; the index is only used in range.
// The fast versions' values for values from 0 up.
inline float srgbTableLookup(const float *table, float v) {
  const bool below = !(v > 0.0f);
  const bool above = v >= 1.0f;
  const float x = v * kSrgbTableSize;
  const int i = static_cast<int>((below | above) ? 0.0f : x);
  const float inner = table[i] + (x - static_cast<float>(i)) * (table[i + 1] - table[i]);
  const float low = table[0] + (v < 0.0f ? v * (table[1] - table[0]) * kSrgbTableSize : 0.0f);
  const float high =
      table[kSrgbTableSize] + (v - 1.0f) * (table[kSrgbTableSize] - table[kSrgbTableSize - 1]) * kSrgbTableSize;
  return below ? low : (above ? high : inner);
}

// Luma of encoded red, green, blue (Rec. 709 weights).
inline float luma(float r, float g, float b) { return 0.2126f * r + 0.7152f * g + 0.0722f * b; }

} // namespace vtlengine

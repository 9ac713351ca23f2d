#pragma once

namespace vtlengine {

// Soft skin-colour likelihood (0..1) of an encoded colour, from its chroma in YCbCr: skin of
// every complexion sits in a narrow band of warm hues at moderate saturation.
inline float skinWeight(float r, float g, float b) {
  const float y = 0.299f * r + 0.587f * g + 0.114f * b;
  if (y < 0.12f || y > 0.97f) {
    return 0.0f;
  }
  const float cb = -0.168736f * r - 0.331264f * g + 0.5f * b;  // -0.5..0.5
  const float cr = 0.5f * r - 0.418688f * g - 0.081312f * b;
  // Centre and half-widths of the skin ellipse (about Cb 100, Cr 153 in 8-bit terms).
  const float u = (cb + 0.11f) / 0.09f;
  const float v = (cr - 0.098f) / 0.075f;
  const float d = u * u + v * v;
  if (d >= 1.0f) {
    return 0.0f;
  }
  const float w = 1.0f - d;
  return w * w * (3.0f - 2.0f * w);
}

} // namespace vtlengine

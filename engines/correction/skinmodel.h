#pragma once

#include <cmath>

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

// Likelihood (0..1) that a colour is skin whose hue has gone off, as skin-tone correction needs it,
// from its luma, its CbCr chroma radius and the distance (radians, 0..pi) of its CbCr hue from the
// natural skin hue: unlike skinWeight it takes in ruddy, pink and sallow skin, within about 45
// degrees of that hue, at the moderate chroma of skin, so that saturated reds and oranges and greys
// are left alone.
inline float offHueSkinWeight(float luma, float chroma, float hueDistance) {
  if (luma < 0.12f || luma > 0.97f) {
    return 0.0f;
  }
  // Clamped by comparisons, which compile to a few instructions where std::fmin and std::fmax are calls;
  // the values are the same (a NaN clamps to 0, and a zero of either sign gives 0 after the squaring).
  const auto ramp = [](float x, float from, float to) {
    const float r = (x - from) / (to - from);
    const float t = r > 1.0f ? 1.0f : (r > 0.0f ? r : 0.0f);
    return t * t * (3.0f - 2.0f * t);
  };
  const float chromaWeight = ramp(chroma, 0.02f, 0.05f) * (1.0f - ramp(chroma, 0.22f, 0.30f));
  return chromaWeight * (1.0f - ramp(hueDistance, 0.44f, 0.79f));
}

} // namespace vtlengine

#pragma once

#include <vector>

namespace vtlengine {

// A single-channel float plane.
struct FloatPlane {
  int width = 0;
  int height = 0;
  std::vector<float> values;

  FloatPlane() = default;
  FloatPlane(int w, int h, float fill = 0.0f)
      : width(w), height(h), values(static_cast<std::size_t>(w) * h, fill) {}
  float &at(int x, int y) { return values[static_cast<std::size_t>(y) * width + x]; }
  float at(int x, int y) const { return values[static_cast<std::size_t>(y) * width + x]; }
};

// Mean over a (2r+1) x (2r+1) window, the window shrunk at the borders.
FloatPlane boxMean(const FloatPlane &in, int radius);

// Separable Gaussian blur with edge clamping.
FloatPlane gaussianBlur(const FloatPlane &in, float sigma);

// Normalised Gaussian taps for offsets -radius..radius (radius = ceil(3 sigma), at least 1).
std::vector<float> gaussianKernel(float sigma);

} // namespace vtlengine

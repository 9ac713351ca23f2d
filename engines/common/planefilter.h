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

// Bilinear sample with pixel centres at integer coordinates, clamped at the borders.
inline float sampleBilinear(const FloatPlane &p, float x, float y) {
  if (x < 0.0f) x = 0.0f;
  if (y < 0.0f) y = 0.0f;
  const float maxX = static_cast<float>(p.width - 1);
  const float maxY = static_cast<float>(p.height - 1);
  if (x > maxX) x = maxX;
  if (y > maxY) y = maxY;
  const int x0 = static_cast<int>(x);
  const int y0 = static_cast<int>(y);
  const int x1 = x0 + 1 < p.width ? x0 + 1 : x0;
  const int y1 = y0 + 1 < p.height ? y0 + 1 : y0;
  const float tx = x - static_cast<float>(x0);
  const float ty = y - static_cast<float>(y0);
  const float top = p.at(x0, y0) + tx * (p.at(x1, y0) - p.at(x0, y0));
  const float bottom = p.at(x0, y1) + tx * (p.at(x1, y1) - p.at(x0, y1));
  return top + ty * (bottom - top);
}

} // namespace vtlengine

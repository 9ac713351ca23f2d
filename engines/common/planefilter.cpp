/*
 * Smooths a plane in two passes, rows into a temporary plane and then columns into the result.
 * boxMean subtracts running sums, so its cost per pixel does not grow with the radius, while
 * gaussianBlur weighs every neighbour with the taps of gaussianKernel. At the borders the box
 * divides by the fewer pixels it covers, and the Gaussian repeats the edge pixel.
 */
#include "engines/common/planefilter.h"

#include <algorithm>
#include <cmath>

namespace vtlengine {

FloatPlane boxMean(const FloatPlane &in, int radius) {
  const int w = in.width;
  const int h = in.height;
  FloatPlane tmp(w, h);
  FloatPlane out(w, h);
  // Running sums in double keep the result independent of where a window starts.
  std::vector<double> prefix(static_cast<std::size_t>(w) + 1);
  for (int y = 0; y < h; ++y) {
    prefix[0] = 0.0;
    for (int x = 0; x < w; ++x) {
      prefix[x + 1] = prefix[x] + in.at(x, y);
    }
    for (int x = 0; x < w; ++x) {
      const int a = std::max(0, x - radius);
      const int b = std::min(w - 1, x + radius);
      // prefix[i] sums the first i pixels, so the window a..b is prefix[b + 1] - prefix[a]. With
      // radius 2 at x = 0 that is prefix[3] - prefix[0], over 3.
      tmp.at(x, y) = static_cast<float>((prefix[b + 1] - prefix[a]) / (b - a + 1));
    }
  }
  // The columns in blocks, walked row by row so that the reads follow memory; each column still sums
  // from the top in the same order.
  constexpr int kBlock = 64;
  std::vector<double> columns(static_cast<std::size_t>(h + 1) * kBlock);
  for (int x0 = 0; x0 < w; x0 += kBlock) {
    const int count = std::min(kBlock, w - x0);
    // Only the top row needs clearing: the rows below are rewritten for each block before they are
    // read.
    std::fill(columns.begin(), columns.begin() + count, 0.0);
    for (int y = 0; y < h; ++y) {
      const double *above = columns.data() + static_cast<std::size_t>(y) * kBlock;
      double *here = columns.data() + static_cast<std::size_t>(y + 1) * kBlock;
      for (int i = 0; i < count; ++i) {
        here[i] = above[i] + tmp.at(x0 + i, y);
      }
    }
    for (int y = 0; y < h; ++y) {
      const int a = std::max(0, y - radius);
      const int b = std::min(h - 1, y + radius);
      const double *top = columns.data() + static_cast<std::size_t>(a) * kBlock;
      const double *bottom = columns.data() + static_cast<std::size_t>(b + 1) * kBlock;
      for (int i = 0; i < count; ++i) {
        out.at(x0 + i, y) = static_cast<float>((bottom[i] - top[i]) / (b - a + 1));
      }
    }
  }
  return out;
}

std::vector<float> gaussianKernel(float sigma) {
  // Sigma 1.5 gives radius 5 and 11 taps. Sigma must not be 0, as the exponent divides by its
  // square.
  const int radius = std::max(1, static_cast<int>(std::ceil(3.0f * sigma)));
  std::vector<float> k(static_cast<std::size_t>(2 * radius + 1));
  double sum = 0.0;
  for (int i = -radius; i <= radius; ++i) {
    const double v = std::exp(-0.5 * i * i / (static_cast<double>(sigma) * sigma));
    k[i + radius] = static_cast<float>(v);
    sum += v;
  }
  // Taps that sum to 1 keep a flat plane at its level, up to rounding.
  for (float &v : k) {
    v = static_cast<float>(v / sum);
  }
  return k;
}

FloatPlane gaussianBlur(const FloatPlane &in, float sigma) {
  const int w = in.width;
  const int h = in.height;
  const std::vector<float> k = gaussianKernel(sigma);
  const int r = static_cast<int>(k.size() / 2);
  FloatPlane tmp(w, h);
  FloatPlane out(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      float s = 0.0f;
      for (int i = -r; i <= r; ++i) {
        // Clamping repeats the border: at x = 0 every offset up to 0 reads column 0.
        s += k[i + r] * in.at(std::clamp(x + i, 0, w - 1), y);
      }
      tmp.at(x, y) = s;
    }
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      float s = 0.0f;
      for (int i = -r; i <= r; ++i) {
        s += k[i + r] * tmp.at(x, std::clamp(y + i, 0, h - 1));
      }
      out.at(x, y) = s;
    }
  }
  return out;
}

} // namespace vtlengine

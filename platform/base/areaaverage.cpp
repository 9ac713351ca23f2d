#include "platform/base/areaaverage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/base/imagebuffer.h"

namespace {

// The source samples one target position covers, with their coverage weights summing to 1.
struct Span {
  int first = 0;
  std::vector<float> weights;
};

std::vector<Span> spans(int sourceSize, int targetSize) {
  std::vector<Span> result(static_cast<std::size_t>(targetSize));
  const double scale = static_cast<double>(sourceSize) / targetSize;
  for (int i = 0; i < targetSize; ++i) {
    const double begin = i * scale;
    const double end = std::min((i + 1) * scale, static_cast<double>(sourceSize));
    Span &span = result[static_cast<std::size_t>(i)];
    span.first = std::min(static_cast<int>(begin), sourceSize - 1);
    const int last = std::max(span.first, std::min(static_cast<int>(std::ceil(end)) - 1, sourceSize - 1));
    for (int s = span.first; s <= last; ++s) {
      const double overlap = std::min(end, s + 1.0) - std::max(begin, static_cast<double>(s));
      span.weights.push_back(static_cast<float>(std::max(overlap, 0.0) / (end - begin)));
    }
  }
  return result;
}

} // namespace

void previewSize(int width, int height, int maxSide, int &previewWidth, int &previewHeight) {
  previewWidth = width;
  previewHeight = height;
  if (maxSide <= 0 || (maxSide >= width && maxSide >= height))
    return;
  if (width > height) {
    previewWidth = maxSide;
    previewHeight = static_cast<int>(static_cast<double>(maxSide) / width * height);
  } else if (height > width) {
    previewHeight = maxSide;
    previewWidth = static_cast<int>(static_cast<double>(maxSide) / height * width);
  } else {
    previewWidth = previewHeight = maxSide;
  }
  // A very thin image would otherwise lose its last row or column.
  previewWidth = std::max(previewWidth, 1);
  previewHeight = std::max(previewHeight, 1);
}

bool resizeAreaAverage(const ImageBuffer &source, int width, int height, ImageBuffer &target) {
  if (!source.hasPixels() || source.bitsPerChannel != 8 || source.channels != 3 || width <= 0 || height <= 0)
    return false;
  if (!target.allocateImage(width, height, 8, 3))
    return false;
  if (width == source.width && height == source.height) {
    for (int y = 0; y < height; ++y)
      std::memcpy(target.row(y), source.row(y), static_cast<std::size_t>(width) * 3);
    return true;
  }
  const std::vector<Span> columns = spans(source.width, width);
  const std::vector<Span> rows = spans(source.height, height);
  // Rows first: the inner loop runs over whole contiguous rows, which the compiler vectorises.
  const std::size_t sourceFloats = static_cast<std::size_t>(source.width) * 3;
  std::vector<float> accumulator(sourceFloats);
  for (int y = 0; y < height; ++y) {
    const Span &rowSpan = rows[static_cast<std::size_t>(y)];
    std::fill(accumulator.begin(), accumulator.end(), 0.0f);
    for (std::size_t k = 0; k < rowSpan.weights.size(); ++k) {
      const std::uint8_t *in = source.row(rowSpan.first + static_cast<int>(k));
      const float w = rowSpan.weights[k];
      float *acc = accumulator.data();
      for (std::size_t i = 0; i < sourceFloats; ++i)
        acc[i] += w * static_cast<float>(in[i]);
    }
    std::uint8_t *out = target.row(y);
    for (int x = 0; x < width; ++x) {
      const Span &span = columns[static_cast<std::size_t>(x)];
      const float *p = accumulator.data() + static_cast<std::size_t>(span.first) * 3;
      float b = 0, g = 0, r = 0;
      for (const float w : span.weights) {
        b += w * p[0];
        g += w * p[1];
        r += w * p[2];
        p += 3;
      }
      out[3 * x] = static_cast<std::uint8_t>(std::clamp(b + 0.5f, 0.0f, 255.0f));
      out[3 * x + 1] = static_cast<std::uint8_t>(std::clamp(g + 0.5f, 0.0f, 255.0f));
      out[3 * x + 2] = static_cast<std::uint8_t>(std::clamp(r + 0.5f, 0.0f, 255.0f));
    }
  }
  return true;
}

#include "platform/base/areaaverage.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "platform/base/imagebuffer.h"
#include "platform/base/rowbands.h"

namespace {

// Target rows per band below which a thread of its own would cost more than it saves.
constexpr int kMinBandRows = 16;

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

// acc += w x in over n samples. Runs of a fixed length let the compiler vectorise at the project's
// optimisation level; every sample still gets the same single multiply and add.
void addWeightedRow(float *__restrict acc, const std::uint8_t *__restrict in, float w, std::size_t n) {
  constexpr std::size_t kRun = 16;
  std::size_t i = 0;
  for (; i + kRun <= n; i += kRun)
    for (std::size_t k = 0; k < kRun; ++k)
      acc[i + k] += w * static_cast<float>(in[i + k]);
  for (; i < n; ++i)
    acc[i] += w * static_cast<float>(in[i]);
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
  // Rows first: the inner loop runs over whole contiguous rows. Each band of target rows sums into an
  // accumulator of its own, so a row comes out the same whatever band it falls in.
  const std::size_t sourceFloats = static_cast<std::size_t>(source.width) * 3;
  std::atomic<bool> outOfMemory{false};
  runInRowBands(height, kMinBandRows, [&](int firstRow, int endRow) {
    std::vector<float> accumulator;
    try {
      accumulator.resize(sourceFloats);
    } catch (const std::bad_alloc &) {
      outOfMemory = true;
      return;
    }
    for (int y = firstRow; y < endRow; ++y) {
      const Span &rowSpan = rows[static_cast<std::size_t>(y)];
      std::fill(accumulator.begin(), accumulator.end(), 0.0f);
      for (std::size_t k = 0; k < rowSpan.weights.size(); ++k)
        addWeightedRow(accumulator.data(), source.row(rowSpan.first + static_cast<int>(k)),
                       rowSpan.weights[k], sourceFloats);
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
  });
  if (outOfMemory) {
    target.release();
    return false;
  }
  return true;
}

bool makePreview(const ImageBuffer &source, int maxSide, ImageBuffer &target) {
  int width = 0, height = 0;
  previewSize(source.width, source.height, maxSide, width, height);
  return resizeAreaAverage(source, width, height, target);
}

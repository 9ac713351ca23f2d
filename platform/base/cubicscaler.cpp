#include "platform/base/cubicscaler.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "platform/base/blocksums.h"
#include "platform/base/rowbands.h"

namespace {

constexpr int kChannels = 3;

struct Tap {
  int first = 0;
  std::vector<float> weights;
};

float cubic(double x) {
  // Keys' kernel with a = -0.5 (Catmull-Rom): sharp, no ringing beyond one lobe.
  x = std::fabs(x);
  if (x < 1.0)
    return static_cast<float>((1.5 * x - 2.5) * x * x + 1.0);
  if (x < 2.0)
    return static_cast<float>(((-0.5 * x + 2.5) * x - 4.0) * x + 2.0);
  return 0.0f;
}

// Weights of every target sample over the source samples, `scale` source samples per target sample;
// windows are cut at the edges and renormalised.
std::vector<Tap> filterTaps(int sourceSize, int targetSize, double scale) {
  const double stretch = std::max(1.0, scale);
  const double support = 2.0 * stretch;
  std::vector<Tap> taps(static_cast<std::size_t>(targetSize));
  for (int i = 0; i < targetSize; ++i) {
    const double centre = (i + 0.5) * scale;
    int left = static_cast<int>(std::floor(centre - support));
    int right = static_cast<int>(std::ceil(centre + support));
    left = std::max(left, 0);
    right = std::min(right, sourceSize);
    Tap &tap = taps[static_cast<std::size_t>(i)];
    tap.first = left;
    double total = 0.0;
    for (int j = left; j < right; ++j) {
      const float w = cubic((j + 0.5 - centre) / stretch);
      tap.weights.push_back(w);
      total += w;
    }
    if (tap.weights.empty()) {
      tap.first = std::min(std::max(static_cast<int>(centre), 0), sourceSize - 1);
      tap.weights.push_back(1.0f);
      total = 1.0;
    }
    if (total != 0.0)
      for (float &w : tap.weights)
        w = static_cast<float>(w / total);
    // Drop zero weights at both ends so the window stays tight.
    while (tap.weights.size() > 1 && tap.weights.back() == 0.0f)
      tap.weights.pop_back();
    while (tap.weights.size() > 1 && tap.weights.front() == 0.0f) {
      tap.weights.erase(tap.weights.begin());
      ++tap.first;
    }
  }
  return taps;
}

template <typename Sample> float maxValue() {
  return sizeof(Sample) == 1 ? 255.0f : 65535.0f;
}

template <typename Sample> Sample clampSample(float v) {
  const float top = maxValue<Sample>();
  v = v < 0.0f ? 0.0f : (v > top ? top : v);
  return static_cast<Sample>(v + 0.5f);
}

// Source pixels a band of block rows, and filter taps a band of filtered rows, should hold before they
// are worth a thread of their own.
constexpr long long kMinBandPixels = 1 << 18;
constexpr long long kMinBandTaps = 1 << 16;

// acc += w x line over n samples, in runs of a fixed length that the compiler vectorises; every sample
// still gets the same single multiply and add.
void addWeightedRow(float *__restrict acc, const float *__restrict line, float w, std::size_t n) {
  constexpr std::size_t kRun = 16;
  std::size_t i = 0;
  for (; i + kRun <= n; i += kRun)
    for (std::size_t k = 0; k < kRun; ++k)
      acc[i + k] += w * line[i + k];
  for (; i < n; ++i)
    acc[i] += w * line[i];
}

// Averages blocks of blockX x blockY pixels (partial blocks at the edges average what they hold).
// Each band of block rows first sums its source rows down whole contiguous rows, then across each
// block; the sums are exact integers, so neither the order nor the bands change them.
template <typename Sample>
bool boxReduce(const PixelView &source, int blockX, int blockY, ImageBuffer &result) {
  const int width = (source.width + blockX - 1) / blockX;
  const int height = (source.height + blockY - 1) / blockY;
  if (!result.allocateImage(width, height, source.bitsPerChannel, kChannels))
    return false;
  const std::size_t rowSamples = static_cast<std::size_t>(source.width) * kChannels;
  const int minRows =
      static_cast<int>(std::max(1LL, kMinBandPixels / (static_cast<long long>(blockY) * source.width)));
  std::atomic<bool> outOfMemory{false};
  runInRowBands(height, minRows, [&](int firstRow, int endRow) {
    std::vector<std::uint32_t> columnSums;
    try {
      columnSums.resize(rowSamples);
    } catch (const std::bad_alloc &) {
      outOfMemory = true;
      return;
    }
    for (int y = firstRow; y < endRow; ++y) {
      std::fill(columnSums.begin(), columnSums.end(), 0u);
      const int y0 = y * blockY;
      const int y1 = std::min(y0 + blockY, source.height);
      for (int sy = y0; sy < y1; ++sy)
        addToColumnSums(columnSums.data(), reinterpret_cast<const Sample *>(source.row(sy)), rowSamples);
      averageBlocksAcross(columnSums.data(), source.width, blockX, y1 - y0,
                          reinterpret_cast<Sample *>(result.row(y)));
    }
  });
  if (outOfMemory) {
    result.release();
    return false;
  }
  return true;
}

// scaleX and scaleY are the source samples per target sample; a block-reduced source keeps the scale of
// the original, so that its partial edge blocks do not stretch the picture.
template <typename Sample>
bool cubicResample(const PixelView &source, int targetWidth, int targetHeight, double scaleX, double scaleY,
                   ImageBuffer &result) {
  const std::vector<Tap> columns = filterTaps(source.width, targetWidth, scaleX);
  const std::vector<Tap> rows = filterTaps(source.height, targetHeight, scaleY);
  std::size_t window = 1;
  for (const Tap &tap : rows)
    window = std::max(window, tap.weights.size());
  if (!result.allocateImage(targetWidth, targetHeight, source.bitsPerChannel, kChannels))
    return false;

  // Each band of target rows keeps the horizontally filtered source rows it needs in a ring of its own,
  // as long as a target row may still need them; a source row filtered by two bands comes out the same
  // in both.
  const std::size_t rowFloats = static_cast<std::size_t>(targetWidth) * kChannels;
  const int minRows = static_cast<int>(std::max<long long>(
      1, kMinBandTaps / (static_cast<long long>(rowFloats) * static_cast<long long>(window))));
  std::atomic<bool> outOfMemory{false};
  runInRowBands(targetHeight, minRows, [&](int firstRow, int endRow) {
    std::vector<float> ring, accumulator;
    std::vector<int> ringRow;
    try {
      ring.resize(rowFloats * window);
      ringRow.assign(window, -1);
      accumulator.resize(rowFloats);
    } catch (const std::bad_alloc &) {
      outOfMemory = true;
      return;
    }
    auto filteredRow = [&](int sy) -> const float * {
      const std::size_t slot = static_cast<std::size_t>(sy) % window;
      float *out = &ring[slot * rowFloats];
      if (ringRow[slot] == sy)
        return out;
      const Sample *in = reinterpret_cast<const Sample *>(source.row(sy));
      for (int x = 0; x < targetWidth; ++x) {
        const Tap &tap = columns[static_cast<std::size_t>(x)];
        float b = 0.0f, g = 0.0f, r = 0.0f;
        const Sample *p = in + static_cast<std::size_t>(tap.first) * kChannels;
        for (float w : tap.weights) {
          b += w * p[0];
          g += w * p[1];
          r += w * p[2];
          p += kChannels;
        }
        out[x * kChannels] = b;
        out[x * kChannels + 1] = g;
        out[x * kChannels + 2] = r;
      }
      ringRow[slot] = sy;
      return out;
    };
    for (int y = firstRow; y < endRow; ++y) {
      const Tap &tap = rows[static_cast<std::size_t>(y)];
      std::fill(accumulator.begin(), accumulator.end(), 0.0f);
      for (std::size_t k = 0; k < tap.weights.size(); ++k)
        addWeightedRow(accumulator.data(), filteredRow(tap.first + static_cast<int>(k)), tap.weights[k],
                       rowFloats);
      Sample *out = reinterpret_cast<Sample *>(result.row(y));
      for (std::size_t i = 0; i < rowFloats; ++i)
        out[i] = clampSample<Sample>(accumulator[i]);
    }
  });
  if (outOfMemory) {
    result.release();
    return false;
  }
  return true;
}

template <typename Sample>
bool resampleTyped(const PixelView &source, int targetWidth, int targetHeight, ImageBuffer &result) {
  int blockX = 1, blockY = 1;
  cubicScaleBlocks(source.width, source.height, targetWidth, targetHeight, blockX, blockY);
  if (blockX > 1 || blockY > 1) {
    ImageBuffer reduced;
    if (!boxReduce<Sample>(source, blockX, blockY, reduced))
      return false;
    return scaleCubicFromBlocks(PixelView::of(reduced), source.width, source.height, blockX, blockY,
                                targetWidth, targetHeight, result);
  }
  return cubicResample<Sample>(source, targetWidth, targetHeight, 1.0 * source.width / targetWidth,
                               1.0 * source.height / targetHeight, result);
}

} // namespace

void cubicScaleBlocks(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight, int &blockX,
                      int &blockY) {
  // Block-average first when reducing by 4 or more, leaving the cubic filter a factor of 2 to 4.
  blockX = std::max(1, sourceWidth / targetWidth / 2);
  blockY = std::max(1, sourceHeight / targetHeight / 2);
}

bool scaleCubicFromBlocks(const PixelView &blocks, int sourceWidth, int sourceHeight, int blockX, int blockY,
                          int targetWidth, int targetHeight, ImageBuffer &result) {
  if (blocks.isEmpty() || targetWidth <= 0 || targetHeight <= 0 || blockX <= 0 || blockY <= 0)
    return false;
  const double scaleX = static_cast<double>(sourceWidth) / targetWidth / blockX;
  const double scaleY = static_cast<double>(sourceHeight) / targetHeight / blockY;
  try {
    if (blocks.bitsPerChannel == 8)
      return cubicResample<std::uint8_t>(blocks, targetWidth, targetHeight, scaleX, scaleY, result);
    if (blocks.bitsPerChannel == 16)
      return cubicResample<std::uint16_t>(blocks, targetWidth, targetHeight, scaleX, scaleY, result);
  } catch (const std::bad_alloc &) {
    result.release();
  }
  return false;
}

bool scaleCubic(const PixelView &source, int targetWidth, int targetHeight, ImageBuffer &result) {
  if (source.isEmpty() || targetWidth <= 0 || targetHeight <= 0)
    return false;
  try {
    if (source.bitsPerChannel == 8)
      return resampleTyped<std::uint8_t>(source, targetWidth, targetHeight, result);
    if (source.bitsPerChannel == 16)
      return resampleTyped<std::uint16_t>(source, targetWidth, targetHeight, result);
  } catch (const std::bad_alloc &) {
    result.release();
  }
  return false;
}

#include "platform/base/cubicscaler.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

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

// Averages blocks of blockX x blockY pixels (partial blocks at the edges average what they hold).
template <typename Sample>
bool boxReduce(const PixelView &source, int blockX, int blockY, ImageBuffer &result) {
  const int width = (source.width + blockX - 1) / blockX;
  const int height = (source.height + blockY - 1) / blockY;
  if (!result.allocateImage(width, height, source.bitsPerChannel, kChannels))
    return false;
  std::vector<std::uint32_t> sums(static_cast<std::size_t>(width) * kChannels);
  for (int y = 0; y < height; ++y) {
    std::fill(sums.begin(), sums.end(), 0u);
    const int y0 = y * blockY;
    const int y1 = std::min(y0 + blockY, source.height);
    for (int sy = y0; sy < y1; ++sy) {
      const Sample *in = reinterpret_cast<const Sample *>(source.row(sy));
      for (int x = 0; x < width; ++x) {
        const int x0 = x * blockX;
        const int x1 = std::min(x0 + blockX, source.width);
        std::uint32_t *sum = &sums[static_cast<std::size_t>(x) * kChannels];
        for (int sx = x0; sx < x1; ++sx) {
          sum[0] += in[sx * kChannels];
          sum[1] += in[sx * kChannels + 1];
          sum[2] += in[sx * kChannels + 2];
        }
      }
    }
    Sample *out = reinterpret_cast<Sample *>(result.row(y));
    const int rows = y1 - y0;
    for (int x = 0; x < width; ++x) {
      const int count = rows * (std::min(x * blockX + blockX, source.width) - x * blockX);
      for (int c = 0; c < kChannels; ++c)
        out[x * kChannels + c] =
            static_cast<Sample>((sums[static_cast<std::size_t>(x) * kChannels + c] + count / 2) / count);
    }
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

  // Horizontally filtered source rows, kept in a ring as long as a target row may still need them.
  const std::size_t rowFloats = static_cast<std::size_t>(targetWidth) * kChannels;
  std::vector<float> ring(rowFloats * window);
  std::vector<int> ringRow(window, -1);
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

  std::vector<float> accumulator(rowFloats);
  for (int y = 0; y < targetHeight; ++y) {
    const Tap &tap = rows[static_cast<std::size_t>(y)];
    std::fill(accumulator.begin(), accumulator.end(), 0.0f);
    for (std::size_t k = 0; k < tap.weights.size(); ++k) {
      const float w = tap.weights[k];
      const float *line = filteredRow(tap.first + static_cast<int>(k));
      for (std::size_t i = 0; i < rowFloats; ++i)
        accumulator[i] += w * line[i];
    }
    Sample *out = reinterpret_cast<Sample *>(result.row(y));
    for (std::size_t i = 0; i < rowFloats; ++i)
      out[i] = clampSample<Sample>(accumulator[i]);
  }
  return true;
}

template <typename Sample>
bool resampleTyped(const PixelView &source, int targetWidth, int targetHeight, ImageBuffer &result) {
  // Block-average first when reducing by 4 or more, leaving the cubic filter a factor of 2 to 4.
  const int blockX = std::max(1, source.width / targetWidth / 2);
  const int blockY = std::max(1, source.height / targetHeight / 2);
  const double scaleX = static_cast<double>(source.width) / targetWidth / blockX;
  const double scaleY = static_cast<double>(source.height) / targetHeight / blockY;
  if (blockX > 1 || blockY > 1) {
    ImageBuffer reduced;
    if (!boxReduce<Sample>(source, blockX, blockY, reduced))
      return false;
    return cubicResample<Sample>(PixelView::of(reduced), targetWidth, targetHeight, scaleX, scaleY, result);
  }
  return cubicResample<Sample>(source, targetWidth, targetHeight, scaleX, scaleY, result);
}

} // namespace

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

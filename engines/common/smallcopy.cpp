#include "engines/common/smallcopy.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engines/common/bytevalues.h"
#include "engines/common/parallelfor.h"

namespace vtlengine {

namespace {

typedef float FourLanes __attribute__((vector_size(16)));
typedef std::int32_t FourInts __attribute__((vector_size(16)));

// Adds to the sums of N small pixels the samples of their runs of a row, pixel after pixel; each run
// takes the same number of steps, so that the loop's end is foreseen, and a step past a shorter run's
// end adds zero, which leaves a sum of non-negative values as it is.
template <int N>
void addRuns(const float *row, const int *columnStart, int stride, int shortestRun, int longestRun, float *acc) {
  FourLanes sum[N];
  const float *p[N];
  for (int k = 0; k < N; ++k) {
    std::memcpy(&sum[k], acc + 4 * k, sizeof sum[k]);
    p[k] = row + static_cast<std::size_t>(stride) * columnStart[k];
  }
  for (int t = 0; t < shortestRun; ++t) {
    for (int k = 0; k < N; ++k) {
      FourLanes v;
      std::memcpy(&v, p[k] + static_cast<std::ptrdiff_t>(stride) * t, sizeof v);
      sum[k] += v;
    }
  }
  for (int t = shortestRun; t < longestRun; ++t) {
    for (int k = 0; k < N; ++k) {
      FourLanes v;
      std::memcpy(&v, p[k] + static_cast<std::ptrdiff_t>(stride) * t, sizeof v);
      const FourInts inRun = FourInts{} + (columnStart[k] + t < columnStart[k + 1] ? -1 : 0);
      sum[k] += reinterpret_cast<FourLanes>(reinterpret_cast<FourInts>(v) & inRun);
    }
  }
  for (int k = 0; k < N; ++k) {
    std::memcpy(acc + 4 * k, &sum[k], sizeof sum[k]);
  }
}

} // namespace

void smallCopySize(int width, int height, int maxLongSide, int *outWidth, int *outHeight) {
  const int longSide = std::max(width, height);
  if (longSide <= maxLongSide) {
    *outWidth = width;
    *outHeight = height;
    return;
  }
  const double scale = static_cast<double>(maxLongSide) / longSide;
  *outWidth = std::max(1, static_cast<int>(std::lround(width * scale)));
  *outHeight = std::max(1, static_cast<int>(std::lround(height * scale)));
}

RgbPlane makeSmallCopy(const ImageView &image, int maxLongSide, bool singleThreaded) {
  RgbPlane out;
  smallCopySize(image.width, image.height, maxLongSide, &out.width, &out.height);
  out.rgb.assign(static_cast<std::size_t>(out.width) * out.height * 3, 0.0f);
  const int w = image.width;
  const int h = image.height;
  const int sw = out.width;
  const int sh = out.height;
  // Each small column averages a run of whole columns: [columnStart[i], columnStart[i + 1]).
  std::vector<int> columnStart(static_cast<std::size_t>(sw) + 1, w);
  for (int x = w - 1; x >= 0; --x) {
    columnStart[static_cast<std::size_t>(static_cast<long long>(x) * sw / w)] = x;
  }
  // Each row is first read as floats, its samples in their own order (an 8-bit sample's value is k / 255
  // as a float either way); a small pixel's sums then add a source pixel's samples in one four-lane
  // vector, whose lanes past the colours are never read. Each sum keeps its order and roundings.
  int shortestRun = w, longestRun = 0;
  for (int i = 0; i < sw; ++i) {
    const int run = columnStart[static_cast<std::size_t>(i) + 1] - columnStart[static_cast<std::size_t>(i)];
    shortestRun = std::min(shortestRun, run);
    longestRun = std::max(longestRun, run);
  }
  const PixelFormat &format = image.format;
  const int stride = format.is16 ? 3 : format.samplesPerPixel;
  const int redAt = !format.is16 && format.blueFirst ? 2 : 0;
  const int blueAt = !format.is16 && format.blueFirst ? 0 : 2;
  parallelFor(sh, 4, singleThreaded, [&](int begin, int end) {
    // Room beyond the row for the last pixel's fourth lane and the steps past the last run's end.
    std::vector<float> row(static_cast<std::size_t>(w + longestRun) * stride + 1, 0.0f);
    std::vector<float> acc(static_cast<std::size_t>(sw) * 4);
    for (int j = begin; j < end; ++j) {
      const int y0 = static_cast<int>(static_cast<long long>(j) * h / sh);
      const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<long long>(j + 1) * h / sh));
      std::fill(acc.begin(), acc.end(), 0.0f);
      for (int y = y0; y < y1; ++y) {
        if (format.is16) {
          readRgb(image, y, 0, w, row.data());
        } else {
          bytesToValues(image.row(y), static_cast<std::size_t>(w) * stride, row.data());
        }
        int i = 0;
        for (; i + 2 <= sw; i += 2) {
          addRuns<2>(row.data(), columnStart.data() + i, stride, shortestRun, longestRun, acc.data() + 4 * i);
        }
        for (; i < sw; ++i) {
          addRuns<1>(row.data(), columnStart.data() + i, stride, shortestRun, longestRun, acc.data() + 4 * i);
        }
      }
      for (int i = 0; i < sw; ++i) {
        const int count = columnStart[static_cast<std::size_t>(i) + 1] - columnStart[static_cast<std::size_t>(i)];
        const float norm = 1.0f / static_cast<float>(count * (y1 - y0));
        float *o = out.pixel(i, j);
        o[0] = acc[4 * i + redAt] * norm;
        o[1] = acc[4 * i + 1] * norm;
        o[2] = acc[4 * i + blueAt] * norm;
      }
    }
  });
  return out;
}

} // namespace vtlengine

#include "engines/common/smallcopy.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engines/common/parallelfor.h"

namespace vtlengine {

namespace {

constexpr float kInv255 = 1.0f / 255.0f;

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
  // 8-bit samples are read through a table of their float values, which sums them in the same order
  // and with the same roundings as reading each row as floats first, without the row's round trip.
  const PixelFormat &format = image.format;
  std::array<float, 256> byteValue{};
  for (int k = 0; k < 256; ++k) {
    byteValue[static_cast<std::size_t>(k)] = k * kInv255;
  }
  const int redAt = format.blueFirst ? 2 : 0;
  const int blueAt = format.blueFirst ? 0 : 2;
  const int step = format.samplesPerPixel;
  parallelFor(sh, 4, singleThreaded, [&](int begin, int end) {
    std::vector<float> row(format.is16 ? static_cast<std::size_t>(w) * 3 : 0);
    std::vector<float> acc(static_cast<std::size_t>(sw) * 3);
    for (int j = begin; j < end; ++j) {
      const int y0 = static_cast<int>(static_cast<long long>(j) * h / sh);
      const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<long long>(j + 1) * h / sh));
      std::fill(acc.begin(), acc.end(), 0.0f);
      for (int y = y0; y < y1; ++y) {
        if (format.is16) {
          readRgb(image, y, 0, w, row.data());
        }
        const std::uint8_t *bytes = image.row(y);
        for (int i = 0; i < sw; ++i) {
          float *a = acc.data() + 3 * i;
          float r = a[0], g = a[1], b = a[2];
          const int xEnd = columnStart[static_cast<std::size_t>(i) + 1];
          if (format.is16) {
            for (int x = columnStart[static_cast<std::size_t>(i)]; x < xEnd; ++x) {
              r += row[3 * x];
              g += row[3 * x + 1];
              b += row[3 * x + 2];
            }
          } else {
            for (int x = columnStart[static_cast<std::size_t>(i)]; x < xEnd; ++x) {
              const std::uint8_t *p = bytes + static_cast<std::ptrdiff_t>(x) * step;
              r += byteValue[p[redAt]];
              g += byteValue[p[1]];
              b += byteValue[p[blueAt]];
            }
          }
          a[0] = r;
          a[1] = g;
          a[2] = b;
        }
      }
      for (int i = 0; i < sw; ++i) {
        const int count = columnStart[static_cast<std::size_t>(i) + 1] - columnStart[static_cast<std::size_t>(i)];
        const float norm = 1.0f / static_cast<float>(count * (y1 - y0));
        float *o = out.pixel(i, j);
        o[0] = acc[3 * i] * norm;
        o[1] = acc[3 * i + 1] * norm;
        o[2] = acc[3 * i + 2] * norm;
      }
    }
  });
  return out;
}

} // namespace vtlengine

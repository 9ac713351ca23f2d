#include "engines/common/smallcopy.h"

#include <algorithm>
#include <cmath>

#include "engines/common/parallelfor.h"

namespace vtlengine {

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
  std::vector<int> columnOf(static_cast<std::size_t>(w));
  std::vector<int> columnCount(static_cast<std::size_t>(sw), 0);
  for (int x = 0; x < w; ++x) {
    const int i = static_cast<int>(static_cast<long long>(x) * sw / w);
    columnOf[x] = i;
    ++columnCount[i];
  }
  parallelFor(sh, 4, singleThreaded, [&](int begin, int end) {
    std::vector<float> row(static_cast<std::size_t>(w) * 3);
    std::vector<float> acc(static_cast<std::size_t>(sw) * 3);
    for (int j = begin; j < end; ++j) {
      const int y0 = static_cast<int>(static_cast<long long>(j) * h / sh);
      const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<long long>(j + 1) * h / sh));
      std::fill(acc.begin(), acc.end(), 0.0f);
      for (int y = y0; y < y1; ++y) {
        readRgb(image, y, 0, w, row.data());
        for (int x = 0; x < w; ++x) {
          float *a = acc.data() + 3 * columnOf[x];
          a[0] += row[3 * x];
          a[1] += row[3 * x + 1];
          a[2] += row[3 * x + 2];
        }
      }
      for (int i = 0; i < sw; ++i) {
        const float norm = 1.0f / static_cast<float>(columnCount[i] * (y1 - y0));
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

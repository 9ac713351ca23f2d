#pragma once

#include <vector>

#include "engines/common/pixelaccess.h"

namespace vtlengine {

// An interleaved red, green, blue float copy (encoded values 0..1).
struct RgbPlane {
  int width = 0;
  int height = 0;
  std::vector<float> rgb;

  float *pixel(int x, int y) { return rgb.data() + 3 * (static_cast<std::size_t>(y) * width + x); }
  const float *pixel(int x, int y) const {
    return rgb.data() + 3 * (static_cast<std::size_t>(y) * width + x);
  }
};

// Size of a copy whose long side is at most maxLongSide (never larger than the image).
void smallCopySize(int width, int height, int maxLongSide, int *outWidth, int *outHeight);

// Area-averaged copy with the long side at most maxLongSide.
RgbPlane makeSmallCopy(const ImageView &image, int maxLongSide, bool singleThreaded);

} // namespace vtlengine

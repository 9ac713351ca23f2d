#pragma once

#include <cstdint>

#include "engines/common/pixelaccess.h"

namespace vtlnoise {

// 8-bit pixels of `step` samples read as readRgb reads them, with the layout known to the compiler, so
// that the loops vectorise.
template <int step, bool blueFirst> inline void readBytes(const std::uint8_t *p, int count, float *rgb) {
  constexpr int r = blueFirst ? 2 : 0, b = blueFirst ? 0 : 2;
  constexpr float inv255 = 1.0f / 255.0f;
  for (int i = 0; i < count; ++i, p += step) {
    rgb[3 * i + 0] = p[r] * inv255;
    rgb[3 * i + 1] = p[1] * inv255;
    rgb[3 * i + 2] = p[b] * inv255;
  }
}

// `count` 8-bit pixels of the format from p as red, green, blue floats.
inline void readByteRow(const vtlengine::PixelFormat &f, const std::uint8_t *p, int count, float *rgb) {
  if (f.samplesPerPixel == 3) {
    f.blueFirst ? readBytes<3, true>(p, count, rgb) : readBytes<3, false>(p, count, rgb);
  } else {
    f.blueFirst ? readBytes<4, true>(p, count, rgb) : readBytes<4, false>(p, count, rgb);
  }
}

} // namespace vtlnoise

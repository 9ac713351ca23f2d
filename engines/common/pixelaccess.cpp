/*
 * Turns a raw buffer and a format code into a checked view, and converts runs of its pixels to and
 * from red, green, blue floats. makeImageView gets the format from pixelFormatFromCode; readRgb
 * and writeRgb take channel order, sample size and pixel step from it. Neither of these two checks
 * its ranges, so callers must keep y, x0 and count inside the view.
 */
#include "engines/common/pixelaccess.h"

#include <cmath>
#include <cstring>

namespace vtlengine {

bool pixelFormatFromCode(int code, PixelFormat *out) {
  struct Entry {
    bool is16, alpha, blueFirst;
  };
  // Indexed by the code, so the entries must keep the order of PixelFormatCode: entry 4 is
  // FormatBgra16, with all three flags set.
  static constexpr Entry kTable[8] = {
      {false, false, true},  {false, false, false}, {false, true, false}, {true, false, true},
      {true, true, true},    {false, true, true},   {true, false, false}, {true, true, false},
  };
  if (code < 0 || code > 7 || out == nullptr) {
    return false;
  }
  const Entry &e = kTable[code];
  out->code = code;
  out->is16 = e.is16;
  out->hasAlpha = e.alpha;
  out->blueFirst = e.blueFirst;
  out->samplesPerPixel = e.alpha ? 4 : 3;
  out->bytesPerPixel = out->samplesPerPixel * (e.is16 ? 2 : 1);
  return true;
}

bool makeImageView(void *pixels, int width, int height, int stride, int formatCode, ImageView *out) {
  PixelFormat format;
  if (pixels == nullptr || out == nullptr || width <= 0 || height <= 0 ||
      !pixelFormatFromCode(formatCode, &format)) {
    return false;
  }
  // Compared in 64 bits, as width times up to 8 bytes can exceed an int. A negative stride is
  // refused here too.
  if (static_cast<long long>(stride) < static_cast<long long>(width) * format.bytesPerPixel) {
    return false;
  }
  // Filled only once every check has passed, so a refused call leaves the view as it was.
  out->pixels = static_cast<std::uint8_t *>(pixels);
  out->width = width;
  out->height = height;
  out->stride = stride;
  out->format = format;
  return true;
}

namespace {

constexpr float kInv255 = 1.0f / 255.0f;
constexpr float kInv65535 = 1.0f / 65535.0f;

// Not a number goes to 0, as every comparison with it fails; a conversion of it to bytes would be undefined.
inline float clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

} // namespace

void readRgb(const ImageView &image, int y, int x0, int count, float *rgb) {
  const PixelFormat &f = image.format;
  // Green is sample 1 in either order; only red and blue change places.
  const int r = f.blueFirst ? 2 : 0;
  const int b = f.blueFirst ? 0 : 2;
  const int step = f.samplesPerPixel;
  if (f.is16) {
    const std::uint8_t *bytes = image.row(y) + static_cast<std::ptrdiff_t>(x0) * f.bytesPerPixel;
    for (int i = 0; i < count; ++i) {
      std::uint16_t s[3];
      // Copied as bytes because a row need not be aligned for 16-bit access.
      std::memcpy(s, bytes + static_cast<std::ptrdiff_t>(i) * step * 2, sizeof s);
      rgb[3 * i + 0] = s[r] * kInv65535;
      rgb[3 * i + 1] = s[1] * kInv65535;
      rgb[3 * i + 2] = s[b] * kInv65535;
    }
  } else {
    const std::uint8_t *p = image.row(y) + static_cast<std::ptrdiff_t>(x0) * step;
    for (int i = 0; i < count; ++i, p += step) {
      rgb[3 * i + 0] = p[r] * kInv255;
      rgb[3 * i + 1] = p[1] * kInv255;
      rgb[3 * i + 2] = p[b] * kInv255;
    }
  }
}

void writeRgb(const ImageView &image, int y, int x0, int count, const float *rgb) {
  const PixelFormat &f = image.format;
  const int r = f.blueFirst ? 2 : 0;
  const int b = f.blueFirst ? 0 : 2;
  const int step = f.samplesPerPixel;
  if (f.is16) {
    std::uint8_t *bytes = image.row(y) + static_cast<std::ptrdiff_t>(x0) * f.bytesPerPixel;
    for (int i = 0; i < count; ++i) {
      std::uint16_t s[3];
      // Adding 0.5 before the cut rounds to nearest; clamping first keeps the top in range, as 1.0
      // gives 65535.5 and so 65535.
      s[r] = static_cast<std::uint16_t>(clamp01(rgb[3 * i + 0]) * 65535.0f + 0.5f);
      s[1] = static_cast<std::uint16_t>(clamp01(rgb[3 * i + 1]) * 65535.0f + 0.5f);
      s[b] = static_cast<std::uint16_t>(clamp01(rgb[3 * i + 2]) * 65535.0f + 0.5f);
      // Six bytes are written even where a pixel has eight, which leaves alpha alone.
      std::memcpy(bytes + static_cast<std::ptrdiff_t>(i) * step * 2, s, sizeof s);
    }
  } else {
    std::uint8_t *p = image.row(y) + static_cast<std::ptrdiff_t>(x0) * step;
    for (int i = 0; i < count; ++i, p += step) {
      p[r] = static_cast<std::uint8_t>(clamp01(rgb[3 * i + 0]) * 255.0f + 0.5f);
      p[1] = static_cast<std::uint8_t>(clamp01(rgb[3 * i + 1]) * 255.0f + 0.5f);
      p[b] = static_cast<std::uint8_t>(clamp01(rgb[3 * i + 2]) * 255.0f + 0.5f);
    }
  }
}

} // namespace vtlengine

#pragma once

#include <cstddef>
#include <cstdint>

namespace vtlengine {

// The engine pixel-format codes of the image descriptor.
enum PixelFormatCode : int {
  FormatBgr8 = 0,
  FormatRgb8 = 1,
  FormatRgba8 = 2,
  FormatBgr16 = 3,
  FormatBgra16 = 4,
  FormatBgra8 = 5,
  FormatRgb16 = 6,
  FormatRgba16 = 7,
};

struct PixelFormat {
  int code = -1;
  bool is16 = false;
  bool hasAlpha = false;
  bool blueFirst = false;
  int samplesPerPixel = 3;
  int bytesPerPixel = 3;
};

// False for a code outside 0..7.
bool pixelFormatFromCode(int code, PixelFormat *out);

// A view of caller-owned pixels; nothing is copied.
struct ImageView {
  std::uint8_t *pixels = nullptr;
  int width = 0;
  int height = 0;
  std::ptrdiff_t stride = 0;
  PixelFormat format;

  std::uint8_t *row(int y) const { return pixels + static_cast<std::ptrdiff_t>(y) * stride; }
};

// Checks the geometry (positive sizes, stride covering a row, pixels present).
bool makeImageView(void *pixels, int width, int height, int stride, int formatCode, ImageView *out);

// Reads pixels x0..x0+count-1 of a row as interleaved red, green, blue floats in 0..1.
void readRgb(const ImageView &image, int y, int x0, int count, float *rgb);
// Writes red, green, blue floats (clamped to 0..1, rounded) over the colour samples of a row;
// alpha samples are not touched.
void writeRgb(const ImageView &image, int y, int x0, int count, const float *rgb);

} // namespace vtlengine

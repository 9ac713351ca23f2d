#include "platform/engine/facepicture.h"

#include <algorithm>

#include "platform/base/pixelformat.h"

namespace {

std::uint8_t firstByteValue(int v) {
  return static_cast<std::uint8_t>(v & 0xFF);
}

} // namespace

bool makeFacePicture(const ImageDescriptor &source, bool blueFirst, std::vector<std::uint8_t> &pixels,
                     BeautyImage &picture) {
  picture = BeautyImage{};
  pixels.clear();
  if (source.isEmpty() || (source.depth != 0 && source.depth != 1))
    return false;
  const std::uint8_t *base = std::min({source.channels[0], source.channels[1], source.channels[2]});
  const int sampleBytes = source.depth == 1 ? 2 : 1;
  const int samples = imageHasAlpha(source.depth, source.width, source.stride) ? 4 : 3;
  const int pixelBytes = samples * sampleBytes;
  const std::size_t w = static_cast<std::size_t>(source.width), h = static_cast<std::size_t>(source.height);
  if (static_cast<std::size_t>(source.stride) < w * static_cast<std::size_t>(pixelBytes))
    return false;
  const std::size_t cw = (w + 1) / 2, ch = (h + 1) / 2;
  pixels.assign(w * h + 2 * cw * ch, 0);
  std::uint8_t *yPlane = pixels.data();
  std::uint8_t *uPlane = yPlane + w * h;
  std::uint8_t *vPlane = uPlane + cw * ch;
  // The high byte of a little-endian 16-bit sample.
  const int high = sampleBytes - 1;
  const int redAt = (blueFirst ? 2 : 0) * sampleBytes + high;
  const int blueAt = (blueFirst ? 0 : 2) * sampleBytes + high;
  const int greenAt = sampleBytes + high;
  for (std::size_t y = 0; y < h; ++y) {
    const std::uint8_t *row = base + y * static_cast<std::size_t>(source.stride);
    for (std::size_t x = 0; x < w; ++x) {
      const std::uint8_t *p = row + x * static_cast<std::size_t>(pixelBytes);
      const int r = p[redAt], g = p[greenAt], b = p[blueAt];
      yPlane[y * w + x] = firstByteValue(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
      if ((x & 1) == 0 && (y & 1) == 0) {
        uPlane[(y / 2) * cw + x / 2] = firstByteValue(((112 * b - 74 * g - 38 * r + 128) >> 8) + 128);
        vPlane[(y / 2) * cw + x / 2] = firstByteValue(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
      }
    }
  }
  picture.format = BeautyFormat_Planar420;
  picture.width = static_cast<std::uint32_t>(w);
  picture.height = static_cast<std::uint32_t>(h);
  picture.planes[0] = {static_cast<std::int32_t>(w), yPlane};
  picture.planes[1] = {static_cast<std::int32_t>(cw), uPlane};
  picture.planes[2] = {static_cast<std::int32_t>(cw), vPlane};
  return true;
}

#include "platform/engine/facepicture.h"

#include <algorithm>

#include "platform/base/pixelformat.h"
#include "platform/base/rowbands.h"

namespace {

// Rows per band below which a thread of its own would cost more than it saves.
constexpr int kMinBandRows = 64;

std::uint8_t firstByteValue(int v) {
  return static_cast<std::uint8_t>(v & 0xFF);
}

std::uint8_t clampByte(int v) {
  return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

// The layout of a platform picture's pixels: the first byte of the first pixel, the bytes of a pixel and
// where the high byte of each of red, green and blue lies in it.
struct PixelLayout {
  std::uint8_t *base;
  int sampleBytes;
  int pixelBytes;
  int redAt, greenAt, blueAt;
};

bool layoutOf(const ImageDescriptor &source, bool blueFirst, PixelLayout &layout) {
  if (source.isEmpty() || (source.depth != 0 && source.depth != 1))
    return false;
  layout.base = std::min({source.channels[0], source.channels[1], source.channels[2]});
  layout.sampleBytes = source.depth == 1 ? 2 : 1;
  const int samples = imageHasAlpha(source.depth, source.width, source.stride) ? 4 : 3;
  layout.pixelBytes = samples * layout.sampleBytes;
  if (static_cast<std::size_t>(source.stride) <
      static_cast<std::size_t>(source.width) * static_cast<std::size_t>(layout.pixelBytes))
    return false;
  // The high byte of a little-endian 16-bit sample.
  const int high = layout.sampleBytes - 1;
  layout.redAt = (blueFirst ? 2 : 0) * layout.sampleBytes + high;
  layout.blueAt = (blueFirst ? 0 : 2) * layout.sampleBytes + high;
  layout.greenAt = layout.sampleBytes + high;
  return true;
}

// A 16-bit sample keeps its full value where the high byte did not change.
void storeSample(std::uint8_t *high, int sampleBytes, std::uint8_t value) {
  if (sampleBytes == 1) {
    *high = value;
  } else if (*high != value) {
    *high = value;
    *(high - 1) = 0;
  }
}

} // namespace

bool writeFacePictureBack(const BeautyImage &picture, const ImageDescriptor &target, bool blueFirst,
                          int firstRow) {
  PixelLayout layout{};
  if (!layoutOf(target, blueFirst, layout) || picture.format != BeautyFormat_Planar420 ||
      picture.width != static_cast<std::uint32_t>(target.width) ||
      picture.height != static_cast<std::uint32_t>(target.height))
    return false;
  const std::size_t w = picture.width;
  const int start = std::max(firstRow, 0);
  runInRowBands(static_cast<int>(picture.height) - start, kMinBandRows, [&](int bandFirst, int bandEnd) {
    for (std::size_t y = static_cast<std::size_t>(start + bandFirst);
         y < static_cast<std::size_t>(start + bandEnd); ++y) {
      std::uint8_t *row = layout.base + y * static_cast<std::size_t>(target.stride);
      const std::uint8_t *yRow =
          picture.planes[0].data + y * static_cast<std::size_t>(picture.planes[0].stride);
      const std::uint8_t *uRow =
          picture.planes[1].data + (y / 2) * static_cast<std::size_t>(picture.planes[1].stride);
      const std::uint8_t *vRow =
          picture.planes[2].data + (y / 2) * static_cast<std::size_t>(picture.planes[2].stride);
      for (std::size_t x = 0; x < w; ++x) {
        const int c = yRow[x] - 16, d = uRow[x / 2] - 128, e = vRow[x / 2] - 128;
        std::uint8_t *p = row + x * static_cast<std::size_t>(layout.pixelBytes);
        storeSample(p + layout.redAt, layout.sampleBytes, clampByte((298 * c + 409 * e + 128) >> 8));
        storeSample(p + layout.greenAt, layout.sampleBytes,
                    clampByte((298 * c - 100 * d - 208 * e + 128) >> 8));
        storeSample(p + layout.blueAt, layout.sampleBytes, clampByte((298 * c + 516 * d + 128) >> 8));
      }
    }
  });
  return true;
}

bool makeFacePicture(const ImageDescriptor &source, bool blueFirst, FacePictureBytes &pixels,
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
  // Every byte is written below.
  pixels.resize(w * h + 2 * cw * ch);
  std::uint8_t *yPlane = pixels.data();
  std::uint8_t *uPlane = yPlane + w * h;
  std::uint8_t *vPlane = uPlane + cw * ch;
  // The high byte of a little-endian 16-bit sample.
  const int high = sampleBytes - 1;
  const int redAt = (blueFirst ? 2 : 0) * sampleBytes + high;
  const int blueAt = (blueFirst ? 0 : 2) * sampleBytes + high;
  const int greenAt = sampleBytes + high;
  // Every row writes its own luma row and, when even, its own chroma row: the bands share nothing.
  runInRowBands(static_cast<int>(h), kMinBandRows, [&](int first, int end) {
    for (std::size_t y = static_cast<std::size_t>(first); y < static_cast<std::size_t>(end); ++y) {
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
  });
  picture.format = BeautyFormat_Planar420;
  picture.width = static_cast<std::uint32_t>(w);
  picture.height = static_cast<std::uint32_t>(h);
  picture.planes[0] = {static_cast<std::int32_t>(w), yPlane};
  picture.planes[1] = {static_cast<std::int32_t>(cw), uPlane};
  picture.planes[2] = {static_cast<std::int32_t>(cw), vPlane};
  return true;
}

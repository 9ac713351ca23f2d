#include "platform/io/decodedimage.h"

#include <algorithm>

bool allocateWorkingImage(ImageBuffer &image, int width, int height, int bitsPerChannel,
                          std::size_t maxPixels) {
  image.release();
  if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide ||
      (bitsPerChannel != 8 && bitsPerChannel != 16))
    return false;
  if (static_cast<std::size_t>(width) * static_cast<std::size_t>(height) >
      std::min(maxPixels, kMaxImagePixels))
    return false;
  const int bits = bitsPerChannel * 3;
  const std::size_t s = static_cast<std::size_t>(dibStride(width, bits));
  const std::size_t t = static_cast<std::size_t>(dibStride(height, bits));
  const std::size_t w = static_cast<std::size_t>(width);
  const std::size_t h = static_cast<std::size_t>(height);
  const std::size_t size = s * h < t * w ? t * (w + 1) : s * (h + 1);
  if (!image.allocate(size))
    return false;
  image.bitsPerChannel = bitsPerChannel;
  image.channels = 3;
  image.width = width;
  image.height = height;
  image.stride = static_cast<int>(s);
  return true;
}

bool decodeImage(const std::uint8_t *data, std::size_t size, std::size_t maxPixels, DecodedImage &out,
                 std::string &error) {
  out = DecodedImage();
  switch (detectImageContainer(data, size)) {
  case ImageContainer::Jpeg:
    return decodeJpeg(data, size, maxPixels, out, error);
  case ImageContainer::Png:
    return decodePng(data, size, maxPixels, out, error);
  case ImageContainer::Tiff:
    return decodeTiff(data, size, maxPixels, out, error);
  case ImageContainer::Bmp:
    return decodeBmp(data, size, maxPixels, out, error);
  case ImageContainer::Gif:
    error = "GIF images are indexed and not read";
    return false;
  case ImageContainer::Unknown:
    break;
  }
  error = "not an image format that can be read";
  return false;
}

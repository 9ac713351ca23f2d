/*
 * Exchanges the first and third 16-bit samples of blue-first pixels with alpha, in place; the
 * descriptor overload finds the image's first byte and hands over to the pointer one.
 */
#include "platform/base/pixelformat.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

void swapRedBlue16(std::uint8_t *pixels, int depth, int width, int height, int stride, bool blueFirst) {
  // Passing imageHasAlpha also means that a row holds at least 8 bytes per pixel, which the fixed
  // step below needs.
  if (pixels == nullptr || depth != 1 || !blueFirst || width <= 0 || height <= 0 ||
      !imageHasAlpha(depth, width, stride))
    return;
  for (int y = 0; y < height; ++y) {
    std::uint8_t *pixel = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
    for (int x = 0; x < width; ++x, pixel += 8) {
      std::uint8_t first[2];
      std::memcpy(first, pixel, 2);
      std::memcpy(pixel, pixel + 4, 2);
      std::memcpy(pixel + 4, first, 2);
    }
  }
}

void swapRedBlue16(const ImageDescriptor &image, bool blueFirst) {
  // The channel pointers name the channels in image order; the pixel starts at the lowest of them.
  std::uint8_t *first = image.channels[0];
  // Null channels are skipped; if all are null, the call below does nothing.
  for (std::uint8_t *channel : image.channels) {
    if (channel != nullptr && (first == nullptr || channel < first))
      first = channel;
  }
  swapRedBlue16(first, image.depth, image.width, image.height, image.stride, blueFirst);
}

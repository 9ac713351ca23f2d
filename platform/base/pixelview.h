#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/base/imagebuffer.h"

// A read-only window on working-image pixels: 3 channels, 8-bit blue-green-red or 16-bit
// red-green-blue, rows `stride` bytes apart. It owns nothing.
struct PixelView {
  const std::uint8_t *pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
  int bitsPerChannel = 8;

  static PixelView of(const ImageBuffer &image) {
    return {image.pixels, image.width, image.height, image.stride, image.bitsPerChannel};
  }
  bool isEmpty() const { return pixels == nullptr || width <= 0 || height <= 0; }
  int bytesPerPixel() const { return 3 * bitsPerChannel / 8; }
  const std::uint8_t *row(int y) const {
    return pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
  }
  // The sub-rectangle at (x, y); the caller has checked that it lies inside.
  PixelView region(int x, int y, int regionWidth, int regionHeight) const {
    return {row(y) + static_cast<std::size_t>(x) * static_cast<std::size_t>(bytesPerPixel()), regionWidth,
            regionHeight, stride, bitsPerChannel};
  }
};

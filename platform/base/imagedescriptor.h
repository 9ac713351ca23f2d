#pragma once

#include <cstdint>

struct ImageBuffer;

// An image that the platform hands out or passes to the outside libraries. The caller owns the
// record; the pixels belong to whoever made them.
struct ImageDescriptor {
  // 0 for 8 bits per channel, 1 for 16 bits.
  int depth = 0;
  int width = 0;
  int height = 0;
  // Bytes per row.
  int stride = 0;
  // Bytes from one pixel to the next.
  int pixelStep = 0;
  // Four channels per pixel.
  bool hasAlpha = false;
  // The bytes of a pixel are in blue, green, red order.
  bool swapRB = false;
  // First byte of the first, second and third channel of the first pixel.
  std::uint8_t *channels[3] = {nullptr, nullptr, nullptr};

  bool isEmpty() const { return width <= 0 || height <= 0 || channels[0] == nullptr; }
};

// Describes a working image in its stored channel order (8 bits blue first, 16 bits red first).
// An empty buffer gives an empty descriptor.
ImageDescriptor describeImage(ImageBuffer &buffer);

#pragma once

#include <cstdint>

// A rectangle in the pixels of the image it belongs to.
struct BeautyRect {
  std::int32_t x;
  std::int32_t y;
  std::int32_t width;
  std::int32_t height;
};

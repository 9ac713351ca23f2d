#pragma once

#include <cstdint>

#include "faceengine/module/beautymodule.h"

// Where the Y, Cb and Cr samples of a pixel lie in the formats the colour passes write: planar and
// semi-planar 4:4:4, 4:2:2 and 4:2:0, and packed 4:2:2 (Y0 Cb Y1 Cr and Cb Y0 Cr Y1).
struct EyePixels {
  const BeautyImage *image;
  std::int32_t lumaOffset;
  std::int32_t lumaStep;
  // Luma pixels per chroma sample across and down.
  std::int32_t across;
  std::int32_t down;
  bool packed;
  bool semiPlanar;

  std::uint8_t *luma(std::int32_t x, std::int32_t y) const {
    return image->planes[0].data + static_cast<std::ptrdiff_t>(y) * image->planes[0].stride + lumaOffset +
           static_cast<std::ptrdiff_t>(x) * lumaStep;
  }
  // The Cb (c = 0) or Cr (c = 1) sample of the chroma group of luma pixel (x, y).
  std::uint8_t *chroma(std::int32_t x, std::int32_t y, int c) const {
    const std::int32_t cx = x / across, cy = y / down;
    if (packed) {
      std::uint8_t *pair = image->planes[0].data + static_cast<std::ptrdiff_t>(y) * image->planes[0].stride +
                           static_cast<std::ptrdiff_t>(cx) * 4;
      return pair + (lumaOffset == 0 ? 1 + 2 * c : 2 * c);
    }
    if (semiPlanar)
      return image->planes[1].data + static_cast<std::ptrdiff_t>(cy) * image->planes[1].stride + 2 * cx + c;
    const BeautyPlane &plane = image->planes[1 + c];
    return plane.data + static_cast<std::ptrdiff_t>(cy) * plane.stride + cx;
  }
};

// The layout of an image's samples; false for a format the colour passes do not write.
bool Beauty_EyePixels(const BeautyImage *image, EyePixels *pixels);

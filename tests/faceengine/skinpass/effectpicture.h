/*
 * Builds YCbCr test pictures whose samples are reached by pixel and chroma coordinates in planar,
 * semi-planar and packed layouts alike. The vectors own the bytes and a kit image points into
 * them, so code can work on the image while a test reads and writes the same samples through the
 * accessors. Painting gives a picture with structure, filling gives a flat one, and a copy taken
 * before a run can be compared with the result.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "faceengine/kit/beautyimage.h"

// A picture in any YCbCr format of the kit, each plane in a buffer of exactly its layout's size (so
// AddressSanitizer sees a sample read or written past it), reached through its luma and chroma grids
// whatever the byte layout.
class EffectPicture {
public:
  EffectPicture(BeautyPixelFormat format, std::uint32_t width, std::uint32_t height) {
    image.format = format;
    image.width = width;
    image.height = height;
    // Family 1 keeps chroma at full size, the others halve its width, and family 3 halves its
    // height too. Halves round up, so a 5 by 3 picture of family 3 has a 3 by 2 chroma grid.
    const unsigned family = Beauty_FormatFamily(format);
    chromaWidth = family == 1 ? width : (width + 1) / 2;
    chromaHeight = family == 3 ? (height + 1) / 2 : height;
    for (int p = 0; p < Beauty_FormatPlaneCount(format); ++p) {
      std::uint32_t rowBytes = 0, rows = 0;
      Beauty_PlaneLayout(format, width, height, p, &rowBytes, &rows);
      planes[p].assign(std::size_t(rowBytes) * rows, 0);
      // The stride is the row's byte count without padding, and the pointer is taken only after
      // assign has sized the vector.
      image.planes[p] = {std::int32_t(rowBytes), planes[p].data()};
    }
  }
  // Copying the image alone would leave it pointing into the other picture's buffers, so each
  // plane pointer is aimed at this object's own vector.
  EffectPicture(const EffectPicture &other)
      : chromaWidth(other.chromaWidth), chromaHeight(other.chromaHeight) {
    image = other.image;
    for (int p = 0; p < 3; ++p) {
      planes[p] = other.planes[p];
      image.planes[p].data = planes[p].empty() ? nullptr : planes[p].data();
    }
  }
  EffectPicture &operator=(const EffectPicture &) = delete;

  std::uint8_t &luma(std::uint32_t x, std::uint32_t y) {
    // Four packed bytes hold two pixels: for x = 5 the group starts at byte 8 and the luma offset
    // adds 2 or 3.
    if (packed())
      return planes[0][std::size_t(y) * stride(0) + 2 * (x & ~1u) + lumaOffset(x & 1)];
    return planes[0][std::size_t(y) * stride(0) + x];
  }
  std::uint8_t &cb(std::uint32_t cx, std::uint32_t cy) { return chroma(cx, cy, 0); }
  std::uint8_t &cr(std::uint32_t cx, std::uint32_t cy) { return chroma(cx, cy, 1); }

  // Skin-toned ellipses on a darker background, with small ramps so neighbouring samples differ.
  void paintEllipses() {
    const std::uint32_t w = image.width, h = image.height;
    auto skin = [w, h](double x, double y) {
      const double e1 = ((x - 0.3 * w) / (0.2 * w)) * ((x - 0.3 * w) / (0.2 * w)) +
                        ((y - 0.4 * h) / (0.3 * h)) * ((y - 0.4 * h) / (0.3 * h));
      const double e2 = ((x - 0.7 * w) / (0.15 * w)) * ((x - 0.7 * w) / (0.15 * w)) +
                        ((y - 0.6 * h) / (0.25 * h)) * ((y - 0.6 * h) / (0.25 * h));
      return e1 <= 1 || e2 <= 1;
    };
    // Skin gets luma 150 to 189 and background 60 to 99, so the ramp never makes the two overlap.
    for (std::uint32_t y = 0; y < h; ++y)
      for (std::uint32_t x = 0; x < w; ++x)
        luma(x, y) = std::uint8_t((skin(x, y) ? 150 : 60) + (x * 3 + y * 5) % 40);
    // Chroma positions are scaled to pixels before the ellipse test: with 5 pixels and 3 chroma
    // columns, column 2 is tested at x = 3.33.
    const double sx = double(w) / chromaWidth, sy = double(h) / chromaHeight;
    for (std::uint32_t cy = 0; cy < chromaHeight; ++cy)
      for (std::uint32_t cx = 0; cx < chromaWidth; ++cx) {
        const bool s = skin(cx * sx, cy * sy);
        cb(cx, cy) = std::uint8_t((s ? 100 : 130) + (cx * 7 + cy * 3) % 30);
        cr(cx, cy) = std::uint8_t((s ? 145 : 105) + (cx * 5 + cy * 11) % 30);
      }
  }

  void fill(std::uint8_t y, std::uint8_t cbValue, std::uint8_t crValue) {
    for (std::uint32_t row = 0; row < image.height; ++row)
      for (std::uint32_t x = 0; x < image.width; ++x)
        luma(x, row) = y;
    for (std::uint32_t cy = 0; cy < chromaHeight; ++cy)
      for (std::uint32_t cx = 0; cx < chromaWidth; ++cx) {
        cb(cx, cy) = cbValue;
        cr(cx, cy) = crValue;
      }
  }

  // Compares the raw buffers but not format or size, so it suits pictures built alike.
  bool samePixels(const EffectPicture &other) const {
    return planes[0] == other.planes[0] && planes[1] == other.planes[1] && planes[2] == other.planes[2];
  }

  std::vector<std::uint8_t> planes[3];
  // Points into planes, so resizing one of those vectors would leave it dangling.
  BeautyImage image{};
  std::uint32_t chromaWidth = 0;
  std::uint32_t chromaHeight = 0;

private:
  bool packed() const { return image.format == BeautyFormat_YCbYCr || image.format == BeautyFormat_CbYCrY; }
  std::size_t stride(int p) const { return std::size_t(image.planes[p].stride); }
  int lumaOffset(unsigned second) const {
    const bool lumaFirst = image.format == BeautyFormat_YCbYCr;
    return int(second ? (lumaFirst ? 2 : 3) : (lumaFirst ? 0 : 1));
  }
  // channel 0 Cb, 1 Cr.
  std::uint8_t &chroma(std::uint32_t cx, std::uint32_t cy, int channel) {
    switch (image.format) {
    case BeautyFormat_YCbYCr:
      // One chroma pair serves a four-byte group: cx = 2 finds Cb at byte 9 and Cr at byte 11.
      return planes[0][std::size_t(cy) * stride(0) + 4 * cx + (channel == 0 ? 1 : 3)];
    case BeautyFormat_CbYCrY:
      return planes[0][std::size_t(cy) * stride(0) + 4 * cx + (channel == 0 ? 0 : 2)];
    case BeautyFormat_SemiPlanar420:
      return planes[1][std::size_t(cy) * stride(1) + 2 * cx + channel];
    case BeautyFormat_SemiPlanar420Swapped:
      // The pair is stored Cr first here, so the channel index is flipped.
      return planes[1][std::size_t(cy) * stride(1) + 2 * cx + (1 - channel)];
    default:
      return planes[1 + channel][std::size_t(cy) * stride(1 + channel) + cx];
    }
  }
};

// Every format the colour effects and the skin pass jobs serve.
inline const std::vector<BeautyPixelFormat> &EffectPicture_ServedFormats() {
  static const std::vector<BeautyPixelFormat> formats = {BeautyFormat_Planar444,     BeautyFormat_Planar422,
                                                         BeautyFormat_SemiPlanar420, BeautyFormat_Planar420,
                                                         BeautyFormat_YCbYCr,        BeautyFormat_CbYCrY};
  return formats;
}

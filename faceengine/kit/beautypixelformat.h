#pragma once

#include <cstdint>

// The 32-bit pixel-format code of a BeautyImage: bits 28-31 the family, 24-27 the sample width
// (1 = 16-bit samples), 20-23 the plane arrangement (its low two bits count the planes after the
// first), 0-19 the component order.
typedef std::uint32_t BeautyPixelFormat;

enum : BeautyPixelFormat {
  BeautyFormat_None = 0,
  // Packed colour, 3 bytes per pixel.
  BeautyFormat_Packed3 = 0x10000001,
  // Planar Y, Cb, Cr at full resolution.
  BeautyFormat_Planar444 = 0x10200001,
  // Packed 4:2:2, bytes Y0 Cb Y1 Cr, and Cb Y0 Cr Y1.
  BeautyFormat_YCbYCr = 0x20000001,
  BeautyFormat_CbYCrY = 0x20000002,
  BeautyFormat_YCbYCrAlt = 0x20000003,
  // A luma plane and one interleaved chroma plane of 2W bytes a row.
  BeautyFormat_SemiPlanar422 = 0x20100001,
  BeautyFormat_Planar422 = 0x20200001,
  // 4:2:0, a luma plane and one plane of Cb Cr (or Cr Cb) byte pairs.
  BeautyFormat_SemiPlanar420 = 0x30100001,
  BeautyFormat_SemiPlanar420Swapped = 0x30100002,
  // Planar 4:2:0, the application's format.
  BeautyFormat_Planar420 = 0x30200001,
  BeautyFormat_Gray = 0x40000001,
  BeautyFormat_Rgb24 = 0x50000001,
  BeautyFormat_Rgba32 = 0x50000003,
  BeautyFormat_Packed4 = 0x50000004,
  BeautyFormat_Bgr24 = 0x50000009,
  BeautyFormat_Bgra32 = 0x5000000B,
  BeautyFormat_Packed4Alt = 0x5000000C,
};

inline unsigned Beauty_FormatFamily(BeautyPixelFormat format) {
  return format >> 28;
}
inline int Beauty_FormatPlaneCount(BeautyPixelFormat format) {
  return int((format >> 20) & 3) + 1;
}

// The chroma subsampling of the skin features' formats: luma pixels per chroma sample across and down.
// False for a format without a chroma layout they read.
inline bool Beauty_ChromaSubsampling(BeautyPixelFormat format, std::int32_t *across, std::int32_t *down) {
  switch (format) {
  case BeautyFormat_Planar444:
    *across = 1, *down = 1;
    return true;
  case BeautyFormat_YCbYCr:
  case BeautyFormat_CbYCrY:
  case BeautyFormat_Planar422:
    *across = 2, *down = 1;
    return true;
  case BeautyFormat_SemiPlanar420:
  case BeautyFormat_Planar420:
    *across = 2, *down = 2;
    return true;
  default:
    return false;
  }
}

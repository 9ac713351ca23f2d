#pragma once

#include <cstdint>

#include "platform/base/imagedescriptor.h"

// Pixel-format codes of the correction engine's image descriptor. "Bgr" means the first sample of a
// pixel is blue; the alpha sample, when there is one, comes last.
namespace EnginePixelFormat {
constexpr int Bgr8 = 0;
constexpr int Rgb8 = 1;
constexpr int Rgba8 = 2;
constexpr int Bgr16 = 3;
constexpr int Bgra16 = 4;
constexpr int Bgra8 = 5;
constexpr int Rgb16 = 6;
constexpr int Rgba16 = 7;
} // namespace EnginePixelFormat

// Pixel-format codes of the red-eye library's image record. The 16-bit format with alpha exists only
// red first; a blue-first image is swapped around the call (swapRedBlue16).
namespace RedEyePixelFormat {
constexpr int Bgr8 = 2;
constexpr int Bgra8 = 3;
constexpr int Rgb8 = 5;
constexpr int Rgb16 = 7;
constexpr int Bgr16 = 15;
constexpr int Rgba8 = 21;
constexpr int Rgba16 = 22;
} // namespace RedEyePixelFormat

// Whether an image carries a fourth sample per pixel, judged from its row stride: at least 4 (8-bit)
// or 8 (16-bit) bytes per pixel. A stride that is just the 4-byte-padded stride of three samples is
// three samples: narrow images (1 to 3 pixels) pad their rows up to that length.
// depth is 0 for 8 bits per sample, 1 for 16.
inline bool imageHasAlpha(int depth, int width, int stride) {
  const long long bytesPerSample = depth == 1 ? 2 : 1;
  const long long w = width;
  const long long threeSampleStride = (w * 3 * bytesPerSample + 3) / 4 * 4;
  return stride >= w * 4 * bytesPerSample && stride != threeSampleStride;
}

inline int engineFormat(int depth, int width, int stride, bool blueFirst) {
  const bool alpha = imageHasAlpha(depth, width, stride);
  if (depth == 1) {
    if (alpha)
      return blueFirst ? EnginePixelFormat::Bgra16 : EnginePixelFormat::Rgba16;
    return blueFirst ? EnginePixelFormat::Bgr16 : EnginePixelFormat::Rgb16;
  }
  if (alpha)
    return blueFirst ? EnginePixelFormat::Bgra8 : EnginePixelFormat::Rgba8;
  return blueFirst ? EnginePixelFormat::Bgr8 : EnginePixelFormat::Rgb8;
}

inline int libraryFormat(int depth, int width, int stride, bool blueFirst) {
  const bool alpha = imageHasAlpha(depth, width, stride);
  if (depth == 1) {
    if (alpha)
      return RedEyePixelFormat::Rgba16;
    return blueFirst ? RedEyePixelFormat::Bgr16 : RedEyePixelFormat::Rgb16;
  }
  if (alpha)
    return blueFirst ? RedEyePixelFormat::Bgra8 : RedEyePixelFormat::Rgba8;
  return blueFirst ? RedEyePixelFormat::Bgr8 : RedEyePixelFormat::Rgb8;
}

// Exchanges the first and third samples of every pixel of a 16-bit image with alpha whose blue sample
// comes first, so that the red-eye library sees red first; calling it again swaps back. Does nothing for
// any other image. pixels is the first byte of the first pixel.
void swapRedBlue16(std::uint8_t *pixels, int depth, int width, int height, int stride, bool blueFirst);

// The same codes for a descriptor; its own alpha flag is not consulted, the stride decides.
inline int engineFormat(const ImageDescriptor &image, bool blueFirst) {
  return engineFormat(image.depth, image.width, image.stride, blueFirst);
}
inline int libraryFormat(const ImageDescriptor &image, bool blueFirst) {
  return libraryFormat(image.depth, image.width, image.stride, blueFirst);
}
void swapRedBlue16(const ImageDescriptor &image, bool blueFirst);

#pragma once

#include <cstddef>
#include <cstdint>

#include "faceengine/kit/beautypixelformat.h"
#include "faceengine/kit/beautyrect.h"
#include "faceengine/kit/faceallocator.h"
#include "faceengine/kit/facestatus.h"

struct BeautyPlane {
  // Bytes from one row of the plane to the next.
  std::int32_t stride;
  std::uint8_t *data;
};

// The image descriptor of the face kit. It does not own its pixels: planes from Beauty_ImageAlloc
// belong to its creator and go back with Beauty_ImageFree through the same allocator. Chroma planes
// of the halved families hold (W + 1) / 2 samples a row and, for 4:2:0, (H + 1) / 2 rows, so the
// chroma of an odd last column or row exists.
struct BeautyImage {
  BeautyPixelFormat format;
  std::uint32_t width;
  std::uint32_t height;
  BeautyPlane planes[4];
};

static_assert(offsetof(BeautyImage, planes) == 16 && sizeof(BeautyPlane) == 16 && sizeof(BeautyImage) == 80,
              "image descriptor layout");

// Bytes per pixel of plane 0 for every known code, 0 for any other.
int Beauty_BytesPerPixel(BeautyPixelFormat format);

// Present, with a format and a size, and at least one plane with data and a stride.
bool Beauty_ImageIsValid(const BeautyImage *image);

// Row bytes and rows of one plane of a format the kit lays out; false for other formats or planes.
bool Beauty_PlaneLayout(BeautyPixelFormat format, std::uint32_t width, std::uint32_t height, int plane,
                        std::uint32_t *rowBytes, std::uint32_t *rows);

// Valid, of a format the kit lays out, and every plane in use has data and rows at least as long as
// the layout asks: what the copies and scalers read and write.
bool Beauty_ImageHasLayout(const BeautyImage *image);

// New planes (not cleared) in the layout of the format. -4 for a null descriptor, a zero size or a
// format the kit does not lay out, -3 when a block cannot be obtained; the descriptor is cleared on
// every failure and nothing stays allocated.
FaceEngineStatus Beauty_ImageAlloc(FaceAllocator *allocator, BeautyImage *image, std::uint32_t width,
                                   std::uint32_t height, BeautyPixelFormat format);

// One 8-bit grey plane, stride = width.
FaceEngineStatus Beauty_ImageAllocGray(FaceAllocator *allocator, BeautyImage *image, std::uint32_t width,
                                       std::uint32_t height);

// Frees every plane in use and clears the descriptor; 0.
FaceEngineStatus Beauty_ImageFree(FaceAllocator *allocator, BeautyImage *image);

// Makes the rectangle's x and width even for the 4:2:2 family, and x, y, width and height for 4:2:0.
void Beauty_AlignRectToChroma(BeautyRect *rect, BeautyPixelFormat format);

// A grey image over rows of exactly width bytes that the caller owns.
inline BeautyImage Beauty_GrayView(std::uint8_t *data, std::int32_t width, std::int32_t height) {
  BeautyImage image{};
  image.format = BeautyFormat_Gray;
  image.width = static_cast<std::uint32_t>(width);
  image.height = static_cast<std::uint32_t>(height);
  image.planes[0] = {width, data};
  return image;
}

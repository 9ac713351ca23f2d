#pragma once

#include <cstdint>

#include "faceengine/kit/beautyimage.h"

// A part of a larger image: its descriptor starts at the part's first pixel, which is the pixel
// (originX, originY) of the larger image. Rectangles handed with it are in the larger image's
// coordinates.
struct BeautyRegionImage {
  BeautyImage image;
  std::int32_t originX;
  std::int32_t originY;
  // Not read here; the library keeps its bound size in them.
  std::int32_t boundWidth;
  std::int32_t boundHeight;
};

// Scales a rectangle of the part, nearest-neighbour, into a target the caller allocated in the
// part's format at the size wanted. -6 for a format without a rule (target untouched); -4 when the
// rectangle does not lie inside the part or the target is not an image of the part's format.
FaceEngineStatus Beauty_ScaleRegionToImage(const BeautyRegionImage *source, const BeautyRect *rect,
                                           BeautyImage *target);

// The workers for the three-plane formats and for the 4:2:0 semi-planar ones; arguments that
// Beauty_ScaleRegionToImage would refuse leave the target untouched.
void Beauty_ScaleRegionPlanar(const BeautyRegionImage *source, const BeautyRect *rect, BeautyImage *target);
void Beauty_ScaleRegionSemiPlanar(const BeautyRegionImage *source, const BeautyRect *rect,
                                  BeautyImage *target);

// The luma of a rectangle of the bound image as a grey image (the caller's, of the rectangle's size
// with stride = width), smoothed by four box-filter passes of the given window when it is above 1.
// -6 for a bound format without a rule, -4 for a rectangle outside the bound image or an unfit
// target, or the box filter's error; on every failure the target is freed and cleared.
FaceEngineStatus Beauty_ExtractBoundRegion(FaceAllocator *allocator, const BeautyRegionImage *bound,
                                           const BeautyRect *rect, std::int32_t window, BeautyImage *target);

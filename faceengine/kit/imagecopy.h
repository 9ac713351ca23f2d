#pragma once

#include <cstdint>

#include "faceengine/kit/beautyimage.h"

// Copies of whole images and of rectangles, into new images from the allocator.

// A copy at (width, height): exact when both equal the source's size, else nearest-neighbour
// scaled. -4 for a source without its planes or a zero size, -6 when the format has no scaling
// rule (nothing allocated), or the error of Beauty_ImageAlloc.
FaceEngineStatus Beauty_ImageResize(FaceAllocator *allocator, const BeautyImage *source, std::uint32_t width,
                                    std::uint32_t height, BeautyImage *target);

// The size of the copy Beauty_ImageScaleToMaxSide makes of a valid source, for a maxSide above 0.
void Beauty_SizeForMaxSide(const BeautyImage *source, std::uint32_t maxSide, std::uint32_t *width,
                           std::uint32_t *height);

// A copy whose longest side is at most maxSide (the exact copy when it already is). -4 for an
// invalid source or a maxSide of 0.
FaceEngineStatus Beauty_ImageScaleToMaxSide(FaceAllocator *allocator, const BeautyImage *source,
                                            std::uint32_t maxSide, BeautyImage *target);

// An exact copy of a rectangle, aligned to the chroma grid first (so a 4:2:0 crop starts at even
// coordinates and may be one pixel narrower and lower). -4 for a bad source or rectangle, -6 for
// a format without a crop rule (nothing allocated), or the error of Beauty_ImageAlloc.
FaceEngineStatus Beauty_ImageCropCopy(FaceAllocator *allocator, const BeautyRect *rect,
                                      const BeautyImage *source, BeautyImage *target);

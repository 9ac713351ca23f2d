#pragma once

#include <cstdint>

#include "faceengine/kit/beautyimage.h"

// Mean filtering of 8-bit grey planes in place, at a constant cost per pixel whatever the window.
// Planes are addressed with their width as the row pitch (the kit's grey images have
// stride = width).

// Sets height rows of width bytes of plane 0 from (x, y) to value; a rectangle that leaves the
// plane is clipped to it.
void Beauty_FillRect(const BeautyRect *rect, BeautyImage *image, std::uint8_t value);

// The (h + 1) x (w + 1) summed-area table of a rectangle of a plane whose rows are pitch bytes
// apart: row 0 and column 0 are 0, entry (i, j) sums the first i rows and j columns. Sums wrap.
void Beauty_IntegralImage(std::int32_t pitch, const std::uint8_t *data, const BeautyRect *rect,
                          std::uint32_t *table);

// Filters plane 0 with a (t | 1)-pixel square window clipped to the plane; only the rectangle's
// pixels change (null: the whole plane). 0, also for t < 2 (nothing changes); -4 for a rectangle
// that does not fit the plane or a plane without data; -3 when the work table cannot be obtained.
FaceEngineStatus Beauty_BoxFilter(FaceAllocator *allocator, BeautyImage *image, const BeautyRect *rect,
                                  std::int32_t t);

// Beauty_BoxFilter on the whole image count times; the first non-zero status stops it.
FaceEngineStatus Beauty_BoxFilterRepeat(FaceAllocator *allocator, BeautyImage *image, std::int32_t t,
                                        std::int32_t count);

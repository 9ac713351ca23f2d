#pragma once

#include <cstdint>

#include "faceengine/analysis/beautyfaceanalysis.h"

// The upright gray copy of one eye box that the eye analysis works on: 100 columns, the box's aspect
// ratio in rows, nearest-neighbour samples of the luma turned by the face's rotation class so that the
// brow is at the top.

// Rows of the crop for an eye box of w x h: (floor(h * 1024 / w) * 100) >> 10, made even; 0 for an
// empty box or one about fifty times wider than high.
std::int32_t Beauty_EyeCropHeight(std::int32_t w, std::int32_t h);

// Fills the caller's 100-column gray crop from the view's luma for the rotation class of angle.
// Samples that fall past the plane (a box at the image's right or bottom edge) read its last column
// or row. -6 for a format whose luma the crop cannot read, -4 for a missing plane or crop.
FaceEngineStatus Beauty_FillEyeCrop(const BeautyImageView *view, const BeautyRect *box, std::int32_t angle,
                                    BeautyImage *crop);

// Destination row j, column i takes the source byte at column rnd(x0 + j * xStep), row
// rnd(y0 + i * yStep), positions in 16.16, rnd rounding halves up. The caller keeps every position
// inside the source.
void Beauty_ResampleTransposed(std::int32_t width, std::int32_t height, std::int32_t sourceStride,
                               std::int32_t targetStride, std::int32_t x0, std::int32_t y0,
                               std::int32_t xStep, std::int32_t yStep, const std::uint8_t *source,
                               std::uint8_t *target);

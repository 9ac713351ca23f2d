#pragma once

#include <cstdint>

#include "faceengine/kit/beautyimage.h"

// Passes the region of the image through three 256-entry curves, each sample weighted by the mask
// interpolated bilinearly over cells of the power of two nearest above image width / mask width.
// The region is aligned to that 8-pixel grid; where it reaches the partial cells at the right or
// bottom edge they are toned too, their missing mask samples repeated from the mask's last column or
// row. The curves are overwritten with their differences from the identity. 0, -1 without pixel
// data, -4 for an aligned region of fewer than 8 columns or rows or one that leaves the image, -6 for
// an unsupported format.
FaceEngineStatus Beauty_ApplySkinToneLuts(BeautyImage *image, const BeautyRect *region, std::uint8_t *curveY,
                                          std::uint8_t *curveCb, std::uint8_t *curveCr,
                                          const BeautyImage *mask);

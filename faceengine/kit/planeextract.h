#pragma once

#include <cstdint>

#include "faceengine/kit/beautyimage.h"

// Copies component 0 (luma), 1 (Cb) or 2 (Cr) of a rectangle of the image (null: the whole image)
// into the grey target (stride = width), subsampled to the target's size: samples rect.width /
// target.width source pixels apart, rows rect.height / target.height apart. Any other component or
// format, or a rectangle or target that does not fit, leaves the target untouched.
void Beauty_ExtractPlaneRegion(const BeautyImage *image, int component, const BeautyRect *rect,
                               BeautyImage *target);

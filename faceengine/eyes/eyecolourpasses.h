#pragma once

#include <cstdint>

#include "faceengine/module/beautymodule.h"

// The two colour passes of the eye features, for the formats of EyePixels.

// Moves the rectangle's pixels toward the curves ty, tcb and tcr, each by a weight of the pixel's own
// brightness and of the mask, an 8-bit grey image covering the whole photo at a power-of-two reduction
// (interpolated between its samples). A chroma sample takes the weight of its group's first pixel.
// The rectangle is first aligned to multiples of 8 (to even columns for the packed formats). 0; -4 for
// a bad image, rectangle, curve or mask; -6 for another format.
FaceEngineStatus Beauty_EyeColourBlend(BeautyImage *image, const BeautyRect *rect, const std::uint8_t *ty,
                                       const std::uint8_t *tcb, const std::uint8_t *tcr, const BeautyImage *mask);

// Boosts the detail of the rectangle's luma against the blurred copy (its size, read from the
// rectangle's even-aligned corner) by about d / (2d - 255), looks the result up in ty, and maps Cb and
// Cr through tcb and tcr; each new value is blended with the old by the mask stretched over the
// rectangle (nearest sample). 0; -4 for a bad argument (d must be at least 128); -6 for another format.
FaceEngineStatus Beauty_EyeDetailPass(BeautyImage *image, const BeautyImage *blurred, const BeautyRect *rect,
                                      const std::uint8_t *ty, const std::uint8_t *tcb, const std::uint8_t *tcr,
                                      const BeautyImage *mask, std::int32_t d);

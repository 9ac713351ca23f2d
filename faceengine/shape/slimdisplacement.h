#pragma once

#include <cstdint>

#include "faceengine/module/beautymodule.h"

// Face slimming's displacement of the warp mesh: below the eye line, inside each face's head box, the
// source positions of the lower cheeks and jaw move away from the face's centre line, so the warp draws
// the contour further in. Strongest two thirds of the way down to 2.5 eye distances below the eyes.

// Moves mesh source positions (x256, cols x rows, row-major) in place, face by face, and sets the
// library's vertical reach to the largest over the faces. Faces with an eye distance below 2 pixels
// are left alone. 0, or -3 when a face's profiles cannot be had (later faces are not displaced).
FaceEngineStatus Beauty_SlimFaceDisplaceMesh(BeautyLibrary *library, std::int32_t *meshX, std::int32_t *meshY,
                                 std::int32_t cols, std::int32_t rows);

// The horizontal shift profile over a span of n pixels, in 1/1024 pixel: 0 at the centre line, peaking
// at 10/16 of the span with at most a third of the span. A new array from the allocator (the caller
// frees it), or null.
std::int32_t *Beauty_SlimProfile(FaceAllocator *allocator, std::int32_t n, std::int32_t amplitude);

// The vertical shaping curve, 256 entries x1024 (0 .. 1023), into out.
void Beauty_SlimVerticalCurve(std::int32_t *out);

// The vertical weight (0 .. 1024) of a depth below the eye line in 1024ths of 2.5 eye distances.
std::int32_t Beauty_SlimDepthWeight(std::int32_t depth);

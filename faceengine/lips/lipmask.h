#pragma once

#include <cstdint>

#include "faceengine/module/beautymodule.h"

// The lip mask of one face: 255 on both lips, 0 elsewhere and in the mouth opening, with a soft edge,
// drawn from the lip contour landmarks as four cubic splines on the whole photo at 1/f; where the inner
// contours cross the teeth of an open mouth, the teeth are left out too. And the lip
// landmark list that every lip feature passes around.

// Zeroes the set, gives it a cleared 250-point buffer and the outer lip indices 32..43 (count 12).
// 0, or -3 when the buffer cannot be obtained.
FaceEngineStatus Beauty_InitLipLandmarkList(FaceAllocator *allocator, BeautyLipPointSet *set);

// Releases both images and the point buffer of the set and clears it.
void Beauty_FreeImagePair(FaceAllocator *allocator, BeautyLipPointSet *set);

// n points into 1-based knot arrays (byX: x is the key, else y), keys made pairwise distinct (a later
// equal key moves one unit past the earlier) and sorted ascending with their values; returns n.
std::int32_t Beauty_PrepareSplineKnots(const VTL_POINT *points, std::int64_t *keys, std::int64_t *values,
                                       std::int32_t byX, std::int32_t n);

// The record's first 68 landmarks into points, with a mouth corner the locator put on the skin beside
// the lips moved in (Beauty_MoveInMouthCorners): the lip features paint from these; the other features
// keep the landmarks as they are. False, with nothing written, when the record has fewer points.
bool Beauty_LipPointsOf(BeautyLibrary *library, const BeautyFaceWork &record, VTL_POINT *points);

// Builds the mask of the record's face into the caller's empty mask, (W / f) x (H / f) of the bound
// photo. 0, or the first failing step's status (-3, -4); the caller frees the mask in every case.
FaceEngineStatus Beauty_BuildLipMask(BeautyLibrary *library, BeautyFaceWork *record, BeautyLipPointSet *set,
                                     BeautyImage *mask);

// The rectangle that the lip features change: the lip landmarks' box grown by a fifth on every side,
// inside the photo (landmarks outside count at its edge), every value rounded down to even.
BeautyRect Beauty_LipBlendRect(std::int32_t width, std::int32_t height, const VTL_POINT *landmarks,
                               const BeautyLipPointSet *set);

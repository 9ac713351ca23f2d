#pragma once

#include <cstdint>

#include "faceengine/detector/detectorimage.h"

struct FaceDetector;

// Scans every scale pair of the list over the search rectangle: 0, the first scan error, or -2 when
// the progress callback stops the pass.
std::int32_t FaceDetector_ScanAllScales(FaceDetector *detector);

// Scans one scale pair (scan at A, refine at B) over the rectangle, skipping skip grid windows and
// scanning budget after them; 0 or an error of the face records.
std::int32_t FaceDetector_ScanScale(FaceDetector *detector, std::int32_t scaleA, std::int32_t scaleB,
                                    const DetectorRegion *rect, std::int32_t budget, std::int32_t skip);

// The summed score a candidate of the given window side needs.
std::int32_t FaceDetector_ScanThreshold(std::int32_t side, bool tracking);

// The summed score of a candidate in a picture whose larger side is largestSide (raised below 120).
std::int32_t FaceDetector_SmallImageBoost(std::int32_t sum, std::int32_t largestSide);

// The nearest allowed roll angle; ties go to the first of 0, 90, 180, -90, 45, -45, 135, -135, 30, ...
std::int32_t FaceDetector_NearestAllowedAngle(std::int32_t angle);

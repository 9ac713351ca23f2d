#pragma once

#include <cstdint>

#include "faceengine/detector/detectorimage.h"

struct FaceDetector;

// Adds a scan candidate as a face: 0 added, -5 rejected by verification, -4 a box outside the working
// image, -3 out of memory.
std::int32_t FaceDetector_AddFace(FaceDetector *detector, const DetectorRegion *box, std::int32_t score,
                                  std::int32_t value, std::int32_t flag, std::int32_t hits);

// Fills target by sampling the luma around the centre along axes turned by roll, step source pixels
// (Q10) per target pixel; samples outside the source take its nearest edge pixel.
void FaceDetector_ResampleRotated(std::int32_t sourceWidth, std::int32_t sourceHeight,
                                  const std::uint8_t *source, std::int32_t targetWidth,
                                  std::int32_t targetHeight, std::uint8_t *target, std::int32_t roll,
                                  std::int32_t left, std::int32_t top, std::int32_t centreX,
                                  std::int32_t centreY, std::int32_t step);

// Integrals of a small byte image over the rectangle, through the curve when one is given.
void FaceDetector_BuildSmallIntegrals(std::int32_t width, const std::uint8_t *pixels,
                                      std::int32_t integralWidth, std::uint32_t *sums, std::uint32_t *squares,
                                      std::int32_t precision, const std::uint8_t *curve,
                                      const DetectorRegion *rect, std::int32_t flag);

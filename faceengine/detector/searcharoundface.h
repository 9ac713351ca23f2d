#pragma once

#include <cstdint>

#include "faceengine/detector/detectorimage.h"

struct FaceDetector;

// Searches around a followed face's square box at its size and about a fifth larger and smaller, on
// square rings of growing radius around the box centre, with the given roll and pose: 1 when it added
// a face, else 0. A set flag lets the best window of the three sizes pass with two thirds of the
// summed score.
std::int32_t FaceDetector_SearchAroundFace(FaceDetector *detector, const DetectorRegion &box,
                                           std::int32_t roll, std::int32_t pose, std::int32_t minStep,
                                           std::int32_t flag);

// The summed score the best window of the three sizes needs: 350, or two thirds of it with the flag.
std::int32_t FaceDetector_AroundFaceThreshold(std::int32_t flag);

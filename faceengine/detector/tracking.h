#pragma once

#include <cstdint>

#include "faceengine/detector/detectorimage.h"

struct FaceDetector;

// One frame of a tracking detector after conversion: 0, -2 when the progress callback stopped it
// (the followed faces stay), -3 when memory ran out.
std::int32_t FaceDetector_TrackFrame(FaceDetector *detector);

// This frame's share of the full search over the cycle: 0, -2, -3 or a scan error.
std::int32_t FaceDetector_ScanScalesBudgeted(FaceDetector *detector, std::int32_t roll, std::int32_t pose);

// Searches around a followed face's square box at its size and about a fifth larger and smaller: 1
// when it added a face, else 0.
std::int32_t FaceDetector_SearchAroundFace(FaceDetector *detector, const DetectorRegion &box,
                                           std::int32_t roll, std::int32_t pose, std::int32_t minStep,
                                           std::int32_t flag);

// Whether some face is confirmed (reported to the caller).
bool FaceDetector_HasConfirmedFace(const FaceDetector *detector);

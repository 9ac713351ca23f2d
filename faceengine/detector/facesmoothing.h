#pragma once

#include <cstdint>

struct FaceDetector;

// Smooths every tracked face's reported box from its raw box of this frame and predicts its motion:
// 1 when a face moves by more than about a tenth of its size per frame without a stable history,
// else 0.
std::int32_t FaceDetector_SmoothTrackedFaces(FaceDetector *detector, std::int32_t imageWidth,
                                             std::int32_t imageHeight);

#pragma once

#include <cstdint>

struct FaceDetector;

// Fills the scale pairs (scan, refine) for the image size, largest faces first, the 22-pixel window's
// pairs before the 14-pixel window's; may store the largest face size as the current maximum.
void FaceDetector_BuildScaleList(FaceDetector *detector, std::int32_t width, std::int32_t height);

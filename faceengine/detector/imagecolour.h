#pragma once

#include <cstdint>

struct FaceDetector;
struct FaceDetectorSkinStats;

// Samples the working image every 16 pixels and sets skin guidance, skin thresholds, darkness class,
// contrast shift, the skin classifier's colour parameter and the pass's tolerance; false when a
// histogram cannot be allocated.
bool FaceDetector_MeasureImageColour(FaceDetector *detector);

// Skin mode 0, 1 or 2 with its threshold when skin guidance is allowed, else 0.
FaceDetectorSkinStats *FaceDetector_SetSkinMode(FaceDetector *detector, std::int32_t mode);

// The value below which count samples of a histogram lie, counted from bin first (see the skin stats).
std::int32_t FaceDetector_Percentile(const std::uint32_t *histogram, std::int32_t first, std::uint32_t count);

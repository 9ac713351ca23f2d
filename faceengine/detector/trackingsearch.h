#pragma once

#include <cstdint>

#include "faceengine/detector/detectorimage.h"

struct FaceDetector;
struct FaceNode;

// This frame's share of the full search over the cycle: 0, -2, -3 or a scan error.
std::int32_t FaceDetector_ScanScalesBudgeted(FaceDetector *detector, std::int32_t roll, std::int32_t pose);

// Where a frame's share of the full search starts (pair, windows of it to pass over) and how many
// windows it scans: the windows of all pairs are divided over the cycle as cycle length x 100 - unit
// hundredths of a frame, and the frame starts after the shares of the frames before it. A cycle of
// unit 100 leaves its last frame only what the others' shares did not cover.
struct FaceDetectorSlice {
  std::int32_t pair;
  std::int64_t skip;
  std::int64_t budget;
};
FaceDetectorSlice FaceDetector_FrameSlice(const std::int32_t *counts, std::int32_t pairs,
                                          std::int32_t cycleLength, std::int32_t unit, std::int32_t frame);

// One search around a followed face: roll, pose and the least step between positions.
struct FaceDetectorLocalSearch {
  std::int32_t roll;
  std::int32_t pose;
  std::int32_t minStep;
};

enum : int { FaceDetectorMaxLocalSearches = 12 };

// The searches around a followed face, in the order they are tried until one adds a face: its roll
// frontal, its detection roll, its pose and the paired pose, the two neighbouring angles, then the
// other poses. The count.
std::int32_t FaceDetector_LocalSearchOrder(const FaceDetector *detector, const FaceNode *face,
                                           FaceDetectorLocalSearch *out);

// The two angles on either side of roll among the sixteen allowed ones, nearest first: the ring that
// middle frames of a stable cycle search around the dominant face.
void FaceDetector_AlternativeAngles(std::int32_t roll, std::int16_t *out);

// The offset of the full search's grid for a scale pair whose margin is below the step: the step is cut
// into sub-positions of the coarse step over the margin, chosen by the phase (column by remainder,
// row by quotient).
void FaceDetector_GridPhaseOffset(std::int32_t step, std::int32_t margin, std::int32_t coarseStep,
                                  std::int32_t phase, std::int32_t *dx, std::int32_t *dy);

#pragma once

#include <cstdint>

struct FaceDetector;

enum : std::int32_t {
  WindowRejected = -1,
  WindowOutside = -101,
  WindowFlat = -103,
};

enum : std::int32_t {
  WindowMainModel = 0x1,
  WindowNewNormaliser = 0x2,
  WindowKeepPose = 0x10,
};

// The score of the face window at (x, y) of the current scale, base window, angle and pose; -1
// rejected, -101 outside the scan region or no model, -103 contrast out of range.
std::int32_t FaceDetector_EvaluateWindow(FaceDetector *detector, std::int32_t x, std::int32_t y,
                                         std::int32_t flags);

// The same for an eye window with the eye model and a strict walk.
std::int32_t FaceDetector_EvaluateEyeWindow(FaceDetector *detector, std::int32_t x, std::int32_t y);

// The orientation index of an angle in degrees.
std::int32_t FaceDetector_OrientationIndex(std::int32_t angle);

// The two shifts of the window contrast for a window side and the squared integral's shift.
void FaceDetector_VarianceShifts(std::int32_t side, std::int32_t squareShift, std::int32_t *first,
                                 std::int32_t *second);

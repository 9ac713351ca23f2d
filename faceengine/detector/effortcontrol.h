#pragma once

#include <cstddef>
#include <cstdint>

struct FaceDetector;

// The caller's timing record of one tracked frame.
struct FaceDetectorTiming {
  std::int32_t unused;
  // The time the caller measured for the previous frame, and its budget per frame, in its own unit.
  std::int32_t measuredTime;
  std::int32_t timeBudget;
  std::uint8_t unused2[12];
  // Must be null.
  const void *reserved;
};

static_assert(offsetof(FaceDetectorTiming, reserved) == 24 && sizeof(FaceDetectorTiming) == 32,
              "the timing record keeps the caller's layout");

enum : int { FaceDetectorEffortSamples = 9 };

// How much of the search a tracked frame does, adapted to the caller's time budget.
struct FaceDetectorEffort {
  std::uint32_t activeFramesPerScan;
  std::int32_t cycleShare;
  std::int32_t extraAngles;
  std::uint32_t searchFlags;
  std::uint32_t savedSearchFlags;
  std::int32_t timeBudget;
  std::int32_t measuredTime;
  // How many of the last measured times the mean covers.
  std::int32_t effortSamples;
  std::int32_t timingMissing;
  std::uint32_t activeSmoothing;
  std::int32_t times[FaceDetectorEffortSamples];
  std::int32_t timeCount;
  std::int32_t nextTime;
};

enum : std::uint32_t { FaceDetectorSearch_FinerStep = 0x2 };

// Takes a frame's timing record (null: none): -6 when its reserved pointer is set (nothing taken),
// else 0.
std::int32_t FaceDetector_TakeTiming(FaceDetector *detector, const FaceDetectorTiming *timing);

// Once per frame before the scan: spreads the scan over fewer frames, adds search angles and a finer
// step while the frames stay under 80 % of the budget, and takes them back in the opposite order once
// a frame reaches it; mayGrow lets the cycle grow back past one frame.
void FaceDetector_AdaptEffort(FaceDetector *detector, bool mayGrow);

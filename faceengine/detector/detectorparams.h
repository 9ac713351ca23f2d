#pragma once

#include <cstddef>
#include <cstdint>

// The caller's parameter block; a field is read only when size is greater than its offset.
struct FaceDetectorParams {
  std::uint32_t size;
  std::uint32_t options;
  std::int32_t minFaceSize;
  std::int32_t maxFaceSize;
  std::int32_t regionWidthPercent;
  std::int32_t regionHeightPercent;
  std::int32_t maxFaces;
  std::int32_t unused;
  // Roll angles in degrees ending with FaceDetector_AngleListEnd.
  const std::int16_t *angles;
  std::uint32_t framesPerScan;
  std::uint32_t smoothing;
  std::int32_t tolerance;
  std::int32_t faceListLimit;
  std::int32_t effort;
  std::int32_t refineMinWidth;
  std::int32_t refineMaxWidth;
  std::int32_t keepFrames;
  std::int32_t holdFrames;
  std::uint32_t minFramesPerScan;
};

static_assert(offsetof(FaceDetectorParams, angles) == 32 &&
                  offsetof(FaceDetectorParams, framesPerScan) == 40 &&
                  offsetof(FaceDetectorParams, minFramesPerScan) == 76 && sizeof(FaceDetectorParams) == 80,
              "the parameter block keeps the caller's layout");

constexpr std::int16_t FaceDetector_AngleListEnd = 8191;

enum : std::uint32_t {
  FaceDetectorOption_Tracking = 0x1,
  FaceDetectorOption_SkinGuidance = 0x2,
  // Tracking: cycles adapt to the faces followed and middle frames search angles around them.
  FaceDetectorOption_AngleReuse = 0x4,
  FaceDetectorOption_DoubleConfirmation = 0x8,
  FaceDetectorOption_AddRollHint = 0x20,
  FaceDetectorOption_SizeRange = 0x40,
  FaceDetectorOption_SizeHold = 0x80,
  FaceDetectorOption_CreateReturnsOne = 0x100,
  FaceDetectorOption_Unsupported = 0x200 | 0x400 | 0x1000 | 0x4000,
  FaceDetectorOption_EyeSearch = 0x800,
  // Tracking: the full search keeps its base roll at 0.
  FaceDetectorOption_FixedBase = 0x2000,
  FaceDetectorOption_NoHalfProfile = 0x8000,
  FaceDetectorOption_SecondPass = 0x10000,
  FaceDetectorOption_NoProfile = 0x20000,
  // Bits fixed once the detector has run a detection.
  FaceDetectorOption_Fixed = 0x28021,
};

#pragma once

#include <cstdint>

#include "faceengine/detector/detectorimage.h"

// Raw eye windows (x, y, side) in an upright face crop of width x height bytes; returns how many of at
// most capacity were written.
typedef std::int32_t (*FaceDetectorEyeSearch)(const std::uint8_t *crop, std::int32_t width,
                                              std::int32_t height, std::int32_t *hits, std::int32_t capacity);

// Installs the process's eye search; without one, the detector's eye model searches the eyes.
void FaceDetector_SetEyeSearch(FaceDetectorEyeSearch search);

// Face width of the crop that the installed eye search sees, and that the eye model sees.
enum : std::int32_t { FaceDetectorEyeCropWidth = 73, FaceDetectorEyeModelCropWidth = 68 };

void FaceDetector_RotatedCrop(std::int32_t sourceWidth, std::int32_t sourceHeight, const std::uint8_t *source,
                              std::int32_t cropWidth, std::int32_t cropHeight, std::uint8_t *crop,
                              std::int32_t angle, std::int32_t originX, std::int32_t originY,
                              std::int32_t centreX, std::int32_t centreY, std::int32_t step);

// Degrees 0..90 of a Q16 sine.
std::int32_t FaceDetector_ArcSinDegrees(std::int32_t sineQ16);

// The roll from eye A to eye B when it lies within 20 degrees of the default and the eyes are farther apart
// than a quarter of the face; otherwise the default angle and distance 0.
void FaceDetector_AngleFromEyes(const DetectorRegion *eyeA, const DetectorRegion *eyeB,
                                std::int32_t faceWidth, std::int32_t defaultAngle, std::int32_t *angle,
                                std::int32_t *distance);

struct FaceNode;

// Tracking: puts the face's eye boxes and roll into its histories (rings of five boxes each in
// buffers 2 and 3, of ten angles in buffer 1) and smooths them over the last frames: a box near its
// recent mean takes the mean, one that moved a quarter of the way, and the roll takes the mean of the
// recent ones. Boxes that would meet, or leave the face's reported box, keep their own values.
void FaceDetector_SmoothEyeHistories(FaceNode *node);

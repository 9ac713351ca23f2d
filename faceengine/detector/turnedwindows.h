#pragma once

#include <cstdint>

#include "faceengine/detector/cascademodel.h"

struct DetectorPlane;
struct FaceAllocator;
struct FaceDetector;

// The working picture turned so that faces of one roll stand upright (and those a quarter turn from
// it lie on a side or upside down), through the scan's lighting curve, as its integral: tilted
// windows are walked with the upright tables on it. Built the first time a window of those rolls
// asks, kept until the scan's integrals change.
struct TurnedPicture {
  std::int32_t angle;
  std::int32_t width, height;
  // Centres of the picture and of the turned canvas, Q8.
  std::int32_t pictureCentreX, pictureCentreY, canvasCentreX, canvasCentreY;
  std::int32_t cosine, sine;
  std::uint32_t *integral;
};

enum : int { TurnedPictureSlots = 4, TurnedWindowMinSide = 31 };

struct TurnedPictures {
  TurnedPicture pictures[TurnedPictureSlots];
  std::int32_t count;
  // What the pictures were built from: the working image's luma and the curve.
  const std::uint8_t *source;
  std::int32_t lightingMode;
};

// The picture's luma through the curve (or none) turned by the angle about its centre onto a canvas
// that holds all of it, as the integral of the canvas, in out; false when memory runs out. Unless
// whole, what lies further outside the picture than any turned window of it reaches stays 0.
bool FaceDetector_BuildTurnedPicture(FaceAllocator *allocator, const DetectorPlane &picture,
                                     const std::uint8_t *curve, std::int32_t angle, bool whole,
                                     TurnedPicture *out);
void FaceDetector_FreeTurnedPicture(FaceAllocator *allocator, TurnedPicture *picture);

// The top-left canvas pixel of the window of side `side` whose top-left pixel in the picture is
// (x, y), turned about its centre; false when the turned window leaves the canvas.
bool FaceDetector_PlaceTurnedWindow(const TurnedPicture &picture, std::int32_t x, std::int32_t y,
                                    std::int32_t side, std::int32_t *left, std::int32_t *top);

// Whether a slot's model is one of the turned kinds (tilt 30 and tilt 45), whose windows are turned
// upright before the walk.
inline bool FaceDetector_IsTurnedKind(const CascadeModel *model) {
  return model && (model->modelNumber == 5 || model->modelNumber == 6);
}

// The roll split into a base roll in (-45, 45] and the quarter turns 0..3 that take it to the roll.
void FaceDetector_SplitTurnedAngle(std::int32_t angle, std::int32_t *base, std::int32_t *quarters);

// The window of side `side` whose top-left pixel is (x, y) in the working picture, turned upright by
// the detector's scan angle and walked with the model's tables on the turned picture with the upright
// window's contrast (the detector's last normaliser): the walk's score, or -1 when rejected, also
// when the turned window leaves the canvas or memory for the turned picture runs out.
std::int32_t FaceDetector_EvaluateTurnedWindow(FaceDetector *d, std::int32_t x, std::int32_t y,
                                               std::int32_t side, const CascadeModel *model);

// Frees the turned pictures; the next turned window builds them again.
void FaceDetector_ReleaseTurnedPictures(TurnedPictures **pictures, FaceAllocator *allocator);

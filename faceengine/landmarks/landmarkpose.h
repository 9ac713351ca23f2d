#pragma once

#include <cstdint>

#include "faceengine/kit/facestatus.h"
#include "faceengine/landmarks/landmarklocator.h"

// Angles of the locator are in 1/128 degree, 46080 to the turn, counter-clockwise from +x in image
// coordinates (y down). Points are Q10 image pixels unless said otherwise.

constexpr std::int32_t LandmarkAngleTurn = 46080;
constexpr std::int32_t LandmarkCosineEntries = 362;

// cos(k / 4 degree) in Q16 for k = 0..360, and the entry for 90.25 degrees that closes the table.
extern const std::int32_t LandmarkCosineTable[LandmarkCosineEntries];

// The work record of one face.
struct LandmarkTrackState {
  std::int32_t angle;
  std::int32_t scaleX, scaleY;
  std::int32_t centreX, centreY;
  // In mean-shape units.
  std::int32_t base[2 * LandmarkPointCount];
  // The face's fit, Q10 image pixels.
  std::int32_t points[2 * LandmarkPointCount];
  std::int32_t shapeParams[6];
  std::int32_t attribute2, attribute3;
  std::int32_t residual;
  std::int32_t coefficients[24];
  // Three earlier fits, newest first, each 62 x then 62 y.
  std::int32_t history[3][2 * LandmarkPointCount];
};

// The square face crop a fit is made on: a level image of side N mapped into the image by
// rotation and scale (a, b, Q10) about its centre, a shift (tx, ty, Q10) and an axis-aligned crop
// (origin Q10 image pixels, scale Q10 image pixels per level pixel).
struct LandmarkLevelTransform {
  std::int32_t a, b;
  std::int32_t tx, ty;
  std::int32_t cropX, cropY;
  std::int32_t cropScale;
};

// Brings an angle into 0..46079.
std::int32_t LandmarkLocator_ReduceAngle(std::int32_t angle);
// Q16 cosine and sine of an angle in 1/128 degree.
std::int32_t LandmarkLocator_Cos(std::int32_t angle);
std::int32_t LandmarkLocator_Sin(std::int32_t angle);
// The direction of (dx, dy) in 1/128 degree; 0 for (0, 0).
std::int32_t LandmarkLocator_Atan2(std::int32_t dy, std::int32_t dx);

// Places the level-1 mean shape on the face from its eyes, or from its rectangle when any eye
// coordinate is 0: 0, 102 (rectangle, eyes 21 pixels apart or less, or a degenerate shape that
// cannot be placed: then both scales stay 0), -3 (no work record).
FaceEngineStatus LandmarkLocator_InitPose(LandmarkResult *result, const LandmarkModelLevel1 *level1,
                                          std::int32_t referenceSize, std::int32_t mode);
// The base shape turned, scaled and moved into the current points.
void LandmarkLocator_PlaceMeanShape(LandmarkTrackState *work);
// Level-image points (Q10, used as scratch) into image points (Q10).
void LandmarkLocator_MapPointsToImage(std::int32_t rollAngle, std::int32_t *points, std::int32_t *out,
                                      const LandmarkLevelTransform *transform, std::int32_t n);

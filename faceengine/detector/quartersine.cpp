/*
 * Extends a sine table of 0 to 90 degrees to other whole degrees: cosine 120 becomes sine 210,
 * read as minus entry 30.
 */
#include "faceengine/detector/lightingcurves.h"

// The other three quarters by symmetry.
std::int32_t FaceDetector_SineQ16(std::int32_t degrees) {
  std::int32_t a = degrees % 360;
  // The remainder keeps its sign, so -90 becomes 270.
  if (a < 0)
    a += 360;
  if (a <= 90)
    return FaceDetector_QuarterSine[a];
  if (a <= 180)
    return FaceDetector_QuarterSine[180 - a];
  if (a <= 270)
    return -FaceDetector_QuarterSine[a - 180];
  return -FaceDetector_QuarterSine[360 - a];
}

std::int32_t FaceDetector_CosineQ16(std::int32_t degrees) {
  return FaceDetector_SineQ16(degrees + 90);
}

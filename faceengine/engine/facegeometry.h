#pragma once

#include <cstdint>

#include "faceengine/engine/beautylibrary.h"
#include "faceengine/kit/beautyrect.h"
#include "faceengine/kit/fixedpoint.h"
#include "faceengine/kit/rectgeometry.h"

// Carrying faces, boxes and points between the sizes of one photo. Factors are Q10 (1024 = 1.0);
// every scaled value is rounded to the nearest integer, halves away from zero.

// Size, id, roll, reserved, landmark pointer and count and the class value are copied; the rectangle and
// the three boxes are scaled.
void Beauty_ScaleFace(const BeautyFace *source, BeautyFace *target, std::int32_t fx, std::int32_t fy);
// The part of a rectangle inside a width x height image (empty when none of it is).
void Beauty_ClipRectToImage(BeautyRect *rect, std::int32_t width, std::int32_t height);

struct BeautyControlPoints {
  std::int32_t extentX, extentY;
  std::int32_t refWidth, refHeight;
  std::int32_t refX, refY;
  std::int32_t points[8];
  std::int32_t value1, value2;
};

// The caller sets the target's reference box; the points keep their place relative to it.
void Beauty_MapPointsBetweenRects(const BeautyControlPoints *source, BeautyControlPoints *target);

// Squares centred on the eyes whose side is half the eye distance, kept inside the image.
void Beauty_EyeBoxesFromPoints(VTL_POINT eye1, VTL_POINT eye2, std::int32_t width, std::int32_t height,
                               BeautyRect *box1, BeautyRect *box2);

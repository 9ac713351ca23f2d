#pragma once

#include <cstdint>

#include "faceengine/module/beautymodule.h"

// The mouth's line from corner 32 to corner 38, its unit vector and the unit normal towards the upper
// lip (away from the lower contour), both in Q8.
struct BeautyMouthAxis {
  std::int32_t mouth = 0; // corner to corner, pixels
  std::int64_t ux = 0, uy = 0;
  std::int64_t nx = 0, ny = 0;
};

// False when the mouth is under 20 pixels wide or its upper and lower contours cannot be told apart.
bool Beauty_MouthAxisOf(const VTL_POINT *landmarks, BeautyMouthAxis *axis);

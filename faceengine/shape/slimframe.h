#pragma once

#include <cstdint>

#include "faceengine/analysis/beautyfaceanalysis.h"
#include "faceengine/module/beautymodule.h"

// A face's slimming frame (the head box turned with the face and the contour offsets, kept by the face
// analysis) carried onto the face as it lies in the bound image.

struct BeautySlimFace {
  // The work record's face scaled to the bound image, and its rectangle's centre.
  BeautyFace scaled;
  BeautyPoint centre;
  // The head box's corners (top left, top right, bottom right, bottom left) in bound-image pixels.
  BeautyPoint corners[4];
  // The contour offsets from the eye midpoint, scaled like the corners.
  std::int32_t sideLeft;
  std::int32_t sideRight;
};

// The frame of the face id when the analysis marked it valid (exactly 1), else null.
const BeautyFaceShape *Beauty_SlimFrameOf(const BeautyLibrary *library, std::int32_t faceId);

// The record's face and frame in bound-image pixels; false when the record is not valid or its frame
// is missing, not valid or has no reference size.
bool Beauty_MapSlimFrame(const BeautyLibrary *library, const BeautyFaceWork &record, BeautySlimFace *face);

#pragma once

#include <cstdint>

#include "faceengine/engine/beautylibrary.h"

// One admitted face of a Process call, at the work size; the records after the admitted ones stay zero.
struct BeautyFaceWork {
  // The face as admitted; its landmark pointer refers to landmarks.
  BeautyFace face;
  // The face's landmarks unchanged (image coordinates); later steps write further points from entry 100.
  VTL_POINT *landmarks;
  std::int32_t landmarkCount;
  BeautyRect admittedRect;
  std::int32_t shineState;
  std::int32_t cheekMaskBuilt;
  std::int32_t prepared;
  std::int32_t active;
  BeautyRect smallRect;
  // Released with the record.
  BeautyImage workImages[2];
  // Per-face regions the preparation fills and the features read.
  BeautyRect mouthRegion;
  BeautyRect eyeRegions[2];
  BeautyImage cheekMask;
};

// Frees the landmark blocks and images of count records, then the array.
void Beauty_FreeFaceWork(FaceAllocator *allocator, BeautyFaceWork *work, std::int32_t count);

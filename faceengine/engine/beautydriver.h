#pragma once

#include <cstdint>

#include "faceengine/engine/beautyfacework.h"
#include "faceengine/engine/beautylibrary.h"
#include "faceengine/engine/beautymodules.h"

// The per-face driver of Process: admits the faces at the work size into work records, has them analysed
// and prepared once, and runs the seventeen features in their fixed order, each leaving its code in the
// library's current result.

// 0 after the feature sequence; 97 when no face was admitted; -3 when the records cannot be allocated.
// A face whose box passes the work image's edge is clamped to it; only a face with no area left is
// skipped.
FaceEngineStatus Beauty_ProcessFaces(BeautyLibrary *library, const BeautyFace *faces, std::int32_t count);

// The feature sequence over the admitted records.
void Beauty_RunFeatureSequence(BeautyLibrary *library, const BeautyFace *faces, std::int32_t count);

// Rule E: active, prepared, both eye boxes non-empty and landmarks present.
bool Beauty_FaceEligible(const BeautyFaceWork &record);

// Per-face status combination: 97 while no face was usable, 0 once a face succeeded and none failed;
// once a face fails, its status is kept, whatever later faces give.
struct BeautyFaceCodes {
  explicit BeautyFaceCodes(std::int32_t initial) : code(initial) {}
  void add(std::int32_t status);
  std::int32_t code;
  bool failed = false;
};

// The identity for a target above 255, else the blend table of half the weight; 0.
std::int32_t Beauty_BuildHalfBlendTable(std::int32_t weight, std::uint8_t *table, std::int32_t target);
// Stretches n bytes to 0..255 between their smallest and largest value; a constant buffer stays.
void Beauty_StretchContrast(std::uint8_t *bytes, std::int32_t n);
// 0 when the eye-enlargement disc of the level around the eye's iris circle fits inside the image,
// -1 otherwise.
std::int32_t Beauty_EyeDiscFits(std::int32_t x, std::int32_t y, std::int32_t radius, std::int32_t width,
                                std::int32_t height, std::int32_t level);

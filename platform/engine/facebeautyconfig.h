#pragma once

#include <cstdint>

#include "faceengine/engine/faceengine.h"

struct EngineParamRecord;

// A layer's face wishes as the face engine takes them: one FaceBeautyConfig of 34 slots. Levels 0..100
// become 0..255; a feature that is switched off gives 0.

// The configuration for a photo without faces: levels of the skin, eye and face-shape features, the
// catch-light pattern and the smoothing, toning and lip-sharpening settings; make-up stays off.
FaceBeautyConfig defaultFaceBeautyConfig(const EngineParamRecord &record);

// Fills all 34 slots from the record. With relative set, the skin, eye-enhancement, teeth, toning,
// eye-enlargement, shine, slimming, dark-circle and blemish levels are taken relative to the values
// already in the slots (the engine's recommendation): 50 keeps about the recommendation, 0 switches the
// feature off.
void fillFaceBeautyConfig(const EngineParamRecord &record, bool relative, FaceBeautyConfig &config);

// A configuration split by what each feature reads: skin keeps the levels of the features that measure
// the skin of the whole photo (smoothing, toning, shine, blemishes, blush), shape those of the warps (eye
// enlargement, slimming), regional those of the features that read and change only their own region (eye
// enhancement, catch light, make-up, eye circles, teeth, lips). Every other slot is copied into all three;
// each feature runs in exactly one of them.
struct FaceFeatureParts {
  FaceBeautyConfig skin, regional, shape;
};
FaceFeatureParts splitFaceFeatures(const FaceBeautyConfig &config);
// Whether any feature level of the configuration is non-zero.
bool hasFeatureLevel(const FaceBeautyConfig &config);

// The level slot of a source level 0..100: floor(L x 255 / 100).
std::uint32_t faceLevelSlot(int level);
// A converted level v relative to a recommendation r.
std::uint32_t relativeFaceLevel(std::uint32_t recommended, std::uint32_t value);

#pragma once

#include <cstddef>
#include <cstdint>

#include "faceengine/kit/beautyimage.h"
#include "faceengine/kit/faceallocator.h"
#include "faceengine/kit/facestatus.h"
#include "faceengine/module/beautymodule.h"

// The face engine: the one object through which the application reaches the face kit. Plain
// functions over plain records; every buffer comes from the engine's allocator.

// The face record passed between the face engine, the platform and the Qt side; copied as a whole and
// written byte for byte into serialised face lists, so its layout is fixed.
struct VTL_FACE {
  // Unique within a list; positive for faces made by the engine.
  std::int32_t id = 0;
  // Face rectangle.
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  // In-plane rotation in degrees, -179..180.
  std::int32_t roll = 0;
  // The detector's pose of the face, carried to the landmark locator; 0 for faces placed by hand.
  std::int32_t pose = 0;
  // The left eye of the upright face, then the right one.
  VTL_POINT eye1;
  VTL_POINT eye2;
  // (0, 0) when not given.
  VTL_POINT mouth;
  std::int32_t reserved = 0;
  // The editable part of the landmarks: 250 points of which only runs 12..23, 32..43 and 62..67 are set.
  VTL_POINT *keyPoints = nullptr;
  // 250 once the blocks are allocated by an analysis; 0 without blocks.
  std::int32_t landmarkCount = 0;
  // The feature bits the library's face analysis found applicable.
  std::uint32_t applicableFeatures = 0;
  // 251 points: the landmarks, then {0, class value} at index landmarkCount.
  VTL_POINT *landmarks = nullptr;
};

static_assert(sizeof(VTL_FACE) == 80 && offsetof(VTL_FACE, roll) == 20 && offsetof(VTL_FACE, pose) == 24 &&
                  offsetof(VTL_FACE, eye1) == 28 && offsetof(VTL_FACE, eye2) == 36 &&
                  offsetof(VTL_FACE, mouth) == 44 && offsetof(VTL_FACE, reserved) == 52 &&
                  offsetof(VTL_FACE, keyPoints) == 56 && offsetof(VTL_FACE, landmarkCount) == 64 &&
                  offsetof(VTL_FACE, applicableFeatures) == 68 && offsetof(VTL_FACE, landmarks) == 72,
              "the face record keeps the layout of serialised face lists");

// One face's beautification wishes; levels 0..255 (0 = off), colours as R, G, B bytes.
struct FaceBeautyConfig {
  std::int32_t smoothLevel;
  std::int32_t smoothMode;
  std::int32_t smoothType;
  std::int32_t eyeEnhanceLevel;
  std::int32_t teethLevel;
  std::int32_t toningLevel;
  std::int32_t toningMode;
  std::int32_t toningType;
  std::uint8_t toningColour[4];
  std::int32_t eyeEnlargeLevel;
  std::int32_t deflashLevel;
  std::int32_t slimLevel;
  std::int32_t catchlightLevel;
  std::int32_t catchlightType;
  std::int32_t blushLevel;
  std::uint8_t blushColour[4];
  std::int32_t mascaraLevel;
  std::int32_t mascaraStyle1;
  std::int32_t mascaraStyle2;
  std::int32_t eyeshadowLevel;
  std::int32_t eyeshadowType;
  // Three colours, three bytes each, then three bytes unused.
  std::uint8_t eyeshadowColours[12];
  std::int32_t lipstickLevel;
  std::uint8_t lipstickColour[4];
  std::int32_t eyelinerLevel;
  std::int32_t eyelinerType;
  std::int32_t liplinerLevel;
  std::uint8_t liplinerColour[4];
  std::int32_t lipSharpenLevel;
  std::int32_t lipSharpenType;
  std::int32_t eyeCirclesLevel;
  std::int32_t blemishLevel;
};

static_assert(sizeof(FaceBeautyConfig) == 136 && offsetof(FaceBeautyConfig, toningColour) == 32 &&
                  offsetof(FaceBeautyConfig, blushColour) == 60 &&
                  offsetof(FaceBeautyConfig, eyeshadowColours) == 84 &&
                  offsetof(FaceBeautyConfig, lipstickLevel) == 96 &&
                  offsetof(FaceBeautyConfig, liplinerColour) == 116 &&
                  offsetof(FaceBeautyConfig, blemishLevel) == 132,
              "the configuration record keeps its 32-bit slots");

struct BeautyLibrary;
struct FaceEngine;

// The engine's operations, in slot order; the first argument is always the engine.
struct FaceEngineOperations {
  void (*destroy)(FaceEngine *engine);
  void (*releaseFaces)(FaceEngine *engine, VTL_FACE *faces, std::int32_t count);
  FaceEngineStatus (*detectFaces)(FaceEngine *engine, const BeautyImage *image, VTL_FACE **faces,
                                  std::int32_t *count);
  FaceEngineStatus (*retouchSkinWholeImage)(FaceEngine *engine, BeautyImage *image, const VTL_FACE *faces,
                                            std::int32_t count, const std::int32_t *parameters);
  FaceEngineStatus (*analyseFaces)(FaceEngine *engine, const BeautyImage *image, VTL_FACE *faces,
                                   std::int32_t count);
  FaceEngineStatus (*getRecommendedConfigurations)(FaceEngine *engine, const BeautyImage *image,
                                                   VTL_FACE *faces, std::int32_t count,
                                                   FaceBeautyConfig *configurations);
  FaceEngineStatus (*beautify)(FaceEngine *engine, BeautyImage *image, VTL_FACE *faces, std::int32_t count,
                               const FaceBeautyConfig *configuration);
  FaceEngineStatus (*setDetectionAngle)(FaceEngine *engine, std::int32_t angle);
  FaceEngineStatus (*analyseSkinLevels)(FaceEngine *engine, const BeautyImage *image, const VTL_FACE *faces,
                                        std::int32_t count, std::int32_t *first, std::int32_t *second);
  FaceEngineStatus (*applyColourEffect)(FaceEngine *engine, BeautyImage *image, std::uint32_t effect);
  std::int32_t (*getFaceClassification)(FaceEngine *engine, const VTL_FACE *face);
  FaceEngineStatus (*serializeFaces)(FaceEngine *engine, std::int32_t referenceSize, const VTL_FACE *faces,
                                     std::int32_t count, std::uint8_t *buffer, std::int32_t *length);
  FaceEngineStatus (*deserializeFaces)(FaceEngine *engine, const std::uint8_t *buffer, std::int32_t length,
                                       std::int32_t referenceSize, VTL_FACE **faces, std::int32_t *count);
  FaceEngineStatus (*updateFace)(FaceEngine *engine, const VTL_FACE *face, VTL_FACE *faces,
                                 std::int32_t count);
  FaceEngineStatus (*importFaces)(FaceEngine *engine, const VTL_FACE *newFaces, std::int32_t count,
                                  VTL_FACE **faces, std::int32_t *faceCount);
};

// The 200-byte library configuration of Beauty_SetConfiguration (beautyconfig.h).
struct BeautyConfig {
  std::uint8_t bytes[200];
};

// Usage bits: each operation ORs in its own when called.
enum : std::uint32_t {
  FaceEngineUsage_ReleaseFaces = 0x1,
  FaceEngineUsage_DetectFaces = 0x2,
  FaceEngineUsage_RetouchSkin = 0x4,
  FaceEngineUsage_AnalyseFaces = 0x8,
  FaceEngineUsage_Recommendations = 0x10,
  FaceEngineUsage_Beautify = 0x20,
  FaceEngineUsage_DetectionAngle = 0x40,
  FaceEngineUsage_SkinLevels = 0x80,
  FaceEngineUsage_ColourEffect = 0x100,
};

struct FaceEngine {
  const FaceEngineOperations *operations;
  FaceAllocator *allocator;
  BeautyLibrary *library;
  BeautyConfig defaultConfiguration;
  // Handed to the detector with every image.
  std::int32_t detectionAngle;
  std::uint32_t usageBits;
  // The engine releases the built-in allocator when it is destroyed.
  std::int32_t ownsAllocator;
};

// An engine on the built-in allocator: 0, -4 for a null output, -3 when memory runs out. The output is
// null on every failure and nothing stays allocated.
FaceEngineStatus FaceEngine_Create(FaceEngine **engine);
// The same on the caller's allocator (null: the built-in one, which the engine then owns).
FaceEngineStatus FaceEngine_CreateWithAllocator(FaceAllocator *allocator, FaceEngine **engine);
const char *FaceEngine_GetVersion();

// The operations of the table; lists passed in must come from the engine's allocator when the
// operation frees or replaces them.
void FaceEngine_Destroy(FaceEngine *engine);
void FaceEngine_ReleaseFaces(FaceEngine *engine, VTL_FACE *faces, std::int32_t count);
FaceEngineStatus FaceEngine_DetectFaces(FaceEngine *engine, const BeautyImage *image, VTL_FACE **faces,
                                        std::int32_t *count);

// A photo that the face search reads in parts, rather than as one 4:2:0 picture as large as the photo:
// its size; its working copy, the 4:2:0 picture of the photo scaled to 320 pixels on its longer side as
// Beauty_ImageScaleToMaxSide scales it; and, for the faces too small for that copy, its 4:2:0 chroma and
// its luma, read as the small-face pass reaches them. readChroma writes chroma row y (of
// (height + 1) / 2) into cb and cr, (width + 1) / 2 samples each; readLuma writes the luma of a region
// (x, y, width, height) into rows of width bytes. When the working copy shows faces, whose analysis needs
// the photo's whole 4:2:0 picture anyway, the search asks wholePicture (when given) for it and looks for
// the small faces on it; a null answer leaves it with the parts.
struct FaceSearchParts {
  std::uint32_t width, height;
  const BeautyImage *working;
  void (*readChroma)(void *context, std::int32_t y, std::uint8_t *cb, std::uint8_t *cr);
  void (*readLuma)(void *context, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                   std::uint8_t *out);
  const BeautyImage *(*wholePicture)(void *context);
  void *context;
};

// FaceEngine_DetectFaces on the parts of a photo: the same faces as on its whole 4:2:0 picture.
FaceEngineStatus FaceEngine_DetectFacesInParts(FaceEngine *engine, const FaceSearchParts *parts,
                                               VTL_FACE **faces, std::int32_t *count);
FaceEngineStatus FaceEngine_RetouchSkinWholeImage(FaceEngine *engine, BeautyImage *image,
                                                  const VTL_FACE *faces, std::int32_t count,
                                                  const std::int32_t *parameters);
FaceEngineStatus FaceEngine_AnalyseFaces(FaceEngine *engine, const BeautyImage *image, VTL_FACE *faces,
                                         std::int32_t count);
FaceEngineStatus GetRecommendedConfigurations(FaceEngine *engine, const BeautyImage *image, VTL_FACE *faces,
                                              std::int32_t count, FaceBeautyConfig *configurations);
FaceEngineStatus FaceEngine_Beautify(FaceEngine *engine, BeautyImage *image, VTL_FACE *faces,
                                     std::int32_t count, const FaceBeautyConfig *configuration);
// The features whose code in the last Beautify says the picture may have changed (done, stopped or an
// error other than "unsupported"); 0 when it stayed as it was.
std::uint32_t FaceEngine_LastChangedFeatures(const FaceEngine *engine);
FaceEngineStatus FaceEngine_SetDetectionAngle(FaceEngine *engine, std::int32_t angle);
FaceEngineStatus FaceEngine_AnalyseSkinLevels(FaceEngine *engine, const BeautyImage *image,
                                              const VTL_FACE *faces, std::int32_t count, std::int32_t *first,
                                              std::int32_t *second);
FaceEngineStatus FaceEngine_ApplyColourEffect(FaceEngine *engine, BeautyImage *image, std::uint32_t effect);
std::int32_t FaceEngine_GetFaceClassification(FaceEngine *engine, const VTL_FACE *face);
// A copy of what the library's face analysis keeps of the face with this id: 0, -4 for null arguments,
// 97 when the library holds nothing of the face. The copy's mouth arrays stay the library's, valid until
// the engine analyses again or is destroyed.
FaceEngineStatus FaceEngine_GetFaceAnalysis(const FaceEngine *engine, std::int32_t faceId,
                                            BeautyFaceCacheRecord *entry);
FaceEngineStatus FaceEngine_SerializeFaces(FaceEngine *engine, std::int32_t referenceSize,
                                           const VTL_FACE *faces, std::int32_t count, std::uint8_t *buffer,
                                           std::int32_t *length);
FaceEngineStatus FaceEngine_DeserializeFaces(FaceEngine *engine, const std::uint8_t *buffer,
                                             std::int32_t length, std::int32_t referenceSize,
                                             VTL_FACE **faces, std::int32_t *count);
FaceEngineStatus FaceEngine_UpdateFace(FaceEngine *engine, const VTL_FACE *face, VTL_FACE *faces,
                                       std::int32_t count);
FaceEngineStatus FaceEngine_ImportFaces(FaceEngine *engine, const VTL_FACE *newFaces, std::int32_t count,
                                        VTL_FACE **faces, std::int32_t *faceCount);

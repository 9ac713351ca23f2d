#pragma once

#include <cstddef>
#include <cstdint>

#include "faceengine/engine/faceengine.h"
#include "faceengine/kit/beautyimage.h"
#include "faceengine/kit/beautyrect.h"
#include "faceengine/kit/fixedpoint.h"
#include "faceengine/kit/regionimage.h"
#include "faceengine/module/beautymodule.h"

// The library's operations, in slot order; the first argument is always the library.
struct BeautyLibraryOperations {
  void (*destroy)(BeautyLibrary *library);
  FaceEngineStatus (*process)(BeautyLibrary *library, std::int32_t keep, BeautyImage *workImage,
                              BeautyImage *image, const BeautyFace *faces, std::int32_t count,
                              BeautyResult **result, BeautyProgress progress, void *context);
  FaceEngineStatus (*analyseFaces)(BeautyLibrary *library, const BeautyImage *image, const BeautyFace *faces,
                                   std::int32_t count, void *reserved);
  FaceEngineStatus (*setConfiguration)(BeautyLibrary *library, const BeautyConfig *configuration);
  FaceEngineStatus (*queryFaceValue)(BeautyLibrary *library, std::int32_t faceId, std::uint32_t *value);
  FaceEngineStatus (*getRecommendedConfigurations)(BeautyLibrary *library, const BeautyImage *image,
                                                   const BeautyFace *faces, std::int32_t count,
                                                   BeautyConfig *configurations);
  FaceEngineStatus (*retouchSkinWholeImage)(BeautyLibrary *library, BeautyImage *image,
                                            const BeautyFace *faces, std::int32_t count,
                                            const std::int32_t *block);
  FaceEngineStatus (*analyseSkinLevels)(BeautyLibrary *library, const BeautyImage *image,
                                        const BeautyFace *faces, std::int32_t count, std::uint8_t *first,
                                        std::uint8_t *second);
  FaceEngineStatus (*applyColourEffect)(BeautyLibrary *library, BeautyImage *image, std::uint32_t effect);
};

// Library usage bits.
enum : std::uint32_t {
  BeautyUsage_SkinPass = 0x4,
  BeautyUsage_FaceAnalysis = 0x8,
  BeautyUsage_Recommendations = 0x10,
  BeautyUsage_Process = 0x20,
  BeautyUsage_SkinLevels = 0x80,
  BeautyUsage_SetConfiguration = 0x100,
  BeautyUsage_QueryFaceValue = 0x200,
  BeautyUsage_ColourEffect = 0x400,
};

enum : std::int32_t { BeautyInitialSkinTexture = 15 };

extern const BeautyLibraryOperations Beauty_LibraryOperations;

void Beauty_Destroy(BeautyLibrary *library);
void Beauty_ReleaseWorkState(BeautyLibrary *library);
// Frees every record's arrays, then the array.
void Beauty_FreeFaceCacheEntry(FaceAllocator *allocator, BeautyFaceCacheRecord *cache, std::int32_t count);
FaceEngineStatus Beauty_SetConfiguration(BeautyLibrary *library, const BeautyConfig *configuration);
// The applicable features of a cached face; 0 on every failure (the caller keeps what it gets).
FaceEngineStatus Beauty_QueryFaceValue(BeautyLibrary *library, std::int32_t faceId, std::uint32_t *value);
FaceEngineStatus Beauty_GetRecommendedConfigurations(BeautyLibrary *library, const BeautyImage *image,
                                                     const BeautyFace *faces, std::int32_t count,
                                                     BeautyConfig *configurations);

// Retouches the photo in place for the faces under the stored configuration (beautyprocess.cpp).
FaceEngineStatus Beauty_Process(BeautyLibrary *library, std::int32_t keep, BeautyImage *workImage,
                                BeautyImage *image, const BeautyFace *faces, std::int32_t count,
                                BeautyResult **result, BeautyProgress progress, void *context);

// One code per feature, code i for feature bit 1 << i.
struct BeautyResultOperations;
struct BeautyResult {
  const BeautyResultOperations *operations;
  FaceAllocator *allocator;
  std::int32_t codes[17];
};

struct BeautyResultOperations {
  void (*destroy)(BeautyResult *result);
  std::int32_t (*getFeatureCode)(BeautyResult *result, std::uint32_t mask);
  std::uint32_t (*featuresWithCode)(BeautyResult *result, std::int32_t code);
};

// A result with every code 96 (not run); null when memory runs out.
BeautyResult *Beauty_ResultCreate(FaceAllocator *allocator);
void Beauty_ResultDestroy(BeautyResult *result);
// The code of the highest feature bit of the mask; -4 above 0x10000 and for mask 0.
std::int32_t Beauty_ResultGetFeatureCode(BeautyResult *result, std::uint32_t mask);
// -100 matches every negative code, 100 every code of 1 or more.
std::uint32_t Beauty_ResultFeaturesWithCode(BeautyResult *result, std::int32_t code);

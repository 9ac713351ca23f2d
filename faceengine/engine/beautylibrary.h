#pragma once

#include <cstddef>
#include <cstdint>

#include "faceengine/engine/faceengine.h"
#include "faceengine/kit/beautyimage.h"
#include "faceengine/kit/beautyrect.h"
#include "faceengine/kit/fixedpoint.h"
#include "faceengine/kit/regionimage.h"

// The library's face record, built afresh from a VTL_FACE for every library call.
struct BeautyFace {
  std::int32_t size;
  std::int32_t id;
  BeautyRect rect;
  std::int32_t roll;
  std::int32_t reserved;
  BeautyRect eyeBox1;
  BeautyRect eyeBox2;
  BeautyRect thirdBox;
  // Shared with the VTL_FACE, not copied.
  VTL_POINT *landmarks;
  std::int32_t landmarkCount;
  // {0, class value}: entry [landmarkCount] of the landmark array.
  std::int32_t classEntry[2];
  std::int32_t reserved2;
};

static_assert(sizeof(BeautyFace) == 104 && offsetof(BeautyFace, eyeBox1) == 32 &&
                  offsetof(BeautyFace, landmarks) == 80 && offsetof(BeautyFace, classEntry) == 92,
              "the library's face record keeps its layout");

// One face's findings of the face analysis, keyed by face id; the bytes not named belong to the analysis.
struct BeautyFaceCacheRecord {
  std::int32_t faceId;
  std::int32_t unused0;
  std::int32_t *arrays[3];
  std::int32_t unusedPair[2];
  std::int32_t arrayCount;
  std::int32_t unused1;
  std::int32_t hasArrays;
  std::uint8_t analysis1[148 - 52];
  std::int32_t faceSize;
  std::uint8_t analysis2[404 - 152];
  std::uint32_t applicableFeatures;
};

static_assert(sizeof(BeautyFaceCacheRecord) == 408 && offsetof(BeautyFaceCacheRecord, arrays) == 8 &&
                  offsetof(BeautyFaceCacheRecord, arrayCount) == 40 &&
                  offsetof(BeautyFaceCacheRecord, hasArrays) == 48 &&
                  offsetof(BeautyFaceCacheRecord, faceSize) == 148 &&
                  offsetof(BeautyFaceCacheRecord, applicableFeatures) == 404,
              "the analysis cache record keeps its layout");

// The stored configuration: levels 0..255, settings and colours (Y, Cb, Cr) per feature.
struct BeautyConfigState {
  std::uint32_t options;
  std::int32_t smoothingScale;
  std::uint32_t enabledFeatures;
  std::uint8_t smoothLevel;
  std::int32_t smoothType;
  std::int32_t smoothMode;
  std::uint8_t toningLevel;
  std::int32_t toningType;
  std::int32_t toningMode;
  std::uint8_t toningCb, toningCr;
  std::uint8_t teethLevel;
  std::uint8_t eyeEnhanceLevel;
  std::uint8_t eyeEnlargeLevel;
  std::uint8_t deflashLevel;
  std::uint8_t slimLevel;
  std::uint8_t catchlightLevel;
  std::int32_t catchlightType;
  std::uint8_t blushLevel;
  std::uint8_t blushColour[3];
  std::uint8_t mascaraLevel;
  std::uint8_t mascaraStyle1, mascaraStyle2;
  std::uint8_t eyeshadowLevel;
  std::uint8_t eyeshadowType;
  std::uint8_t eyeshadowColours[9];
  std::uint8_t lipstickLevel;
  std::uint8_t lipstickExtra;
  std::uint8_t lipstickColour[3];
  std::uint8_t eyelinerLevel;
  std::uint8_t eyelinerType;
  std::uint8_t liplinerLevel;
  std::uint8_t liplinerExtra;
  std::uint8_t liplinerColour[3];
  std::uint8_t lipSharpenLevel;
  std::uint8_t lipSharpenType;
  std::uint8_t eyeCirclesLevel;
  std::uint8_t blemishLevel;
};

struct BeautyResult;
struct BeautyFaceWork;
typedef std::int32_t (*BeautyProgress)(void *context, std::int32_t phase, std::int32_t amount);

// The per-format pixel operations chosen at binding; the retouching modules call them without knowing
// the format.
typedef void (*BeautyReadPixel)(const BeautyImage *image, std::uint32_t x, std::uint32_t y, std::uint8_t *out);
typedef std::int32_t (*BeautyCompareBrightness)(BeautyLibrary *library, const BeautyImage *image,
                                                const BeautyRect *a, const BeautyRect *b);
typedef std::int32_t (*BeautyMirroredSimilarity)(BeautyLibrary *library, const BeautyImage *image,
                                                 const BeautyRect *a, const BeautyRect *b);
typedef std::int32_t (*BeautyStampLight)(BeautyLibrary *library, BeautyImage *image, const BeautyImage *light,
                                         const BeautyImage *mask, const BeautyRect *rect, std::uint32_t level);

// The photo bound for one call, its three working resolutions and their Q10 factors.
struct BeautyBoundState {
  // boundImage, its origin and its size form the region view of the bound image.
  BeautyRegionImage region;
  BeautyImage workImage;
  std::int32_t ownsWorkImage;
  std::int32_t releaseScaledCopy;
  std::uint32_t imageWidth, imageHeight;
  std::uint32_t workWidth, workHeight;
  std::uint32_t smallWidth, smallHeight;
  std::uint32_t workToImageX, workToImageY;
  std::uint32_t smallToImageX, smallToImageY;
  std::uint32_t imageToWorkX, imageToWorkY;
  std::uint32_t smallAreaUnits;
  std::int32_t imageBound;
  std::int32_t chromaSwapped, workChromaSwapped;
  // The caller's chroma planes, kept to restore them even when the bound copy changes.
  BeautyPlane swappedChroma;
  std::uint32_t swappedHeight;
  BeautyPlane swappedWorkChroma;
  std::uint32_t swappedWorkHeight;
  BeautyReadPixel readPixel;
  BeautyCompareBrightness compareBrightness;
  BeautyMirroredSimilarity mirroredSimilarity;
  BeautyStampLight stampLight;
};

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

struct BeautyLibrary {
  const BeautyLibraryOperations *operations;
  FaceAllocator *allocator;
  std::int32_t ownsAllocator;
  // Bound for one call only, released by Beauty_ReleaseWorkState.
  BeautyImage workImages[2];
  BeautyConfigState config;
  std::int32_t skinTexture;
  BeautyProgress progress;
  void *progressContext;
  BeautyFaceCacheRecord *cache;
  std::int32_t cacheCount;
  std::int32_t cacheValid;
  std::int32_t cacheMadeByProcess;
  std::uint32_t usageBits;
  BeautyBoundState bound;
  // The current call's result and per-call buffers.
  BeautyResult *result;
  std::int32_t noFaceIds;
  std::int32_t *rowBuffer;
  BeautyFaceWork *work;
  std::int32_t workCount;
  // The smoothing runs from the per-face driver.
  std::int32_t fromFaceDriver;
  // The library's scaled copy of the photo (deflash, blush).
  BeautyImage scaledCopy;
  // The features of the last Process whose code says the photo may have changed (not 96, 97 or -6).
  std::uint32_t lastTouchedFeatures;
};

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

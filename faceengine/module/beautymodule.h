#pragma once

#include <cstddef>
#include <cstdint>

#include "faceengine/kit/beautyimage.h"
#include "faceengine/kit/beautyrect.h"
#include "faceengine/kit/faceallocator.h"
#include "faceengine/kit/facestatus.h"
#include "faceengine/kit/regionimage.h"

// What the face engine and its analysis and retouching modules share: the face records, the library's
// stored configuration and per-call state that a module reads and writes, and the feature bits. The
// engine builds on this header and the modules include nothing of the engine.

// A point in pixels; (0, 0) counts as unset for eyes.
struct VTL_POINT {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

enum : std::int32_t {
  FaceLandmarkPoints = 250,
  // Bytes of the landmark array (with its class entry) and of the key-point block.
  FaceLandmarkArrayBytes = 2008,
  FaceKeyPointBytes = 2000,
  // No operation takes more faces than this.
  FaceEngineMaxFaces = 100,
};

// The 17 beautification features; bit i also indexes the feature's result code.
enum : std::uint32_t {
  BeautyFeature_SkinSmoothing = 0x1,
  BeautyFeature_EyeEnhancement = 0x2,
  BeautyFeature_TeethWhitening = 0x4,
  BeautyFeature_SkinToning = 0x8,
  BeautyFeature_EyeEnlargement = 0x10,
  BeautyFeature_Deflash = 0x20,
  BeautyFeature_FaceSlimming = 0x40,
  BeautyFeature_Catchlight = 0x80,
  BeautyFeature_Blush = 0x100,
  BeautyFeature_Mascara = 0x200,
  BeautyFeature_Eyeshadow = 0x400,
  BeautyFeature_Lipstick = 0x800,
  BeautyFeature_Eyeliner = 0x1000,
  BeautyFeature_Lipliner = 0x2000,
  BeautyFeature_LipSharpening = 0x4000,
  BeautyFeature_EyeCircles = 0x8000,
  BeautyFeature_BlemishRemoval = 0x10000,
  BeautyFeature_All = 0x1FFFF,
};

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

struct BeautyLibrary;
struct BeautyResult;
struct BeautyFaceWork;
typedef std::int32_t (*BeautyProgress)(void *context, std::int32_t phase, std::int32_t amount);

// The per-format pixel operations chosen at binding; the retouching modules call them without knowing
// the format.
typedef void (*BeautyReadPixel)(const BeautyImage *image, std::uint32_t x, std::uint32_t y,
                                std::uint8_t *out);
typedef std::int32_t (*BeautyCompareBrightness)(BeautyLibrary *library, const BeautyImage *image,
                                                const BeautyRect *a, const BeautyRect *b);
typedef std::int32_t (*BeautyMirroredSimilarity)(BeautyLibrary *library, const BeautyImage *image,
                                                 const BeautyRect *a, const BeautyRect *b);
typedef std::int32_t (*BeautyStampLight)(BeautyLibrary *library, BeautyImage *image, const BeautyImage *light,
                                         const BeautyImage *mask, const BeautyRect *rect,
                                         std::uint32_t level);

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

// What the skin features share within one library object: the skin-colour thresholds that the skin
// mask sets and deflash and smoothing read again, the working copy and the masks made and freed within
// one feature's call, and what smoothing keeps between its stages.
struct BeautySkinState {
  // Skin chroma level 0..25 and the two skin-boundary offsets, always written together
  // (Beauty_SetSkinChromaLevel).
  std::int32_t chromaLevel;
  std::int32_t boundary1;
  std::int32_t boundary2;
  // 0 widest, 1 after binding, 2 narrowest: the percentile of the face colour model's bounds.
  std::int32_t extentClass;
  // The reduced copy of the bound image in its format, at the working size (or a size the feature
  // chooses), and the skin mask on it (0 not skin, 1 weak skin, 254 skin; stride = width).
  BeautyImage workingImage;
  BeautyImage skinMask;
  BeautyImage targetImage;
  // Smoothing: largest face area (analysis pixels), processing size and the bound / processing
  // ratios (Q10), the crop rectangle of the region in hand, the strength, the two luma tables.
  std::uint32_t largestFaceArea;
  std::uint32_t processWidth, processHeight;
  std::uint32_t processToImageX, processToImageY;
  BeautyRect crop;
  std::int32_t strength;
  std::uint8_t lowLuma[256];
  std::uint8_t highLuma[256];
};

struct BeautyLibraryOperations;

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
  BeautySkinState skin;
  // The features of the last Process whose code says the photo may have changed (not 96, 97 or -6).
  std::uint32_t lastTouchedFeatures;
  // Rows (even) by which face slimming moves pixels up or down; the warp's strips overlap by them.
  std::int32_t verticalReach;
};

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
  // Skin smoothing's region records (active 0): 1 when the region is smoothed in face-only mode.
  std::int32_t regionFlag;
  // Per-face skin values of deflash: mean skin Y, Cb, Cr, the shine radius and threshold.
  std::int32_t skinMean[3];
  std::int32_t shineRadius;
  std::int32_t shineThreshold;
};

// One eye in bound-image pixels as eye enlargement reads it: the iris circle.
struct BeautyEyeDisc {
  std::int32_t centreX;
  std::int32_t centreY;
  std::int32_t radius;
};

// A lip contour's working set: two images, a point buffer and the landmark indices of the lip contour.
struct BeautyLipPointSet {
  BeautyImage images[2];
  VTL_POINT *points;
  std::uint8_t indices[16];
  std::int32_t indexCount;
};

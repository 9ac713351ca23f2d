#pragma once

#include <cstdint>

#include "faceengine/detector/cascademodel.h"
#include "faceengine/detector/detectorimage.h"
#include "faceengine/detector/detectorparams.h"
#include "faceengine/detector/effortcontrol.h"
#include "faceengine/detector/facenode.h"

struct CascadePlanCache;
struct TurnedPictures;
struct FaceAllocator;

// A face model that is not a cascade: scored face boxes (x, y, width, height, score 0..1000, roll in
// degrees: 0, 90 or -90) in a still picture's working image (luma rows of width bytes, then height / 2
// rows of Cb, Cr pairs), best first; returns how many of at most capacity were written, or a negative
// code.
constexpr std::int32_t FaceDetectorSearchBoxValues = 6;
typedef std::int32_t (*FaceDetectorFaceSearch)(FaceAllocator *allocator, const std::uint8_t *working,
                                               std::int32_t width, std::int32_t height, std::int32_t *boxes,
                                               std::int32_t capacity);
struct FaceAllocator;
struct FaceDetector;

// (user value, phase, amount): phase 0 announces the work, 1 reports work done, 2 ends a pass. A
// non-zero answer to phases 0 and 1 stops the detection.
typedef std::int32_t (*FaceDetectorProgress)(void *data, std::int32_t phase, std::int32_t amount);

// The picture statistics that adapt a pass to the photo.
struct FaceDetectorSkinStats {
  // Q16 share of skin a window needs in the current skin mode (0 in mode 0).
  std::int32_t activeThreshold;
  std::int32_t threshold1;
  std::int32_t threshold2;
  // 0 normal, 1 very dark, 2 dark, 4 the second pass.
  std::int32_t lightingMode;
  std::uint8_t skinMode;
  // Window check limit, 14..19, larger for flatter photos.
  std::int32_t contrastShift;
  std::int32_t lumaLow, lumaMedian, lumaHigh;
  std::int32_t crLow, crHigh;
  std::int32_t cbLow, cbHigh;
  std::int32_t colourfulness;
  // 1 while the skin map is built and used in this pass.
  std::int32_t skinEnabled;
  std::uint32_t skinRatio, skinRatioHalf, skinRatioFull;
  std::int32_t darkFraction;
};

// The parameters as the caller configured them, normalised.
struct FaceDetectorConfig {
  std::uint32_t options;
  std::int32_t minFaceSize;
  std::int32_t maxFaceSize;
  std::int32_t regionWidthPercent;
  std::int32_t regionHeightPercent;
  std::int32_t maxFaces;
  std::uint32_t framesPerScan;
  std::uint32_t smoothing;
  std::int32_t tolerance;
  std::int32_t faceListLimit;
  std::int32_t effort;
  std::int32_t refineMinWidth;
  std::int32_t refineMaxWidth;
  std::int32_t keepFrames;
  std::int32_t holdFrames;
  std::uint32_t minFramesPerScan;
};

struct FaceDetectorOperations {
  std::int32_t (*destroy)(FaceDetector *detector);
  std::int32_t (*detect)(FaceDetector *detector, const FaceDetectorImage *image,
                         FaceDetectorProgress progress, void *data);
  FaceNode *(*nextFace)(FaceDetector *detector, FaceNode *face);
  std::uint32_t (*getSupportedOptions)(FaceDetector *detector);
  std::int32_t (*unsupported)(FaceDetector *detector, void *ignored, std::int32_t *out);
  std::int32_t (*clearFaces)(FaceDetector *detector);
  std::int32_t (*detectEx)(FaceDetector *detector, const FaceDetectorImage *image,
                           FaceDetectorProgress progress, void *data, const void *timing);
  std::int32_t (*setMode)(FaceDetector *detector, std::uint32_t mode);
  FaceNode *(*findCurrentFace)(FaceDetector *detector);
  std::int32_t (*setParameters)(FaceDetector *detector, const FaceDetectorParams *params);
};

enum : int { FaceDetectorMaxScales = 100 };

struct FaceDetector {
  const FaceDetectorOperations *operations;
  FaceAllocator *allocator;
  std::int32_t ownsAllocator;

  FaceDetectorConfig config;
  // The values a detection uses, made current from config.
  std::uint32_t options;
  std::int32_t minFaceSize;
  std::int32_t maxFaceSize;
  std::int32_t regionWidthPercent;
  std::int32_t regionHeightPercent;
  std::uint32_t framesPerScan;
  std::uint32_t smoothing;
  std::int32_t tolerance;
  std::int32_t cycleShareDefault;

  // Search entries: one roll and pose per search.
  std::int16_t *entryRolls;
  std::int16_t *entryPoses;
  std::int32_t entryCount;
  std::int32_t distinctRolls;
  std::int32_t rollHint;
  const void *extra;

  std::int32_t imageWidth;
  std::int32_t imageHeight;
  std::int32_t coarseStep;
  std::int32_t fineStep;
  std::int32_t currentStep;
  std::int32_t stepBound;
  DetectorRegion scanRegion;
  DetectorRegion skinRegion;
  std::int32_t scanScale;
  std::int32_t scanAngle;
  std::int32_t orientationIndex;
  std::int32_t scanPose;
  std::int32_t baseSize;
  std::int32_t areaNormaliser;
  std::int32_t squareShift;
  std::int32_t varianceShiftA;
  std::int32_t varianceShiftB;
  std::int32_t rollRefinement;
  std::int32_t lastNormaliser;
  std::int32_t candidateThreshold;
  // Colour parameter of the skin classifier, 0..25.
  std::int32_t skinStrictness;
  std::int32_t scales[FaceDetectorMaxScales];
  std::int32_t scaleCount22;
  std::int32_t scaleCount;
  std::int32_t pairWork[FaceDetectorMaxScales / 2];

  FaceDetectorProgress progress;
  void *progressData;
  std::int32_t facesAdded;
  std::int32_t detectionCount;

  FaceDetectorSkinStats imageStats;
  FaceDetectorSkinStats previousStats;

  DetectorPlane workingImage;
  DetectorPlane integral;
  DetectorPlane squaredIntegral;
  DetectorPlane skinMap;
  DetectorPlane skinIntegral;

  FaceNodeList faces;

  std::int32_t selectionMode;
  std::int32_t modeChanged;
  std::int32_t currentFaceId;
  std::int32_t switchCountdown;
  std::int32_t previousFaceCount;

  const CascadeModelTables *models;
  // The models' records placed for the scales of the current detection.
  CascadePlanCache *plans;
  // The pictures turned for the tilted windows of the current detection.
  TurnedPictures *turned;
  // Still pictures: faces the cascades leave out (turned, tilted, looking down) come from this model.
  FaceDetectorFaceSearch faceSearch;
  // Tracking: the share of the search a frame does within the caller's time budget.
  FaceDetectorEffort effort;
  // Tracking: the profiles of the band a followed face is searched in.
  ProfileDescriptor profileBand;
  // Tracking with a cycle of two or more frames: the previous frame's working image and planes,
  // swapped with the current ones between frames.
  DetectorPlane alternatePlanes[5];
  // Tracking: frames since the cycle began, the cycle's length, cycles with faces, the search entry
  // of the cycle, the base roll, the last face id given, frames without faces.
  std::int32_t cycleFrame;
  std::int32_t cycleLength;
  std::int32_t cyclesWithFaces;
  std::int32_t trackEntry;
  std::int32_t baseAngle;
  std::int32_t nextFaceId;
  std::int32_t emptyFrames;
  // Tracking with options bit 6: the window sizes the full search keeps (low above high: all), and
  // the frames the last range stays after the faces went.
  std::int32_t sizeLow;
  std::int32_t sizeHigh;
  std::int32_t sizeHold;
  // Tracking: the full search's grid sub-position, advanced each cycle.
  std::int32_t gridPhase;
  // Tracking with options bit 2: four angles around the dominant face's roll that middle frames of a
  // stable cycle search in turn, and the next one.
  std::int16_t *angleRing;
  std::int32_t angleRingCount;
  std::int32_t angleRingNext;
  // Tracking: the part of the next frame to convert (empty: the whole frame), and the full search's
  // region of the cycle, whose planes stay in the alternate set until the next cycle.
  DetectorRegion conversionRect;
  DetectorRegion cycleRegion;
};

// The static information record.
struct FaceDetectorInfo {
  std::uint32_t size;
  std::uint32_t major;
  std::uint32_t minor;
  std::uint32_t zero1;
  std::uint32_t build;
  std::uint32_t zero2;
  std::uint32_t supportedOptions;
  std::uint32_t two;
  const char *buildDate;
  const char *empty;
};

const FaceDetectorInfo *FaceDetector_GetInfo();

// 0 (1 with options bit 8) and a detector in out; -4, -1, -3, -6 or the parameter check's code.
std::int32_t FaceDetector_Create(FaceAllocator *allocator, const FaceDetectorParams *params,
                                 FaceDetector **out, void *reserved);
std::int32_t FaceDetector_Destroy(FaceDetector *detector);
std::int32_t FaceDetector_Detect(FaceDetector *detector, const FaceDetectorImage *image,
                                 FaceDetectorProgress progress, void *data);
std::int32_t FaceDetector_DetectEx(FaceDetector *detector, const FaceDetectorImage *image,
                                   FaceDetectorProgress progress, void *data, const void *timing);
FaceNode *FaceDetector_NextFace(FaceDetector *detector, FaceNode *face);
std::uint32_t FaceDetector_GetSupportedOptions(FaceDetector *detector);
std::int32_t FaceDetector_Unsupported(FaceDetector *detector, void *ignored, std::int32_t *out);
std::int32_t FaceDetector_SetMode(FaceDetector *detector, std::uint32_t mode);
FaceNode *FaceDetector_FindCurrentFace(FaceDetector *detector);
std::int32_t FaceDetector_SetParameters(FaceDetector *detector, const FaceDetectorParams *params);

std::uint32_t FaceDetector_ISqrt(std::uint32_t v);
// The cascade tolerance a configured value gives: positive values grow by 1311 / 1024.
std::int32_t FaceDetector_ScaledTolerance(std::int32_t tolerance);
void FaceDetector_ReleasePlanes(FaceDetector *detector);
std::int32_t FaceDetector_NoProgress(void *data, std::int32_t phase, std::int32_t amount);
void FaceDetector_SelectCurrentFace(FaceDetector *detector);

// Gives every face of the list its eye boxes and the roll between them, from the installed eye search
// or, without one, the eye model.
std::int32_t FaceDetector_LocateEyes(FaceDetector *detector);

// Replaces the cascade models the detector evaluates (the built-in ones by default).
void FaceDetector_SetModels(FaceDetector *detector, const CascadeModelTables *models);

// Installs the detector's non-cascade face model for still pictures, or none.
void FaceDetector_SetFaceSearch(FaceDetector *detector, FaceDetectorFaceSearch search);

// The face count of the list.
std::int32_t FaceDetector_FaceCount(FaceDetector *detector);

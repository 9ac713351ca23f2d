#pragma once

#include <cstdint>

#include "faceengine/kit/beautyimage.h"
#include "faceengine/kit/faceallocator.h"
#include "faceengine/kit/facestatus.h"

// The age and gender classifier: one class value per face of a photo, from the age and gender network
// run on each face's eye-aligned patch of an 8-bit gray copy of the photo.

struct AgeGenderModule;
struct AgeGenderClassifier;

struct AgeGenderInfo {
  std::uint32_t size;
  std::uint32_t version;
  std::uint16_t numbers[2];
  const char *buildDate;
  const char *versionText;
};

static_assert(sizeof(void *) != 8 || sizeof(AgeGenderInfo) == 32, "the info record keeps its size");

struct AgeGenderModuleOperations {
  const AgeGenderInfo *(*getInfo)(const AgeGenderModule *module);
  FaceEngineStatus (*create)(const AgeGenderModule *module, FaceAllocator *allocator,
                             AgeGenderClassifier **classifier);
  FaceEngineStatus (*reserved)(const AgeGenderModule *module, std::intptr_t first, std::intptr_t second,
                               std::intptr_t *out);
};

struct AgeGenderModule {
  const AgeGenderModuleOperations *operations;
};

struct AgeGenderParams {
  std::uint32_t size;
  std::uint32_t maxFaces;
  // Read when size is at least 12: 0 tracking, 1 still; a shorter block (8 to 11 bytes) is tracking.
  std::uint32_t mode;
};

// The 44-byte face record, coordinates in the pixels of the classifier's gray image. Classification
// replaces the eye points with the pupil centres it found; an eye coordinate of 0 makes the face
// unclassifiable.
struct AgeGenderFace {
  std::int32_t size;
  std::int32_t x, y, width, height;
  std::int32_t eye1X, eye1Y, eye2X, eye2Y;
  std::int32_t faceId;
  std::int32_t zero;
};

static_assert(sizeof(AgeGenderFace) == 44, "the classifier's face record keeps its size");

constexpr std::int32_t AgeGenderHistory = 10;

// What the classifier keeps of a face. The three histories hold the network's female probability
// (Q16), age (1/256 years) and male probability (Q16) of the last classifications.
struct AgeGenderFaceRecord {
  std::int32_t faceId; // 0: free
  std::int32_t x, y, width, height;
  std::int32_t confidence;
  std::int32_t category;
  std::int32_t history[3][AgeGenderHistory];
  std::int32_t historyPosition;
  std::int32_t classified;
};

struct AgeGenderOperations {
  FaceEngineStatus (*destroy)(AgeGenderClassifier *classifier);
  FaceEngineStatus (*setParameters)(AgeGenderClassifier *classifier, const AgeGenderParams *params);
  FaceEngineStatus (*classify)(AgeGenderClassifier *classifier, std::int32_t ignored, AgeGenderFace *faces,
                               std::int32_t count, const BeautyImage *gray);
  FaceEngineStatus (*reserved3)(AgeGenderClassifier *classifier);
  FaceEngineStatus (*getFaceResult)(AgeGenderClassifier *classifier, std::int32_t index,
                                    std::int32_t *category, std::int32_t *confidence);
};

struct AgeGenderClassifier {
  const AgeGenderOperations *operations;
  AgeGenderFaceRecord *records;
  // Pointer i: the record of face i of the last classification.
  AgeGenderFaceRecord **order;
  std::int32_t faceCount;
  FaceAllocator *allocator;
  std::int32_t ownsAllocator;
  std::int32_t capacity;
  std::int32_t tracking;
  // capacity record-taken flags, then capacity face-matched flags.
  std::uint8_t *matchFlags;
};

// The installed module: the built-in one unless another was installed.
const AgeGenderModule *AgeGender_GetModule();
// Makes another classifier the process's one (null: the built-in one again), so the engine can be
// tested against scripted classes.
void AgeGender_InstallModule(const AgeGenderModule *module);
const AgeGenderInfo *AgeGender_GetInfo(const AgeGenderModule *module);
FaceEngineStatus AgeGender_Create(const AgeGenderModule *module, FaceAllocator *allocator,
                                  AgeGenderClassifier **classifier);
FaceEngineStatus AgeGender_ModuleReserved(const AgeGenderModule *module, std::intptr_t first,
                                          std::intptr_t second, std::intptr_t *out);

FaceEngineStatus AgeGender_Destroy(AgeGenderClassifier *classifier);
FaceEngineStatus AgeGender_SetParameters(AgeGenderClassifier *classifier, const AgeGenderParams *params);
FaceEngineStatus AgeGender_Classify(AgeGenderClassifier *classifier, std::int32_t ignored,
                                    AgeGenderFace *faces, std::int32_t count, const BeautyImage *gray);
FaceEngineStatus AgeGender_Reserved(AgeGenderClassifier *classifier);
FaceEngineStatus AgeGender_GetFaceResult(AgeGenderClassifier *classifier, std::int32_t index,
                                         std::int32_t *category, std::int32_t *confidence);
// The face's classified flag: 1 when the last classification made a patch of it.
FaceEngineStatus AgeGender_GetFaceValue(AgeGenderClassifier *classifier, std::int32_t index,
                                        std::int32_t *value);

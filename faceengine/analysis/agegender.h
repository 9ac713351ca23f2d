#pragma once

#include <cstdint>

#include "faceengine/kit/beautyimage.h"
#include "faceengine/kit/faceallocator.h"
#include "faceengine/kit/facestatus.h"

// The age and gender classifier as the face engine calls it. Until it is built in, creation answers
// -6 (unsupported) and every face keeps class 0.

struct AgeGenderClassifier;

struct AgeGenderParams {
  std::int32_t size;
  std::int32_t maxFaces;
  std::int32_t mode;
};

// The 44-byte face record, coordinates in the pixels of the classifier's grey image.
struct AgeGenderFace {
  std::int32_t size;
  std::int32_t x, y, width, height;
  std::int32_t eye1X, eye1Y, eye2X, eye2Y;
  std::int32_t faceId;
  std::int32_t zero;
};

static_assert(sizeof(AgeGenderFace) == 44, "the classifier's face record keeps its size");

struct AgeGenderOperations {
  void (*destroy)(AgeGenderClassifier *classifier);
  FaceEngineStatus (*setParameters)(AgeGenderClassifier *classifier, const AgeGenderParams *params);
  FaceEngineStatus (*classify)(AgeGenderClassifier *classifier, std::int32_t one, const AgeGenderFace *faces,
                               std::int32_t count, const BeautyImage *gray);
  FaceEngineStatus (*reserved3)(AgeGenderClassifier *classifier);
  FaceEngineStatus (*getFaceResult)(AgeGenderClassifier *classifier, std::int32_t index, std::int32_t *first,
                                    std::int32_t *second);
};

struct AgeGenderClassifier {
  const AgeGenderOperations *operations;
};

struct AgeGenderModule;
struct AgeGenderModule {
  FaceEngineStatus (*reserved0)(const AgeGenderModule *module);
  FaceEngineStatus (*create)(const AgeGenderModule *module, FaceAllocator *allocator,
                             AgeGenderClassifier **classifier);
};

const AgeGenderModule *AgeGender_GetModule();
FaceEngineStatus AgeGender_Create(const AgeGenderModule *module, FaceAllocator *allocator,
                                  AgeGenderClassifier **classifier);

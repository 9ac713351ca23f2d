#pragma once

#include <cstdint>

#include "faceengine/kit/beautyimage.h"
#include "faceengine/kit/faceallocator.h"
#include "faceengine/kit/facestatus.h"

// The facial landmark locator as the face engine calls it. Until the locator is built in, creation
// answers -6 (unsupported) and the engine's analysis goes without landmarks.

struct LandmarkLocator;

struct LandmarkLocatorParams {
  std::int32_t size;
  std::int32_t flags;
  // 0 selects the default of 4.
  std::int32_t modelLevels;
};

// The 60-byte face block, coordinates in the pixels of the locator's grey image.
struct LandmarkLocatorFace {
  std::int32_t size;
  std::int32_t x, y, width, height;
  std::int32_t zero1;
  std::int32_t eye1X, eye1Y, eye2X, eye2Y;
  std::int32_t faceId;
  std::int32_t mouthX, mouthY;
  std::int32_t pose;
  std::int32_t zero2;
};

static_assert(sizeof(LandmarkLocatorFace) == 60, "the locator's face block keeps its size");

struct LandmarkLocatorOperations {
  void (*destroy)(LandmarkLocator *locator);
  FaceEngineStatus (*setFace)(LandmarkLocator *locator, const LandmarkLocatorFace *face);
  std::int32_t (*getResultCount)(LandmarkLocator *locator);
  FaceEngineStatus (*reserved3)(LandmarkLocator *locator);
  FaceEngineStatus (*reserved4)(LandmarkLocator *locator);
  FaceEngineStatus (*detect)(LandmarkLocator *locator, const BeautyImage *gray);
  // Points as {x, y} pairs owned by the locator, at most 250; 101 and 102 for results of lower quality,
  // -102 when the face has no result.
  FaceEngineStatus (*getLandmarks)(LandmarkLocator *locator, std::int32_t index, const std::int32_t **points,
                                   std::int32_t *count);
};

struct LandmarkLocator {
  const LandmarkLocatorOperations *operations;
};

struct LandmarkLocatorModule {
  FaceEngineStatus (*reserved0)();
  FaceEngineStatus (*reserved1)();
  FaceEngineStatus (*create)(FaceAllocator *allocator, const LandmarkLocatorParams *params,
                             LandmarkLocator **locator);
};

// The installed module: the built-in one unless another was installed.
const LandmarkLocatorModule *LandmarkLocator_GetModule();
// Makes another locator the process's one (null: the built-in one again), as the detector takes its eye
// search.
void LandmarkLocator_InstallModule(const LandmarkLocatorModule *module);
FaceEngineStatus LandmarkLocator_Create(FaceAllocator *allocator, const LandmarkLocatorParams *params,
                                        LandmarkLocator **locator);

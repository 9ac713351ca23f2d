#include "faceengine/landmarks/landmarklocator.h"

namespace {

FaceEngineStatus unsupported() {
  return FaceStatus_Unsupported;
}

const LandmarkLocatorModule kModule = {&unsupported, &unsupported, &LandmarkLocator_Create};

} // namespace

const LandmarkLocatorModule *LandmarkLocator_GetModule() {
  return &kModule;
}

FaceEngineStatus LandmarkLocator_Create(FaceAllocator *allocator, const LandmarkLocatorParams *params,
                                        LandmarkLocator **locator) {
  if (locator)
    *locator = nullptr;
  if (!allocator || !params || !locator)
    return FaceStatus_BadArgument;
  if (params->size != sizeof(LandmarkLocatorParams))
    return FaceStatus_DataRejected;
  return FaceStatus_Unsupported;
}

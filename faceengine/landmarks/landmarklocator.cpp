#include "faceengine/landmarks/landmarklocator.h"

#include <atomic>

namespace {

FaceEngineStatus unsupported() {
  return FaceStatus_Unsupported;
}

const LandmarkLocatorModule kModule = {&unsupported, &unsupported, &LandmarkLocator_Create};

std::atomic<const LandmarkLocatorModule *> g_installed{nullptr};

} // namespace

const LandmarkLocatorModule *LandmarkLocator_GetModule() {
  const LandmarkLocatorModule *installed = g_installed.load();
  return installed != nullptr ? installed : &kModule;
}

void LandmarkLocator_InstallModule(const LandmarkLocatorModule *module) {
  g_installed.store(module);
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

/*
 * Keeps one fixed description and one table of entry points for the landmark locator, and lets a
 * process swap that table at run time. LandmarkLocator_GetModule hands out the installed table if
 * there is one, otherwise the built-in one.
 */
#include <atomic>

#include "faceengine/kit/beautypixelformat.h"
#include "faceengine/landmarks/landmarkarena.h"
#include "faceengine/landmarks/landmarklocator.h"

namespace {

// The formats the detection accepts: each has an 8-bit luma first plane.
const std::uint32_t kFormats[] = {BeautyFormat_Gray,          BeautyFormat_Planar420,
                                  BeautyFormat_Planar422,     BeautyFormat_SemiPlanar420,
                                  BeautyFormat_SemiPlanar420Swapped, BeautyFormat_Planar444,
                                  0};

const char kBuildDate[] = __DATE__ " " __TIME__;
const char kDescription[] = "Vantelo facial landmark locator, Linux x86-64, version 2.1.16.1";

const LandmarkLocatorInfo kInfo = {
    sizeof(LandmarkLocatorInfo), {2, 1, 16, 1}, 0, 0x1000B, {0, 0, 0, 0}, kBuildDate, kDescription, nullptr, kFormats,
};

const LandmarkLocatorModule kModule = {&LandmarkLocator_GetInfo, &LandmarkLocator_CreateArenaAllocator,
                                       &LandmarkLocator_Create};

std::atomic<const LandmarkLocatorModule *> g_installed{nullptr};

} // namespace

const LandmarkLocatorInfo *LandmarkLocator_GetInfo() {
  return &kInfo;
}

const LandmarkLocatorModule *LandmarkLocator_GetModule() {
  const LandmarkLocatorModule *installed = g_installed.load();
  return installed != nullptr ? installed : &kModule;
}

// Null brings the built-in table back. Only the pointer is kept, so the table must stay alive as
// long as a caller may still hold it from LandmarkLocator_GetModule.
void LandmarkLocator_InstallModule(const LandmarkLocatorModule *module) {
  g_installed.store(module);
}

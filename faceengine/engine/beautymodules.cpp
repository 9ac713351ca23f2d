/*
 * Hands out the table of function pointers for the analysis and retouching operations: the
 * installed one, or the built-in one while the shared atomic pointer is null, as it is at
 * start-up.
 */
#include "faceengine/engine/beautymodules.h"

#include <atomic>

#include "faceengine/analysis/faceanalysis.h"
#include "faceengine/eyesmouth/eyesmouthretouch.h"
#include "faceengine/lips/colourblend.h"
#include "faceengine/lips/lipliner.h"
#include "faceengine/lips/lipmask.h"
#include "faceengine/lips/lipsharpening.h"
#include "faceengine/lips/teethwhitening.h"
#include "faceengine/shape/shaperetouch.h"
#include "faceengine/skin/blush.h"
#include "faceengine/skin/skinretouch.h"

namespace {

// Entries match BeautyModuleEntries by position. The nine from addCatchlight to slimFace share one
// signature, so swapping two of them still compiles but runs the wrong feature.
const BeautyModuleEntries kBuiltin = {
    &Beauty_RunFaceAnalysis,    &Beauty_PrepareFace,
    &Beauty_PrepareFaceRegions, &Beauty_CachedEyeDiscs,
    &Beauty_AddCatchlight,      &Beauty_ApplyEyeshadow,
    &Beauty_ApplyLipliner,      &Beauty_ApplyMascara,
    &Beauty_WhitenTeeth,        &Beauty_RemoveBlemishes,
    &Beauty_SmoothSkin,         &Beauty_ToneSkin,
    &Beauty_SlimFace,           &Beauty_BuildLipMask,
    &Beauty_BlendColourInMask,  &Beauty_ExtractLipRegionGray,
    &Beauty_SharpenLips,        &Beauty_DecodeTemplate,
    &Beauty_EyelinerCurves,     &Beauty_RegionLumaPercentile,
    &Beauty_EyeMakeupStage,     &Beauty_EyeCircleStage,
    &Beauty_EyeEnlargeRadius,   &Beauty_EnlargeEyePlanar,
    &Beauty_EnlargeEyePacked,   &Beauty_EnlargeEyeSemiPlanar,
    &Beauty_ReduceShine,        &Beauty_EnhanceEyes,
    &Beauty_ApplyBlush,
};

std::atomic<const BeautyModuleEntries *> g_installed{nullptr};

} // namespace

const BeautyModuleEntries *Beauty_BuiltinModuleEntries() {
  return &kBuiltin;
}

const BeautyModuleEntries *Beauty_ModuleEntries() {
  // Loaded once, so the null test and the returned pointer agree even if another thread installs a
  // table meanwhile.
  const BeautyModuleEntries *entries = g_installed.load();
  return entries ? entries : &kBuiltin;
}

void Beauty_InstallModuleEntries(const BeautyModuleEntries *entries) {
  // Only the pointer is kept, so the table must outlive its last use.
  g_installed.store(entries);
}

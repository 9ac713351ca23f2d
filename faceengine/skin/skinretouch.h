#pragma once

#include <cstdint>

#include "faceengine/module/beautymodule.h"
#include "faceengine/skin/blemishremoval.h"
#include "faceengine/skin/skincolourmodel.h"
#include "faceengine/skin/skintoning.h"

// Skin retouching as the per-face driver calls it: smoothing, blemishes, shine and toning. Until the
// retouching is built in, every operation answers -6 (unsupported) and changes no pixel.

FaceEngineStatus Beauty_SmoothSkin(BeautyLibrary *library);
// First stage of shine removal, on the library's scaled copy.
FaceEngineStatus Beauty_ReduceShine(BeautyLibrary *library);
// The per-face shine stages: region, quarter-size mask, detection and correction.
FaceEngineStatus Beauty_ShineRegionFromFace(BeautyLibrary *library, BeautyFaceWork *record);
FaceEngineStatus Beauty_DeflashBuildMask(BeautyLibrary *library, BeautyFaceWork *record,
                                         const BeautyImage *grayLuma);
FaceEngineStatus Beauty_DeflashDetectShine(BeautyLibrary *library, BeautyFaceWork *record,
                                           const BeautyImage *grayLuma);
// Cheek regions and colour statistics of the largest face, for the blush.
FaceEngineStatus Beauty_CheekSkinColour(BeautyLibrary *library, BeautyFaceWork *record,
                                        std::int32_t *statistics, BeautyRect *cheekRegion);
// The cheek mask of every admitted record on the scaled copy; sets cheekMaskBuilt.
FaceEngineStatus Beauty_BuildCheekMasks(BeautyLibrary *library, BeautyImage *grayWork);

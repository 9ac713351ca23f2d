#pragma once

#include <cstdint>

#include "faceengine/module/beautymodule.h"
#include "faceengine/skin/skinsmoothing.h"

// Skin retouching as the per-face driver calls it: smoothing, blemishes, shine and toning. Until the
// retouching is built in, every operation answers -6 (unsupported) and changes no pixel.

FaceEngineStatus Beauty_RemoveBlemishes(BeautyLibrary *library);
FaceEngineStatus Beauty_ToneSkin(BeautyLibrary *library);
// First stage of shine removal, on the library's scaled copy.
FaceEngineStatus Beauty_ReduceShine(BeautyLibrary *library);
// The per-face shine stages: region, quarter-size mask, detection and correction.
FaceEngineStatus Beauty_ShineRegionFromFace(BeautyLibrary *library, BeautyFaceWork *record);
FaceEngineStatus Beauty_DeflashBuildMask(BeautyLibrary *library, BeautyFaceWork *record,
                                         const BeautyImage *grayLuma);
FaceEngineStatus Beauty_DeflashDetectShine(BeautyLibrary *library, BeautyFaceWork *record,
                                           const BeautyImage *grayLuma);
// Cheek regions and colour statistics of the largest face, for the blush.
FaceEngineStatus Beauty_EstimateSkinColour(BeautyLibrary *library, BeautyFaceWork *record,
                                           std::int32_t *statistics, BeautyRect *cheekRegion);
// The cheek mask of every admitted record on the scaled copy; sets cheekMaskBuilt.
FaceEngineStatus Beauty_BuildCheekMasks(BeautyLibrary *library, BeautyImage *grayWork);

// The power of two nearest to n (the larger on ties); 1 for n below 2.
std::int32_t Beauty_NearestPowerOfTwo(std::int32_t n);
// Clamps a rectangle into a width x height image.
void Beauty_ClampRectToImage(BeautyRect *rect, std::int32_t width, std::int32_t height);

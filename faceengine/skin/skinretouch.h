#pragma once

#include <cstdint>

#include "faceengine/module/beautymodule.h"
#include "faceengine/skin/blemishremoval.h"
#include "faceengine/skin/deflash.h"
#include "faceengine/skin/skincolourmodel.h"
#include "faceengine/skin/skinsmoothing.h"
#include "faceengine/skin/skintoning.h"

// Skin retouching as the per-face driver calls it: smoothing, blemishes, shine and toning. The blush's
// two stages still answer -6 (unsupported) and change no pixel.

// Cheek regions and colour statistics of the largest face, for the blush.
FaceEngineStatus Beauty_CheekSkinColour(BeautyLibrary *library, BeautyFaceWork *record,
                                        std::int32_t *statistics, BeautyRect *cheekRegion);
// The cheek mask of every admitted record on the scaled copy; sets cheekMaskBuilt.
FaceEngineStatus Beauty_BuildCheekMasks(BeautyLibrary *library, BeautyImage *grayWork);

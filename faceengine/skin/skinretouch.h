#pragma once

#include <cstdint>

#include "faceengine/module/beautymodule.h"
#include "faceengine/skin/blemishremoval.h"
#include "faceengine/skin/blush.h"
#include "faceengine/skin/deflash.h"
#include "faceengine/skin/skincolourmodel.h"
#include "faceengine/skin/skinsmoothing.h"
#include "faceengine/skin/skintoning.h"

// Skin retouching as the per-face driver calls it: smoothing, blemishes, shine, toning and blush.

#pragma once

#include <cstdint>

#include "faceengine/module/beautymodule.h"

// For every processing point of a smoothing region's crop rectangle: how strongly to pull the skin's
// luma (0..128 into the weight mask) and towards which local mean (into the library's target image),
// from box statistics of the bound image's luma sampled at the processing size. The record (or none)
// gives the eye boxes and the third box, where the weight is lowered. 0, -4 (bound format), -3, 98.
FaceEngineStatus Beauty_SkinWeightAndTarget(BeautyLibrary *library, BeautyImage *weightMask,
                                            const BeautyRect *crop, const BeautyFaceWork *record, bool large);

// The deviation root of the weight stage: a table below 256 and three linear pieces above.
std::uint32_t Beauty_SkinDeviationRoot(std::uint32_t v);

#pragma once

#include <cstdint>

#include "faceengine/module/beautymodule.h"

// The skin mask of smoothing on the library's skin working image: 254 skin, 1 weak skin, 0 not skin,
// with the skin chroma level and boundary offsets that the later stages test again.

// The mask value (254 or 0) of one sample by the chroma rule of the current boundary offsets.
std::uint8_t Beauty_SkinChromaValue(const BeautyLibrary *library, std::int32_t y, std::int32_t cb,
                                    std::int32_t cr);

// Root-mean-square chroma distance from grey. Without a record: over every 16th pixel of every 16th row,
// setting the chroma level; with one: over every 2nd pixel of its working box, into *measure (15 when
// nothing was sampled). 0 or -4 (no working image, or a format without a rule).
FaceEngineStatus Beauty_MeasureChromaLevel(BeautyLibrary *library, const BeautyFaceWork *record,
                                           std::int32_t *measure);

// Allocates the skin mask and marks skin by colour alone. 0, -3, -4.
FaceEngineStatus Beauty_SkinMaskFromColour(BeautyLibrary *library);

// The colour mask refined by a colour model of every face, with the enclosed holes of each face filled
// and the remaining large skin areas marked weak. 0, -3, -6 or the last face's status.
FaceEngineStatus Beauty_SkinMaskFromFaces(BeautyLibrary *library);

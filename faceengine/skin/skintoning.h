#pragma once

#include <cstdint>

#include "faceengine/module/beautymodule.h"

// Skin toning: the skin of the largest face (or the default skin model when the library works
// without faces) gives a mask at one eighth of the photo, limited to the faces (scope 1) or softened
// away from them (scope 2), through which the photo passes three curves made for the toning type.
// The library's configured scope and working size are read, never rewritten.
FaceEngineStatus Beauty_ToneSkin(BeautyLibrary *library);

// The three toning curves of a type (1..5) at a level, for a measured mean luma and chroma distance
// (both x 4096) and the chosen colour's Cb, Cr; false for an unknown type.
bool Beauty_BuildToneCurves(std::int32_t type, std::int32_t level, std::int64_t meanLuma,
                            std::int64_t chromaDistance, std::int32_t colourCb, std::int32_t colourCr,
                            std::uint8_t *curveY, std::uint8_t *curveCb, std::uint8_t *curveCr);

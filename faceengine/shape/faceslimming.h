#pragma once

#include <cstdint>

#include "faceengine/module/beautymodule.h"

// Face slimming as the per-face driver calls it: one mesh warp over the bound image, finer the smaller
// the faces, with a circle deformation per face with a slimming frame, rendered in place.

// The node counts for the faces of the library (at least 4 each way).
void Beauty_SlimMeshSize(const BeautyLibrary *library, std::uint32_t *cols, std::uint32_t *rows);

// 0 when the warp was applied; 97 when no face qualified; -1 without an allocator or a warp; -3 when no
// face's deformation could be kept; otherwise the rendering's status.
FaceEngineStatus Beauty_SlimFace(BeautyLibrary *library);

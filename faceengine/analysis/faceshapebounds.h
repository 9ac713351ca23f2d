#pragma once

#include <cstdint>

#include "faceengine/analysis/analysisstages.h"

// Whether a face's face-shape block may be used by face slimming: its head box mapped onto the face's
// current rectangle, and the check that no other face reaches into it.

// The bounding rectangle, clipped to the bound image, of the face's head box mapped onto its current
// rectangle; (0, 0, 0, 0) without a cache, an entry for the face or a valid block.
void Beauty_FaceShapeBounds(BeautyLibrary *library, const BeautyFace *face, BeautyRect *rectangle);

// For each face with a valid block: keeps it valid and sets the face-slimming bit of its entry when no
// other face's rectangle reaches into its head box, none of its corners lies inside another face and no
// larger head box overlaps it; otherwise the block becomes not valid.
void Beauty_CheckFaceShapeOverlap(BeautyLibrary *library, const BeautyFace *faces, std::int32_t count,
                                  BeautyFaceAnalysis *cache);

#pragma once

#include <cstdint>

#include "faceengine/analysis/beautyfaceanalysis.h"
#include "faceengine/module/beautymodule.h"

// Two steps of the face analysis that work on a face's entry once its irises are known.

// Square iris boxes of both eyes, checked as a mirrored pair (the less bright eye's iris moved to a
// clearly better match), then the highlight of each eye. Writes the catchlight fields of the entry
// and, when the pair is accepted, sets the catchlight ready bit; folds its code into *result.
void Beauty_PrepareCatchlight(BeautyLibrary *library, const BeautyImage *image, const BeautyFace *face,
                              BeautyFaceAnalysis *entry, FaceEngineStatus *result);

// The two blush boxes: eye-box sized, 0.6 eye distances below and 0.25 further out along the eye line.
void Beauty_ComputeCheekBoxes(const BeautyFace *face, BeautyRect *cheeks);

#pragma once

#include <cstdint>

#include "faceengine/eyes/eyegeometry.h"
#include "faceengine/eyes/eyeluma.h"
#include "faceengine/eyes/eyestamp.h"
#include "faceengine/eyes/eyetemplateprep.h"
#include "faceengine/eyes/eyetemplatestore.h"
#include "faceengine/module/beautymodule.h"

// The eye features as the per-face driver runs them. Each folds its faces' statuses the same way: the
// first failure; else 0 when a face was retouched; else 97 (no face could be).

// A highlight in both irises of every face with analysed irises (catchlight level and type).
FaceEngineStatus Beauty_AddCatchlight(BeautyLibrary *library);
// Three layers of colour over the lids of both eyes of every eligible face.
FaceEngineStatus Beauty_ApplyEyeshadow(BeautyLibrary *library);
// Upper and lower lashes on both eyes of every eligible face.
FaceEngineStatus Beauty_ApplyMascara(BeautyLibrary *library);
// Local contrast, brightness and colour of one eye box (analysis pixels). 97 when the box is missing
// or does not fit the analysis size.
FaceEngineStatus Beauty_EnhanceEyes(BeautyLibrary *library, const BeautyRect *eyeBox);
// The face-side grids and the four lid curves of a face's landmarks; 97 without landmarks.
FaceEngineStatus Beauty_EyelinerCurves(BeautyLibrary *library, BeautyFaceWork *record);
// Lightens the area under one eye box (photo pixels) of a face turned by angle, through the eye-circle
// template already turned by -angle. 97 when the patch lies outside the photo.
FaceEngineStatus Beauty_EyeCircleStage(BeautyLibrary *library, const BeautyImage *rotatedTemplate,
                                       const BeautyRect *eyeBox, std::int32_t angle, std::int32_t level);

// Rule E of the landmark features: active, prepared, both eye boxes non-empty and landmarks present.
bool Beauty_EyeFeatureEligible(const BeautyFaceWork &record);
// The target luma of an eye's make-up: one more than the luma at which the darkest percent of the box
// of the eye's mesh on the photo is reached. 97 when that box lies outside the photo.
FaceEngineStatus Beauty_EyeMakeupTarget(BeautyLibrary *library, const BeautyFaceWork &face, bool secondEye,
                                        std::int32_t percent, std::int32_t *target);

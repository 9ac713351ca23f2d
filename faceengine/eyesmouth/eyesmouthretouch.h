#pragma once

#include <cstdint>

#include "faceengine/module/beautymodule.h"

// Eyes and eye make-up retouching as the per-face driver calls it (the mouth features live in
// faceengine/lips/, the face shape in faceengine/shape/). Until the retouching is built in, every
// operation that changes pixels answers -6 (unsupported) and changes none.

FaceEngineStatus Beauty_AddCatchlight(BeautyLibrary *library);
FaceEngineStatus Beauty_ApplyEyeshadow(BeautyLibrary *library);
FaceEngineStatus Beauty_ApplyMascara(BeautyLibrary *library);
FaceEngineStatus Beauty_EnhanceEyes(BeautyLibrary *library, const BeautyRect *eyeBox);

// Template sets: 0 eyeliner (index 0..5), 1 eye circles (index 0).
FaceEngineStatus Beauty_DecodeTemplate(BeautyLibrary *library, std::int32_t set, std::int32_t index,
                                       BeautyImage *gray);
// Writes the four eyeliner curves of the face from its landmarks 12..23 into entries 100, 106, 150, 156.
FaceEngineStatus Beauty_EyelinerCurves(BeautyLibrary *library, BeautyFaceWork *record);
FaceEngineStatus Beauty_RegionLumaPercentile(BeautyLibrary *library, const BeautyImage *image,
                                             const BeautyRect *rect, std::int32_t percentile,
                                             std::int32_t *value);
FaceEngineStatus Beauty_EyeMakeupStage(BeautyLibrary *library, BeautyImage *image,
                                       const BeautyImage *eyeTemplate, BeautyFaceWork *record,
                                       std::int32_t luma, std::int32_t level);
// The rotated mask, border region and dark-circle reduction of one eye box.
FaceEngineStatus Beauty_EyeCircleStage(BeautyLibrary *library, const BeautyImage *rotatedTemplate,
                                       const BeautyRect *eyeBox, std::int32_t level);

// The bounding box of the listed landmarks, kept inside the image; empty when none is inside.
void Beauty_LandmarkBoundingBox(std::int32_t width, std::int32_t height, const std::int32_t *indices,
                                std::int32_t count, const VTL_POINT *landmarks, BeautyRect *box);
// Mirrors an 8-bit grey image left to right.
void Beauty_MirrorMaskHorizontally(BeautyImage *image);

#pragma once

#include <cstdint>

#include "faceengine/kit/fixedpoint.h"
#include "faceengine/module/beautymodule.h"

// Shine removal: bright skin of every face with two eye boxes is darkened towards its low-pass
// surroundings and its chroma pulled towards the face's skin colour, through a smooth strength mask
// at a quarter of the photo that spares the eyes and the mouth. 0, 97 (no face with eyes or skin),
// -3, -4 or -6 (unsupported format).
FaceEngineStatus Beauty_ReduceShine(BeautyLibrary *library);

// The face box grown by its roll (a quarter of its height turned by the roll) less height / inset on each
// side, clamped to the picture and to even coordinates.
void Beauty_FaceRegionWithRollMargin(const BeautyFaceWork *record, std::int32_t inset, BeautyRect *out,
                                     std::int32_t width, std::int32_t height);
// The face region in which shine is looked for (analysis pixels).
void Beauty_ShineRegionFromFace(const BeautyFaceWork *record, BeautyRect *out, std::int32_t width,
                                std::int32_t height);
// The face region in which the skin map is filled (analysis pixels).
void Beauty_SkinRegionFromFace(const BeautyFaceWork *record, BeautyRect *out, std::int32_t width,
                               std::int32_t height);

// Fills library->skin.skinMask (allocated here at a ceiling eighth of the photo; 0 or 254) with each
// face's skin and writes each face's mean skin colour. A face without skin is skipped; 97 when no face
// has any.
FaceEngineStatus Beauty_DeflashSkinMap(BeautyLibrary *library);

// Turns the bright marks of the shine mask into the correction strength.
FaceEngineStatus Beauty_DeflashBuildMask(BeautyLibrary *library, BeautyImage *shineMask);

// Corrects the photo through the strength mask, face by face (overlapping faces once).
FaceEngineStatus Beauty_DeflashCorrect(BeautyLibrary *library, const BeautyImage *shineMask);

// One plane's correction over a box of the strength mask (quarter pixels, inclusive of its last row
// of cells): luma only darkens towards the low-pass value, chroma moves towards the mean of the
// low-pass value and the skin's mean. origin is the quarter position of the low-pass image's first
// sample. 0, -4 for a box outside the photo, -6 for a plane the format does not hold this way.
FaceEngineStatus Beauty_DeflashCorrectPlane(int plane, BeautyImage *photo, const BeautyImage *lowPass,
                                            const BeautyImage *strength, const BeautyRect *box,
                                            BeautyPoint origin, std::int32_t skinMean);

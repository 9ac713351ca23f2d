#pragma once

#include <cstdint>

#include "faceengine/module/beautymodule.h"

// Bending a template onto an eye: every triangle of the record's mesh maps its face-side corners (the
// face's landmarks) to its template-side corners (the record's reference points), and the luma under
// the mesh moves toward a target by the template's coverage.

// The Q16 template position (u, v) of pixel (x, y) in the destination triangle p, q, r whose template
// corners are tp, tq, tr. A triangle without area maps along its first two distinct corners.
void Beauty_MapPointToTemplate(const VTL_POINT *p, const VTL_POINT *q, const VTL_POINT *r, const VTL_POINT *tp,
                               const VTL_POINT *tq, const VTL_POINT *tr, std::int32_t x, std::int32_t y,
                               std::int32_t *u, std::int32_t *v);

// Stamps the record onto the face's eye: each luma sample Y under the mesh with template sample s
// becomes (256 Y + (t - Y) a) >> 8, a = (s L) >> 8. 0; 97 when the record lacks its mask, points,
// contour or triangles or the face its landmarks; -6 for a format without a luma rule; -3 when the
// span buffer cannot be allocated.
FaceEngineStatus Beauty_StampEyeTemplate(FaceAllocator *allocator, BeautyImage *image,
                                         const BeautyEyeTemplate *record, const BeautyFaceWork *face,
                                         std::int32_t target, std::int32_t strength);

// Beauty_StampEyeTemplate once the image is valid and both the record and the face are given; 97
// otherwise.
FaceEngineStatus Beauty_EyeMakeupStage(BeautyLibrary *library, BeautyImage *image,
                                       const BeautyEyeTemplate *record, BeautyFaceWork *face,
                                       std::int32_t target, std::int32_t strength);

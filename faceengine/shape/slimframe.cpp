/*
 * Carries a face's stored slimming frame from the size it was measured at onto the face's present
 * place in the bound image. The record's boxes are scaled first, because the centre and the corner
 * ratios come from the scaled head rectangle. The result is written only after the frame lookup
 * and the reference sizes have passed their checks.
 */
#include "faceengine/shape/slimframe.h"

#include "faceengine/analysis/cachedanalysis.h"
#include "faceengine/kit/fixedpoint.h"
#include "faceengine/kit/rectgeometry.h"

const BeautyFaceShape *Beauty_SlimFrameOf(const BeautyLibrary *library, std::int32_t faceId) {
  const BeautyFaceAnalysis *entry = Beauty_CachedFaceAnalysis(library, faceId);
  return entry && entry->faceShape.valid == 1 ? &entry->faceShape : nullptr;
}

bool Beauty_MapSlimFrame(const BeautyLibrary *library, const BeautyFaceWork &record, BeautySlimFace *face) {
  if (!record.active)
    return false;
  const BeautyFaceShape *frame = Beauty_SlimFrameOf(library, record.face.id);
  if (!frame || frame->refWidth == 0 || frame->refHeight == 0)
    return false;
  const std::int32_t fx = static_cast<std::int32_t>(library->bound.workToImageX);
  const std::int32_t fy = static_cast<std::int32_t>(library->bound.workToImageY);
  face->scaled = record.face;
  Beauty_ScaleRect(&record.face.rect, &face->scaled.rect, fx, fy);
  Beauty_ScaleRect(&record.face.eyeBox1, &face->scaled.eyeBox1, fx, fy);
  Beauty_ScaleRect(&record.face.eyeBox2, &face->scaled.eyeBox2, fx, fy);
  Beauty_ScaleRect(&record.face.thirdBox, &face->scaled.thirdBox, fx, fy);
  const BeautyRect &r = face->scaled.rect;
  face->centre = {r.x + r.width / 2, r.y + r.height / 2};
  // Size of the face against its reference, in 1024ths: a width of 300 against 200 gives 1536, so
  // a corner 40 right of the reference centre lands 60 right of the present one. The zero test
  // above protects both divisions.
  const std::int64_t ax = std::int64_t(r.width) * 1024 / frame->refWidth;
  const std::int64_t ay = std::int64_t(r.height) * 1024 / frame->refHeight;
  face->sideLeft = static_cast<std::int32_t>(Beauty_RoundShift(frame->sideLeft * ax, 10));
  face->sideRight = static_cast<std::int32_t>(Beauty_RoundShift(frame->sideRight * ay, 10));
  for (int i = 0; i < 4; ++i) {
    const BeautyPoint p = frame->corners[i];
    face->corners[i] = {face->centre.x + static_cast<std::int32_t>(Beauty_RoundShift((p.x - frame->refCentreX) * ax, 10)),
                        face->centre.y + static_cast<std::int32_t>(Beauty_RoundShift((p.y - frame->refCentreY) * ay, 10))};
  }
  return true;
}

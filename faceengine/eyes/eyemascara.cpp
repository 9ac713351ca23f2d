#include <algorithm>

#include "faceengine/eyes/eyefeatures.h"
#include "faceengine/eyes/eyelashline.h"
#include "faceengine/eyes/eyestatus.h"

namespace {

// The darkest tone near an eye: one more than the luma at which the darkest 1 % of the box of the
// eye's mesh is reached. 97 when the box lies outside the photo.
FaceEngineStatus eyeTarget(BeautyLibrary *library, const BeautyFaceWork &face, bool secondEye,
                           std::int32_t percent, std::int32_t *target) {
  const BeautyBoundState &b = library->bound;
  BeautyRect box;
  Beauty_LandmarkBoundingBox(static_cast<std::int32_t>(b.imageWidth), static_cast<std::int32_t>(b.imageHeight),
                             Beauty_EyeMeshContour(secondEye), 31, face.landmarks, &box);
  if (box.width <= 0 || box.height <= 0)
    return FaceStatus_NothingFound;
  return Beauty_RegionLumaPercentile(library, &b.region.image, &box, percent, target);
}

} // namespace

namespace {

// Eyes whose corners coincide (a face without landmarks has all of them at 0) have no mesh to bend.
bool eyesHaveCorners(const VTL_POINT *p) {
  return (p[15].x != p[12].x || p[15].y != p[12].y) && (p[18].x != p[21].x || p[18].y != p[21].y);
}

} // namespace

bool Beauty_EyeFeatureEligible(const BeautyFaceWork &r) {
  return r.active && r.prepared && r.face.eyeBox1.width != 0 && r.face.eyeBox1.height != 0 &&
         r.face.eyeBox2.width != 0 && r.face.eyeBox2.height != 0 && r.landmarkCount != 0 && r.landmarks &&
         eyesHaveCorners(r.landmarks);
}

FaceEngineStatus Beauty_EyeMakeupTarget(BeautyLibrary *library, const BeautyFaceWork &face, bool secondEye,
                                        std::int32_t percent, std::int32_t *target) {
  return eyeTarget(library, face, secondEye, percent, target);
}

FaceEngineStatus Beauty_EyelinerCurves(BeautyLibrary *library, BeautyFaceWork *record) {
  if (!record || !record->landmarks || record->landmarkCount == 0 || !eyesHaveCorners(record->landmarks))
    return FaceStatus_NothingFound;
  Beauty_FitTemplateToEye(record->landmarks);
  Beauty_WriteLidCurves(record->landmarks);
  // The upper lids' strokes follow the lash line the photo shows.
  if (library)
    Beauty_WriteLashLineCurves(&library->bound.region.image, record->landmarks);
  return FaceStatus_Ok;
}

FaceEngineStatus Beauty_ApplyMascara(BeautyLibrary *library) {
  if (!library || library->workCount <= 0 || !library->work)
    return FaceStatus_NothingFound;
  const BeautyConfigState &c = library->config;
  const std::int32_t upper = std::clamp<std::int32_t>(c.mascaraStyle1, 1, 6) - 1;
  const std::int32_t lower = std::clamp<std::int32_t>(c.mascaraStyle2, 1, 6) + 5;
  // Upper and lower lashes of the first eye, then of the second.
  BeautyEyeTemplate records[4] = {};
  EyeStatus status;
  // A record that could not be prepared stamps nothing; its failure is still reported.
  const FaceEngineStatus prepared[4] = {Beauty_PrepareLashTemplateFirstEye(library, &records[0], upper),
                                        Beauty_PrepareLashTemplateFirstEye(library, &records[1], lower),
                                        Beauty_PrepareLashTemplateSecondEye(library, &records[2], upper),
                                        Beauty_PrepareLashTemplateSecondEye(library, &records[3], lower)};
  for (const FaceEngineStatus p : prepared)
    if (p != FaceStatus_Ok)
      status.add(p);
  BeautyImage *image = &library->bound.region.image;
  for (std::int32_t i = 0; i < library->workCount; ++i) {
    BeautyFaceWork &face = library->work[i];
    if (!Beauty_EyeFeatureEligible(face))
      continue;
    Beauty_EyelinerCurves(library, &face);
    for (int eye = 0; eye < 2; ++eye) {
      std::int32_t target = 0;
      // An eye without a measurable target is left as it is.
      const FaceEngineStatus measured = eyeTarget(library, face, eye == 1, 1, &target);
      status.add(measured == FaceStatus_BadArgument ? FaceStatus_NothingFound : measured);
      if (measured != FaceStatus_Ok)
        continue;
      for (int k = 0; k < 2; ++k)
        status.add(Beauty_EyeMakeupStage(library, image, &records[2 * eye + k], &face, target, c.mascaraLevel));
    }
  }
  for (BeautyEyeTemplate &r : records)
    Beauty_FreeEyeWorkImages(library->allocator, &r);
  return status.code;
}

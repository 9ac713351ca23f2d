/*
 * Decides whether a face's landmarks are good enough to retouch by. Beauty_PrepareFace first tests
 * the landmarks against the image, then gets an upright, rescaled copy from
 * Beauty_ScaleFaceLandmarks, on which eye and lip points can be compared by plain x and y. The
 * copy belongs to Beauty_PrepareFace, which frees it through the library's allocator before
 * returning; the face's own landmarks are not changed.
 */
#include "faceengine/analysis/facepreparation.h"

#include <algorithm>

#include "faceengine/analysis/analysisstages.h"
#include "faceengine/kit/rectgeometry.h"

// Read through Beauty_CheckLandmarkOrder, landmark 12 is this eye's right corner and 15 its left,
// with 17 and 16 on the upper lid and 13 and 14 on the lower.
const std::int32_t Beauty_FirstEyeOrder[6] = {12, 17, 16, 15, 14, 13};
const std::int32_t Beauty_SecondEyeOrder[6] = {21, 20, 19, 18, 23, 22};

FaceEngineStatus Beauty_ScaleFaceLandmarks(FaceAllocator *allocator, std::int32_t referenceWidth,
                                           const BeautyFace *face, BeautyPoint **points) {
  if (!allocator || !face || !points || !face->landmarks || face->landmarkCount < BeautyLandmarkSet ||
      referenceWidth == 0)
    return FaceStatus_BadArgument;
  auto *out = static_cast<BeautyPoint *>(Beauty_Alloc(allocator, BeautyLandmarkSet * sizeof(BeautyPoint)));
  if (!out)
    return FaceStatus_OutOfMemory;
  std::int32_t angle = face->roll, distance = 0;
  Beauty_BoxCentresAngle(&face->eyeBox1, &face->eyeBox2, face->roll, &angle, &distance);
  // Q10 factor, widened to 64 bits before the multiplication: a face 300 wide with a reference of
  // 200 gives 1536, so a coordinate of 100 becomes 150.
  const std::int64_t factor = static_cast<std::int64_t>(face->rect.width) * 1024 / referenceWidth;
  const bool scale = face->rect.width != referenceWidth;
  const BeautyPoint centre = {face->rect.x + face->rect.width / 2, face->rect.y + face->rect.height / 2};
  for (int i = 0; i < BeautyLandmarkSet; ++i) {
    BeautyPoint p = {face->landmarks[i].x, face->landmarks[i].y};
    if (scale) {
      p.x = static_cast<std::int32_t>(Beauty_RoundShift(p.x * factor, 10));
      p.y = static_cast<std::int32_t>(Beauty_RoundShift(p.y * factor, 10));
    }
    Beauty_RotatePoint(p, centre, &out[i], angle);
  }
  *points = out;
  return FaceStatus_Ok;
}

std::int32_t Beauty_LandmarksInsideImage(const VTL_POINT *landmarks, std::int32_t count, std::int32_t width,
                                         std::int32_t height) {
  if (!landmarks || count < BeautyLandmarkSet)
    return 0;
  auto inside = [&](int i) {
    return landmarks[i].x >= 0 && landmarks[i].x < width && landmarks[i].y >= 0 && landmarks[i].y < height;
  };
  for (int i = 12; i <= 23; ++i)
    if (!inside(i))
      return 0;
  for (int i = 32; i <= 43; ++i)
    if (!inside(i))
      return 0;
  if (count >= BeautyLandmarksWithInnerLip)
    for (int i = 62; i <= 67; ++i)
      if (!inside(i))
        return 0;
  // An array of zeros passes the bounds tests above in a non-empty image, so one point with both
  // coordinates non-zero is needed before the landmarks count as located.
  for (int i = 0; i < BeautyLandmarkSet; ++i)
    if (landmarks[i].x != 0 && landmarks[i].y != 0)
      return 1;
  return 0;
}

std::int32_t Beauty_CheckLandmarkOrder(const BeautyPoint *points, const std::int32_t *indices) {
  if (!points || !indices)
    return 0;
  const BeautyPoint &right = points[indices[0]], &upperRight = points[indices[1]], &upperLeft = points[indices[2]],
                    &left = points[indices[3]], &lowerLeft = points[indices[4]], &lowerRight = points[indices[5]];
  const bool upperOrder = left.x < upperLeft.x && upperLeft.x < upperRight.x && upperRight.x < right.x;
  const bool lowerOrder = left.x < lowerLeft.x && lowerLeft.x < lowerRight.x && lowerRight.x < right.x;
  const bool above = upperLeft.y < lowerLeft.y && upperLeft.y < lowerRight.y && upperRight.y < lowerLeft.y &&
                     upperRight.y < lowerRight.y;
  return upperOrder && lowerOrder && above ? 1 : 0;
}

std::int32_t Beauty_PrepareFace(BeautyLibrary *library, std::uint32_t width, std::uint32_t height,
                                BeautyFaceWork *record) {
  if (!library || !record)
    return 0;
  const BeautyFace &face = record->face;
  if (!Beauty_LandmarksInsideImage(face.landmarks, face.landmarkCount, static_cast<std::int32_t>(width),
                                   static_cast<std::int32_t>(height)))
    return 0;
  // The face's own width as reference means no rescaling; a cache entry with the face's id
  // replaces it by the width stored there.
  std::int32_t reference = face.rect.width;
  if (library->cache && library->cacheCount > 0) {
    const BeautyFaceAnalysis *cache = Beauty_AnalysisCache(library);
    for (std::int32_t i = 0; i < library->cacheCount; ++i)
      if (cache[i].faceId == face.id) {
        reference = cache[i].eyeFaceWidth;
        break;
      }
  }
  BeautyPoint *p = nullptr;
  if (Beauty_ScaleFaceLandmarks(library->allocator, reference, &face, &p) != FaceStatus_Ok)
    return 1;
  bool usable = Beauty_CheckLandmarkOrder(p, Beauty_FirstEyeOrder) && Beauty_CheckLandmarkOrder(p, Beauty_SecondEyeOrder);
  // Landmarks 18 and 12 are the facing corners of the two eyes: the first eye must lie wholly left
  // of 18, and the second wholly right of 12.
  for (int i = 12; i <= 17 && usable; ++i)
    usable = p[18].x > p[i].x;
  for (int i = 18; i <= 23 && usable; ++i)
    usable = p[12].x < p[i].x;
  // y grows downwards, so the largest y is the lowest eye point. With it at 140, a lip point at
  // 140 already fails.
  std::int32_t lowestEye = p[12].y;
  for (int i = 13; i <= 23; ++i)
    lowestEye = std::max(lowestEye, p[i].y);
  for (int i = 32; i <= 43 && usable; ++i)
    usable = p[i].y > lowestEye;
  Beauty_Free(library->allocator, p);
  return usable ? 1 : 0;
}

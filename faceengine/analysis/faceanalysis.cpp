#include "faceengine/analysis/faceanalysis.h"

#include <algorithm>

FaceEngineStatus Beauty_AnalyseFaces(BeautyLibrary *, const BeautyImage *, const BeautyFace *, std::int32_t,
                                     void *) {
  return FaceStatus_Unsupported;
}

FaceEngineStatus Beauty_ScaleFaceLandmarks(FaceAllocator *allocator, std::int32_t referenceWidth,
                                           const BeautyFace *face, BeautyPoint **points) {
  if (!allocator || !face || !points || !face->landmarks || face->landmarkCount < 62 || referenceWidth == 0)
    return FaceStatus_BadArgument;
  auto *out = static_cast<BeautyPoint *>(Beauty_Alloc(allocator, 62 * sizeof(BeautyPoint)));
  if (!out)
    return FaceStatus_OutOfMemory;
  const std::int32_t factor = face->rect.width * 1024 / referenceWidth;
  const bool scale = face->rect.width != referenceWidth;
  const BeautyPoint centre = {face->rect.x + face->rect.width / 2, face->rect.y + face->rect.height / 2};
  for (int i = 0; i < 62; ++i) {
    BeautyPoint p = {face->landmarks[i].x, face->landmarks[i].y};
    if (scale) {
      p.x = static_cast<std::int32_t>(Beauty_RoundShift(static_cast<std::int64_t>(p.x) * factor, 10));
      p.y = static_cast<std::int32_t>(Beauty_RoundShift(static_cast<std::int64_t>(p.y) * factor, 10));
    }
    Beauty_RotatePoint(p, centre, &out[i], face->roll);
  }
  *points = out;
  return FaceStatus_Ok;
}

std::int32_t Beauty_LandmarksInsideImage(const VTL_POINT *landmarks, std::int32_t width,
                                         std::int32_t height) {
  if (!landmarks)
    return 0;
  for (int i = 0; i < 62; ++i) {
    if (landmarks[i].x < 0 || landmarks[i].y < 0 || landmarks[i].x >= width || landmarks[i].y >= height)
      return 0;
  }
  return 1;
}

std::int32_t Beauty_CheckLandmarkOrder(const BeautyPoint *points, const std::int32_t *indices) {
  if (!points || !indices)
    return 0;
  const BeautyPoint &first = points[indices[0]];
  const BeautyPoint &last = points[indices[3]];
  const std::int32_t low = std::min(first.x, last.x), high = std::max(first.x, last.x);
  for (int i : {1, 2, 4, 5}) {
    const BeautyPoint &p = points[indices[i]];
    if (p.x < low || p.x > high)
      return 0;
  }
  // Upper contour points above the lower ones facing them.
  return points[indices[1]].y <= points[indices[5]].y && points[indices[2]].y <= points[indices[4]].y ? 1 : 0;
}

FaceEngineStatus Beauty_RunFaceAnalysis(BeautyLibrary *, const BeautyImage *, const BeautyFace *, std::int32_t,
                                        void *) {
  return FaceStatus_Unsupported;
}

std::int32_t Beauty_PrepareFace(BeautyLibrary *, std::uint32_t, std::uint32_t, BeautyFaceWork *) {
  return 0;
}

FaceEngineStatus Beauty_PrepareFaceRegions(BeautyLibrary *, BeautyFaceWork *, std::int32_t, std::uint32_t,
                                           std::uint32_t) {
  return FaceStatus_Unsupported;
}

std::int32_t Beauty_CachedEyeWindows(const BeautyFaceCacheRecord *, BeautyRect *, std::int32_t *) {
  return 0;
}

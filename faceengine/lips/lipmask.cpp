/*
 * Turns the lip landmarks of a face into a soft mask and supplies the landmark list, the spline
 * knots and the blend rectangle that go with it. To build a mask, the landmarks are copied and
 * their mouth corners corrected, four contours are fitted on a reduced grid, and the contours are
 * walked line by line. The first two walks teach the colours of lips and teeth to a LipInnerEdge,
 * the third paints the lip runs without the teeth cells, and the feathering comes last. The
 * landmark list must be initialised before use and released afterwards.
 */
#include "faceengine/lips/lipmask.h"

#include <algorithm>
#include <cstring>

#include "faceengine/analysis/facepreparation.h"
#include "faceengine/analysis/outerlipscorner.h"
#include "faceengine/kit/boxfilter.h"
#include "faceengine/lips/lipframe.h"
#include "faceengine/lips/lipinneredge.h"

FaceEngineStatus Beauty_InitLipLandmarkList(FaceAllocator *allocator, BeautyLipPointSet *set) {
  // Cleared before the allocation, so that after a failure the set holds a null buffer and empty
  // images and can still be given to Beauty_FreeImagePair.
  std::memset(static_cast<void *>(set), 0, sizeof *set);
  set->points = static_cast<VTL_POINT *>(Beauty_Alloc(allocator, FaceLandmarkPoints * sizeof(VTL_POINT)));
  if (!set->points)
    return FaceStatus_OutOfMemory;
  std::memset(static_cast<void *>(set->points), 0, FaceLandmarkPoints * sizeof(VTL_POINT));
  for (int i = 0; i < 12; ++i)
    set->indices[i] = static_cast<std::uint8_t>(32 + i);
  set->indexCount = 12;
  return FaceStatus_Ok;
}

void Beauty_FreeImagePair(FaceAllocator *allocator, BeautyLipPointSet *set) {
  if (!allocator || !set)
    return;
  for (BeautyImage &image : set->images)
    Beauty_ImageFree(allocator, &image);
  Beauty_Free(allocator, set->points);
  std::memset(static_cast<void *>(set), 0, sizeof *set);
}

// Slot 0 of both arrays is left untouched, so they need room for n + 1 entries.
std::int32_t Beauty_PrepareSplineKnots(const VTL_POINT *points, std::int64_t *keys, std::int64_t *values,
                                       std::int32_t byX, std::int32_t n) {
  for (std::int32_t i = 0; i < n; ++i) {
    keys[i + 1] = byX ? points[i].x : points[i].y;
    values[i + 1] = byX ? points[i].y : points[i].x;
  }
  // A cubic spline needs distinct keys. Moving one key can make it equal to an earlier one, so the
  // scan repeats until nothing changes: 6, 5, 5 becomes 6, 5, 6 in the first scan and 6, 5, 7 in
  // the second.
  for (bool changed = true; changed;) {
    changed = false;
    for (std::int32_t i = 1; i <= n; ++i)
      for (std::int32_t j = i + 1; j <= n; ++j)
        if (keys[j] == keys[i]) {
          keys[j] = keys[i] + 1;
          changed = true;
        }
  }
  // Each key is swapped together with its value, so a point stays whole while the keys are put in
  // ascending order.
  for (std::int32_t pass = 1; pass < n; ++pass)
    for (std::int32_t i = 1; i < n; ++i)
      if (keys[i] > keys[i + 1]) {
        std::swap(keys[i], keys[i + 1]);
        std::swap(values[i], values[i + 1]);
      }
  return n;
}

bool Beauty_LipPointsOf(BeautyLibrary *library, const BeautyFaceWork &record, VTL_POINT *points) {
  if (!library || !record.landmarks || record.landmarkCount < BeautyLandmarksWithInnerLip)
    return false;
  // The corners are moved in this copy only, so the record's landmarks stay as they were. When the
  // result is false, callers fall back to those landmarks.
  std::memcpy(static_cast<void *>(points), record.landmarks, BeautyLandmarksWithInnerLip * sizeof(VTL_POINT));
  Beauty_MoveInMouthCorners(&library->allocator, &library->bound.region.image, points);
  return true;
}

FaceEngineStatus Beauty_BuildLipMask(BeautyLibrary *library, BeautyFaceWork *record, BeautyLipPointSet *set,
                                     BeautyImage *mask) {
  if (!library || !record || !record->landmarks || !set || set->indexCount < 1 || !mask)
    return FaceStatus_BadArgument;
  VTL_POINT points[BeautyLandmarksWithInnerLip];
  const VTL_POINT *landmarks = Beauty_LipPointsOf(library, *record, points) ? points : record->landmarks;
  BeautyLipFrame frame;
  Beauty_LipFrameOf(library->bound.imageWidth, library->bound.imageHeight, landmarks, set, &frame);
  FaceEngineStatus status =
      Beauty_ImageAllocGray(library->allocator, mask, static_cast<std::uint32_t>(frame.maskWidth),
                            static_cast<std::uint32_t>(frame.maskHeight));
  if (status != FaceStatus_Ok)
    return status;
  std::memset(mask->planes[0].data, 0, static_cast<std::size_t>(frame.maskWidth) * frame.maskHeight);

  BeautyLipContour upper, lower, upperInner, lowerInner;
  FaceAllocator *const *slot = &library->allocator;
  status = Beauty_LipContourInit(slot, landmarks, Beauty_UpperOuterLip, 7, frame, &upper);
  if (status == FaceStatus_Ok)
    status = Beauty_LipContourInit(slot, landmarks, Beauty_LowerOuterLip, 7, frame, &lower);
  if (status == FaceStatus_Ok)
    status = Beauty_LipContourInit(slot, landmarks, Beauty_UpperInnerLip, 5, frame, &upperInner);
  if (status == FaceStatus_Ok)
    status = Beauty_LipContourInit(slot, landmarks, Beauty_LowerInnerLip, 5, frame, &lowerInner);
  if (status != FaceStatus_Ok)
    return status;

  // Line positions come from the upper outer contour; those off the mask draw nothing.
  const std::int32_t across = Beauty_LipAcross(frame);
  const std::int64_t first = std::max<std::int64_t>(upper.keys[1], 0);
  const std::int64_t last = std::min<std::int64_t>(upper.keys[upper.count], Beauty_LipLineCount(frame) - 1);
  // Cross positions of the upper outer, lower outer, upper inner and lower inner contour on one
  // line. They ascend as a, c, d, b across an open mouth when normal is set, and as b, d, c, a
  // otherwise.
  struct Line {
    std::int32_t a, b, c, d;
  };
  auto at = [&](std::int64_t p) {
    return Line{Beauty_LipContourAt(upper, p, across), Beauty_LipContourAt(lower, p, across),
                Beauty_LipContourAt(upperInner, p, across), Beauty_LipContourAt(lowerInner, p, across)};
  };
  // The lips' and the teeth's colours of an open mouth, so that the runs keep off the teeth.
  LipInnerEdge edge(slot, &library->bound.region.image, frame);
  // Any other failure, such as the status kept for an empty feather region, is tolerated: without
  // samples teethCells returns 0 and the runs are painted in full.
  if (edge.status() == FaceStatus_OutOfMemory)
    return FaceStatus_OutOfMemory;
  // Two walks are needed because the teeth are picked from the opening by its mean luma, which is
  // known only after the first. Both must be closed by endPass before teethCells is asked below.
  for (int pass = 0; pass < 2 && across >= 3; ++pass) {
    for (std::int64_t p = first; p <= last; ++p) {
      const Line l = at(p);
      const std::int32_t line = static_cast<std::int32_t>(p);
      if (l.c == l.d)
        continue;
      if (frame.normal) {
        // The three ranges meet without overlap. With a = 10, c = 16, d = 24 and b = 32, the upper
        // lip gets 10 to 14, the opening 15 to 24 and the lower lip 25 to 31.
        edge.learnLip(0, line, l.a, l.c - 1);
        edge.learnLip(1, line, l.d + 1, l.b);
        edge.learnOpening(line, l.c - 1, l.d + 1);
      } else {
        edge.learnLip(0, line, l.c + 1, l.a);
        edge.learnLip(1, line, l.b, l.d - 1);
        edge.learnOpening(line, l.d - 1, l.c + 1);
      }
    }
    edge.endPass();
  }
  if (across >= 3) {
    // The outer quarters of the mouth, where the teeth may lie in shadow.
    const std::int64_t quarter = (last - first) / 4;
    for (std::int64_t p = first; p <= last; ++p) {
      const Line l = at(p);
      const std::int32_t line = static_cast<std::int32_t>(p);
      const bool corner = p - first < quarter || last - p < quarter;
      if (frame.normal) {
        // Where the inner contours meet, the mouth is closed on this line and one run covers both
        // lips.
        if (l.c == l.d) {
          Beauty_LipFillRun(mask, frame, line, l.a, l.b);
        } else {
          // The search starts at the run's last cell, c - 2, and walks back towards a. Its limit
          // is the run's length, so at most the whole run is given up: for 10 to 14 with two teeth
          // cells, 10 to 12 is painted.
          Beauty_LipFillRun(mask, frame, line, l.a,
                            l.c - 1 - edge.teethCells(0, line, l.c - 2, -1, l.c - 1 - l.a, corner));
          Beauty_LipFillRun(mask, frame, line,
                            l.d + 1 + edge.teethCells(1, line, l.d + 1, 1, l.b - l.d - 1, corner), l.b);
        }
      } else if (l.c == l.d) {
        Beauty_LipFillRun(mask, frame, line, l.b, l.a);
      } else {
        // Mirrored case: the upper lip's teeth side is now the low end of its run and the lower
        // lip's is the high end, so the search directions swap.
        Beauty_LipFillRun(mask, frame, line,
                          l.c + 1 + edge.teethCells(0, line, l.c + 1, 1, l.a - l.c - 1, corner), l.a);
        Beauty_LipFillRun(mask, frame, line, l.b,
                          l.d - 1 - edge.teethCells(1, line, l.d - 2, -1, l.d - 1 - l.b, corner));
      }
    }
  }

  // Feathering has to follow the painting, since the runs write hard 255 values. The second pass
  // smooths the ramp left by the first.
  if (frame.feather.width > 0 && frame.feather.height > 0) {
    for (int pass = 0; pass < 2 && status == FaceStatus_Ok; ++pass)
      status = Beauty_BoxFilter(library->allocator, mask, &frame.feather, 3);
  }
  return status;
}

BeautyRect Beauty_LipBlendRect(std::int32_t width, std::int32_t height, const VTL_POINT *landmarks,
                               const BeautyLipPointSet *set) {
  BeautyRect none = {0, 0, 0, 0};
  if (!landmarks || !set || width <= 0 || height <= 0)
    return none;
  // Starts as an inverted box. With no indices x1 stays at -1, which gives the empty rectangle
  // below.
  std::int32_t x0 = width, y0 = height, x1 = -1, y1 = -1;
  for (std::int32_t i = 0; i < set->indexCount; ++i) {
    const std::int32_t x = std::clamp(landmarks[set->indices[i]].x, 0, width - 1);
    const std::int32_t y = std::clamp(landmarks[set->indices[i]].y, 0, height - 1);
    x0 = std::min(x0, x), y0 = std::min(y0, y);
    x1 = std::max(x1, x), y1 = std::max(y1, y);
  }
  if (x1 < 0)
    return none;
  const std::int32_t w = x1 - x0 + 1, h = y1 - y0 + 1;
  BeautyRect r;
  // For lips from x = 101 to 201, w is 101 and the margin 20: x becomes 81, rounded to 80, and the
  // width 141, rounded to 140.
  r.x = std::max(0, x0 - w / 5) & ~1;
  r.y = std::max(0, y0 - h / 5) & ~1;
  r.width = std::min(w + 2 * (w / 5), width - r.x) & ~1;
  r.height = std::min(h + 2 * (h / 5), height - r.y) & ~1;
  return r;
}

/*
 * Paints a coloured band along the outer lip contour of each usable face in the bound photo. The
 * blend curves and the lip landmark list are made once and shared by the faces. Each face then
 * gets its own small mask: the two outer lip splines are traced into it line by line, a box filter
 * softens the result, and the colour blend uses it to weight the curves. The mask is released
 * before the next face starts, the landmark list after the last one.
 */
#include "faceengine/lips/lipliner.h"

#include <algorithm>
#include <cstring>

#include "faceengine/analysis/facepreparation.h"
#include "faceengine/kit/boxfilter.h"
#include "faceengine/kit/fixedpoint.h"
#include "faceengine/lips/colourblend.h"
#include "faceengine/lips/featurestatus.h"
#include "faceengine/lips/lipframe.h"
#include "faceengine/lips/lipmask.h"

namespace {

// Sets one mask cell, given as (key position, cross position), when it lies on the mask.
void setCell(BeautyImage *mask, const BeautyLipFrame &frame, std::int64_t key, std::int32_t across) {
  // The blocks that drawOutline sets may run past the contour's ends and the mask's edges, so the
  // bounds are tested here for each cell.
  if (key < 0 || key >= Beauty_LipLineCount(frame) || across < 0 || across >= Beauty_LipAcross(frame))
    return;
  const std::int32_t row = frame.vertical ? static_cast<std::int32_t>(key) : across;
  const std::int32_t column = frame.vertical ? across : static_cast<std::int32_t>(key);
  mask->planes[0].data[static_cast<std::ptrdiff_t>(row) * mask->planes[0].stride + column] = 255;
}

// A twelfth of the distance between the middles of the upper and the lower outer lip, in mask cells.
std::int32_t bandThickness(const VTL_POINT *p, std::int32_t scale) {
  const std::int64_t dx = (p[34].x + p[35].x + p[36].x) / 3 - (p[40].x + p[41].x + p[42].x) / 3;
  const std::int64_t dy = (p[34].y + p[35].y + p[36].y) / 3 - (p[40].y + p[41].y + p[42].y) / 3;
  const std::uint64_t squared = static_cast<std::uint64_t>(dx * dx + dy * dy);
  // With the two middles 240 photo pixels apart and a scale of 4, the band is 240 / 12 / 4 = 5
  // cells deep. The clamp keeps at least one cell for a very small mouth.
  const std::int64_t r = static_cast<std::int64_t>(Beauty_IntSqrt64(squared) / 12) / scale;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(r, 1, 1 << 20));
}

// Reads both contours at the same lines, those between the first and the last knot of the upper
// one. The mask must come in cleared, because cells are only set to 255 here.
FaceEngineStatus drawOutline(BeautyLibrary *library, const VTL_POINT *landmarks, const BeautyLipFrame &frame,
                             BeautyImage *mask) {
  BeautyLipContour upper, lower;
  FaceEngineStatus status =
      Beauty_LipContourInit(&library->allocator, landmarks, Beauty_UpperOuterLip, 7, frame, &upper);
  if (status == FaceStatus_Ok)
    status = Beauty_LipContourInit(&library->allocator, landmarks, Beauty_LowerOuterLip, 7, frame, &lower);
  if (status != FaceStatus_Ok)
    return status;
  const std::int32_t across = Beauty_LipAcross(frame);
  // Contour positions are kept in 1 .. across - 2, a range that is empty below three cells, so the
  // mask stays blank and this counts as success.
  if (across < 3)
    return FaceStatus_Ok;
  const std::int32_t r = bandThickness(landmarks, frame.scale);
  // Lines whose runs cannot reach the mask draw nothing.
  const std::int64_t first = std::max<std::int64_t>(upper.keys[1], -r);
  const std::int64_t last = std::min<std::int64_t>(upper.keys[upper.count], Beauty_LipLineCount(frame) + r);
  for (std::int64_t p = first; p <= last; ++p) {
    const std::int32_t a = Beauty_LipContourAt(upper, p, across), b = Beauty_LipContourAt(lower, p, across);
    // The upper lip has the smaller cross position only when normal is set. Ordering the two lets
    // both bands grow inwards from lo and hi.
    const std::int32_t lo = frame.normal ? a : b, hi = frame.normal ? b : a;
    // At most half the gap, so the two bands cannot overlap near the corners. With lo = 10, hi =
    // 19 and r = 6, t is 4 and the bands take cells 10 to 13 and 15 to 18.
    const std::int32_t t = std::min(r, (hi - lo) / 2);
    if (t <= 0)
      continue;
    const std::int64_t start = p - (t >> 1);
    // Each line sets blocks r lines long instead of single runs. Where the contour is steep, the
    // runs of neighbouring lines could lie apart and leave gaps in the band.
    for (std::int32_t k = 0; k < t; ++k)
      for (std::int64_t key = start; key < start + r; ++key) {
        setCell(mask, frame, key, lo + k);
        setCell(mask, frame, key, hi - t + k);
      }
  }
  if (frame.feather.width > 0 && frame.feather.height > 0)
    status = Beauty_BoxFilter(library->allocator, mask, &frame.feather, 3);
  return status;
}

FaceEngineStatus lineFace(BeautyLibrary *library, const BeautyFaceWork &record, const BeautyLipPointSet &set,
                          const std::uint8_t *const *curves) {
  const BeautyBoundState &b = library->bound;
  const BeautyRect rect =
      Beauty_LipBlendRect(static_cast<std::int32_t>(b.imageWidth), static_cast<std::int32_t>(b.imageHeight),
                          record.landmarks, &set);
  VTL_POINT points[BeautyLandmarksWithInnerLip];
  const VTL_POINT *landmarks = Beauty_LipPointsOf(library, record, points) ? points : record.landmarks;
  BeautyLipFrame frame;
  Beauty_LipFrameOf(b.imageWidth, b.imageHeight, landmarks, &set, &frame);
  BeautyImage mask{};
  FaceEngineStatus status =
      Beauty_ImageAllocGray(library->allocator, &mask, static_cast<std::uint32_t>(frame.maskWidth),
                            static_cast<std::uint32_t>(frame.maskHeight));
  if (status == FaceStatus_Ok) {
    // The mask is cleared as one block and passed to the blend with maskWidth as its row length,
    // so its rows must follow each other without padding.
    std::memset(mask.planes[0].data, 0, static_cast<std::size_t>(frame.maskWidth) * frame.maskHeight);
    status = drawOutline(library, landmarks, frame, &mask);
  }
  if (status == FaceStatus_Ok)
    status = Beauty_BlendColourInMask(&library->bound.region.image, &rect, curves[0], curves[1], curves[2],
                                      mask.planes[0].data, frame.maskWidth);
  Beauty_ImageFree(library->allocator, &mask);
  return status;
}

} // namespace

FaceEngineStatus Beauty_ApplyLipliner(BeautyLibrary *library) {
  if (!library || library->workCount <= 0 || !library->work)
    return FaceStatus_NothingFound;
  BeautyLipPointSet set;
  if (Beauty_InitLipLandmarkList(library->allocator, &set) != FaceStatus_Ok) {
    Beauty_FreeImagePair(library->allocator, &set);
    return FaceStatus_OutOfMemory;
  }
  const BeautyConfigState &c = library->config;
  // A level of 100 gives 409600 / 280 = 1462. The luma table below takes half of that, 731, so the
  // liner shifts the colour more strongly than the brightness.
  const std::int32_t strength = c.liplinerLevel * 4096 / 280;
  std::uint8_t ty[256], tcb[256], tcr[256];
  Beauty_BuildBlendTable(strength, c.liplinerColour[1], tcb);
  Beauty_BuildBlendTable(strength, c.liplinerColour[2], tcr);
  Beauty_BuildBlendTable(strength / 2, c.liplinerColour[0], ty);
  const std::uint8_t *curves[3] = {ty, tcb, tcr};
  BeautyFeatureStatus status;
  for (std::int32_t i = 0; i < library->workCount; ++i) {
    const BeautyFaceWork &record = library->work[i];
    if (!record.active || !record.prepared || record.landmarkCount == 0 || !record.landmarks)
      continue;
    status.add(lineFace(library, record, set, curves));
  }
  Beauty_FreeImagePair(library->allocator, &set);
  return status.code;
}

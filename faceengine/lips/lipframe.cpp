/*
 * Sets up the geometry for drawing a lip mask and writes its filled runs. Beauty_LipFrameOf comes
 * first: it fixes the mask's scale, the feather rectangle and the mouth's direction.
 * Beauty_LipContourInit then fits a spline through lip points in mask cells, Beauty_LipContourAt
 * reads a border position from it, and Beauty_LipFillRun fills between two positions on one line.
 */
#include "faceengine/lips/lipframe.h"

#include <algorithm>
#include <cstring>

#include "faceengine/analysis/cubicspline.h"
#include "faceengine/lips/lipmask.h"

// Each list runs from corner 32 to corner 38, so upper and lower curves meet at both ends.
const std::int32_t Beauty_UpperOuterLip[7] = {32, 33, 34, 35, 36, 37, 38};
const std::int32_t Beauty_LowerOuterLip[7] = {32, 43, 42, 41, 40, 39, 38};
const std::int32_t Beauty_UpperInnerLip[5] = {32, 62, 63, 64, 38};
const std::int32_t Beauty_LowerInnerLip[5] = {32, 65, 66, 67, 38};

namespace {

constexpr std::int64_t kMaskCells = 0x400000;

// The largest power of two not above s, at most 4; 1 for s up to 1.
std::int32_t lipScale(std::int32_t s) {
  if (s <= 1)
    return 1;
  return s >= 4 ? 4 : (s >= 2 ? 2 : 1);
}

} // namespace

void Beauty_LipFrameOf(std::uint32_t width, std::uint32_t height, const VTL_POINT *landmarks,
                       const BeautyLipPointSet *set, BeautyLipFrame *frame) {
  std::memset(frame, 0, sizeof *frame);
  std::int32_t minX = landmarks[32].x, maxX = minX, minY = landmarks[32].y, maxY = minY;
  for (std::int32_t index : Beauty_UpperOuterLip) {
    minX = std::min(minX, landmarks[index].x);
    maxX = std::max(maxX, landmarks[index].x);
    minY = std::min(minY, landmarks[index].y);
    maxY = std::max(maxY, landmarks[index].y);
  }
  const std::int64_t lipW = std::int64_t(maxX) - minX, lipH = std::int64_t(maxY) - minY;

  std::int64_t f = 1;
  // Doubles the scale until the mask has at most 4194304 cells: a 4000 x 3000 photo stops at 2,
  // with 2000 x 1500 cells.
  while ((std::int64_t(width) / f) * (std::int64_t(height) / f) > kMaskCells)
    f *= 2;
  // A large mouth may raise the scale further but never lower it: an extent of 260 pixels gives
  // 260 / 50 = 5 and so 4.
  f = std::max<std::int64_t>(f, lipScale(static_cast<std::int32_t>(std::max(lipW, lipH) / 50)));
  frame->scale = static_cast<std::int32_t>(f);
  frame->maskWidth = static_cast<std::int32_t>(width / f);
  frame->maskHeight = static_cast<std::int32_t>(height / f);

  std::int32_t x0 = landmarks[set->indices[0]].x, x1 = x0, y0 = landmarks[set->indices[0]].y, y1 = y0;
  for (std::int32_t i = 1; i < set->indexCount; ++i) {
    const VTL_POINT p = landmarks[set->indices[i]];
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  }
  x0 = std::max(0, x0), y0 = std::max(0, y0);
  x1 = std::min<std::int64_t>(x1, width), y1 = std::min<std::int64_t>(y1, height);
  const std::int32_t bx = static_cast<std::int32_t>((x0 / f) & ~1),
                     by = static_cast<std::int32_t>((y0 / f) & ~1);
  const std::int32_t bw = static_cast<std::int32_t>(((std::int64_t(x1) + 1 - x0) / f) & ~1);
  const std::int32_t bh = static_cast<std::int32_t>(((std::int64_t(y1) + 1 - y0) / f) & ~1);
  BeautyRect &r = frame->feather;
  // Widens the box by a fifth on each side and keeps it inside the mask with even edges: bx = 40
  // and bw = 100 give x = 20 and width 140. A box outside the mask ends up with width or height 0.
  r.x = std::min(std::max(0, bx - bw / 5), frame->maskWidth) & ~1;
  r.y = std::min(std::max(0, by - bh / 5), frame->maskHeight) & ~1;
  r.width = std::max(0, std::min(bw + 2 * (bw / 5), frame->maskWidth - r.x)) & ~1;
  r.height = std::max(0, std::min(bh + 2 * (bh / 5), frame->maskHeight - r.y)) & ~1;

  // A tie counts as vertical. normal then tells whether corner 32 lies below corner 38, or left of
  // it for a level mouth.
  frame->vertical = lipH >= lipW ? 1 : 0;
  frame->normal = frame->vertical ? (landmarks[32].y > landmarks[38].y) : (landmarks[32].x < landmarks[38].x);
}

FaceEngineStatus Beauty_LipContourInit(FaceAllocator *const *allocatorSlot, const VTL_POINT *landmarks,
                                       const std::int32_t *indices, std::int32_t count,
                                       const BeautyLipFrame &frame, BeautyLipContour *contour) {
  // Room for the longest lip list, so count must not exceed 7.
  VTL_POINT points[7];
  for (std::int32_t i = 0; i < count; ++i)
    points[i] = {landmarks[indices[i]].x / frame.scale, landmarks[indices[i]].y / frame.scale};
  contour->count =
      Beauty_PrepareSplineKnots(points, contour->keys, contour->values, frame.vertical ? 0 : 1, count);
  return Beauty_SplineInit(allocatorSlot, contour->keys, contour->values, count, contour->second);
}

std::int32_t Beauty_LipContourAt(const BeautyLipContour &contour, std::int64_t p, std::int32_t across) {
  std::int64_t v = contour.values[1];
  Beauty_SplineEval(contour.keys, contour.values, contour.second, contour.count, p, &v);
  // Keeps the border one cell away from either edge: 100 cells across allow 1..98.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 1, std::max(1, across - 2)));
}

// Fills the half-open run from..to with 255 after clipping it; an empty run or a line outside the
// mask is ignored. For a vertical mouth p is a row and the run is contiguous, otherwise p is a
// column and each cell is a stride apart.
void Beauty_LipFillRun(BeautyImage *mask, const BeautyLipFrame &frame, std::int32_t p, std::int32_t from,
                       std::int32_t to) {
  if (p < 0 || p >= Beauty_LipLineCount(frame))
    return;
  from = std::max(from, 0);
  to = std::min(to, Beauty_LipAcross(frame));
  if (to <= from)
    return;
  std::uint8_t *data = mask->planes[0].data;
  const std::int32_t stride = mask->planes[0].stride;
  if (frame.vertical) {
    std::memset(data + static_cast<std::ptrdiff_t>(p) * stride + from, 255,
                static_cast<std::size_t>(to - from));
    return;
  }
  for (std::int32_t row = from; row < to; ++row)
    data[static_cast<std::ptrdiff_t>(row) * stride + p] = 255;
}

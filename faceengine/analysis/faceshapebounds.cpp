/*
 * Decides whether each measured head box can be used next to the other faces.
 * Beauty_FaceShapeBounds maps a box from the rectangle it was measured on to the face's present
 * one, and Beauty_CheckFaceShapeOverlap tests the result against the other faces, clearing the
 * valid flag or setting the slimming bit. Blocks have to be measured before the check runs. The
 * flag is shared state: clearing it for one face changes what later faces are compared with.
 */
#include "faceengine/analysis/faceshapebounds.h"

#include <algorithm>

#include "faceengine/analysis/analysisstages.h"
#include "faceengine/kit/fixedpoint.h"

namespace {

// A pure lookup: unlike Beauty_FaceShapeEntry it does not claim a free entry, so a face without
// one is simply left out.
BeautyFaceAnalysis *entryOf(BeautyFaceAnalysis *cache, std::int32_t count, std::int32_t faceId) {
  if (!cache)
    return nullptr;
  for (std::int32_t i = 0; i < count; ++i)
    if (cache[i].faceId == faceId)
      return &cache[i];
  return nullptr;
}

std::int32_t scaleQ10(std::int64_t v, std::int64_t factor) {
  return static_cast<std::int32_t>(Beauty_RoundShift(v * factor, 10));
}

std::int64_t cross(BeautyPoint a, BeautyPoint b) {
  return std::int64_t(a.x) * b.y - std::int64_t(a.y) * b.x;
}

// With the corners clockwise on screen, a point inside gives a positive cross product on all four
// edges. For an edge from (0, 0) to (10, 0), the point (5, 5) gives 50; a point on the edge gives
// 0 and counts as outside.
bool strictlyInsideBox(const BeautyPoint *p, BeautyPoint q) {
  for (int i = 0; i < 4; ++i) {
    const BeautyPoint a = p[i], b = p[(i + 1) % 4];
    if (cross({b.x - a.x, b.y - a.y}, {q.x - a.x, q.y - a.y}) <= 0)
      return false;
  }
  return true;
}

bool strictlyInsideRect(const BeautyRect &r, BeautyPoint q) {
  return r.x < q.x && q.x < r.x + r.width - 1 && r.y < q.y && q.y < r.y + r.height - 1;
}

bool fails(BeautyLibrary *library, const BeautyFace *faces, std::int32_t count, std::int32_t i,
           const BeautyFaceShape &shape, const BeautyRect &own) {
  for (std::int32_t j = 0; j < count; ++j) {
    if (j == i)
      continue;
    const BeautyRect &r = faces[j].rect;
    const BeautyPoint corners[4] = {{r.x, r.y},
                                    {r.x + r.width - 1, r.y},
                                    {r.x + r.width - 1, r.y + r.height - 1},
                                    {r.x, r.y + r.height - 1}};
    for (const BeautyPoint &corner : corners)
      if (strictlyInsideBox(shape.corners, corner))
        return true;
    for (const BeautyPoint &corner : shape.corners)
      if (strictlyInsideRect(r, corner))
        return true;
    // Empty bounds mean the other face has no valid block, which includes one turned down earlier
    // in the same check. Its plain rectangle has still been tested above.
    BeautyRect other{};
    Beauty_FaceShapeBounds(library, &faces[j], &other);
    if (other.width == 0 && other.height == 0)
      continue;
    // Boxes that merely touch count as overlapping. The one with the smaller area then fails; with
    // equal areas neither fails on this test.
    const bool overlap = std::max(own.x, other.x) <= std::min(own.x + own.width, other.x + other.width) &&
                         std::max(own.y, other.y) <= std::min(own.y + own.height, other.y + other.height);
    if (overlap && std::int64_t(own.width) * own.height < std::int64_t(other.width) * other.height)
      return true;
  }
  return false;
}

} // namespace

void Beauty_FaceShapeBounds(BeautyLibrary *library, const BeautyFace *face, BeautyRect *rectangle) {
  if (!rectangle)
    return;
  *rectangle = {0, 0, 0, 0};
  if (!library || !face || library->cacheCount < 1)
    return;
  const BeautyFaceAnalysis *entry = entryOf(Beauty_AnalysisCache(library), library->cacheCount, face->id);
  // A block without its reference size cannot be mapped.
  if (!entry || !entry->faceShape.valid || entry->faceShape.refWidth == 0 || entry->faceShape.refHeight == 0)
    return;
  const BeautyFaceShape &shape = entry->faceShape;
  const BeautyRect &r = face->rect;
  // Q10 ratio of the present size to the measured size. A block measured at width 200 and used at
  // 300 gives 1536, so a corner 100 right of the old centre lands 150 right of the new one.
  const std::int64_t fx = std::int64_t(r.width) * 1024 / shape.refWidth;
  const std::int64_t fy = std::int64_t(r.height) * 1024 / shape.refHeight;
  const std::int32_t cx = r.x + r.width / 2, cy = r.y + r.height / 2;
  std::int32_t xmin = INT32_MAX, ymin = INT32_MAX, xmax = INT32_MIN, ymax = INT32_MIN;
  for (const BeautyPoint &p : shape.corners) {
    const std::int32_t x = cx + scaleQ10(p.x - shape.refCentreX, fx);
    const std::int32_t y = cy + scaleQ10(p.y - shape.refCentreY, fy);
    xmin = std::min(xmin, x);
    xmax = std::max(xmax, x);
    ymin = std::min(ymin, y);
    ymax = std::max(ymax, y);
  }
  const std::int32_t width = static_cast<std::int32_t>(library->bound.imageWidth);
  const std::int32_t height = static_cast<std::int32_t>(library->bound.imageHeight);
  // The last column and row are inclusive, hence width - 1 and the + 1 in the final size.
  xmin = std::max(xmin, 0);
  ymin = std::max(ymin, 0);
  if (xmax >= width)
    xmax = width - 1;
  if (ymax >= height)
    ymax = height - 1;
  *rectangle = {xmin, ymin, xmax - xmin + 1, ymax - ymin + 1};
}

void Beauty_CheckFaceShapeOverlap(BeautyLibrary *library, const BeautyFace *faces, std::int32_t count,
                                  BeautyFaceAnalysis *cache) {
  if (!library || !faces)
    return;
  for (std::int32_t i = 0; i < count; ++i) {
    // The cache passed in has to be the library's own: flags are changed here through the
    // argument, while Beauty_FaceShapeBounds reads the blocks through Beauty_AnalysisCache.
    BeautyFaceAnalysis *entry = entryOf(cache, library->cacheCount, faces[i].id);
    if (!entry || !entry->faceShape.valid)
      continue;
    BeautyRect own{};
    Beauty_FaceShapeBounds(library, &faces[i], &own);
    if ((own.width == 0 && own.height == 0) || fails(library, faces, count, i, entry->faceShape, own)) {
      entry->faceShape.valid = 0;
      continue;
    }
    entry->faceShape.valid = 1;
    entry->readyFeatures |= BeautyFeature_FaceSlimming;
  }
}

/*
 * Finds the source rectangle a destination rectangle of the warp reads by looking at its border,
 * not its interior. Beauty_WarpSourceBounds has the mesh built, then tests the four edges against
 * the warp's deformations. An edge within a deformation's reach is walked pixel by pixel through
 * the mesh, with the evaluation the warp's mode asks for; an edge out of reach is taken to map
 * onto itself, which saves the walk. The reach tests work in mesh units times 256, the rectangles
 * in whole pixels.
 */
#include "faceengine/shape/warpbounds.h"

#include <algorithm>
#include <climits>

#include "faceengine/shape/warpmesh.h"

namespace {

struct MeshScale {
  std::int64_t sx, sy;
};

// Factors from bound-image pixels to mesh units times 256. A mesh width of 640 over a bound width
// of 320 gives 512, so pixel 10 becomes 5120, which is 20 units. Bound sizes below 1 count as 1 to
// keep the divisions defined.
MeshScale meshScale(const BeautyWarp *warp) {
  const std::uint32_t bw = static_cast<std::uint32_t>(std::max(warp->boundWidth, 1));
  const std::uint32_t bh = static_cast<std::uint32_t>(std::max(warp->boundHeight, 1));
  return {std::int64_t((std::uint64_t(warp->width) * 256u) / bw), std::int64_t((std::uint64_t(warp->height) * 256u) / bh)};
}

// Distances are x256, so their squares are x65536 and the shift brings them to the x256 scale of
// the squared reach. Offsets of 3 and 4 units (768 and 1024) give 2304 + 4096 = 6400, that is 25 x
// 256; the comparison is strict, so a radius of exactly 5 does not count as touched.
bool within(std::int64_t reach, std::int64_t d, std::int64_t e) {
  return reach > ((d * d) >> 8) + ((e * e) >> 8);
}

// Along a segment from a0 to a1 (the axis the segment runs on) at offset e across it: the distance from
// the centre c along the axis, or -1 when the segment passes the centre.
std::int64_t alongDistance(std::int64_t a0, std::int64_t a1, std::int64_t c) {
  if (a1 < c)
    return c - a1;
  // The other two returns are positive, so -1 cannot be mistaken for a distance.
  if (a0 <= c)
    return -1;
  return a0 - c;
}

void mapPoint(const BeautyWarp *warp, std::int32_t x, std::int32_t y, std::int32_t *sx, std::int32_t *sy) {
  if (warp->mode == BeautyWarp_CatmullRom)
    Beauty_WarpMeshCubicPoint(warp, x, y, sx, sy);
  else
    Beauty_WarpMeshPoint(warp, x, y, sx, sy);
}

// Interpolates between p[1] and p[2], with p[0] and p[3] shaping the curve; t is an 8-bit fraction
// that indexes the weight tables. The weights act on differences, so four equal nodes give back
// exactly that value.
std::int32_t cubic(const BeautyWarp *warp, const std::int32_t *p, std::int32_t t) {
  return p[1] + ((warp->tc[t] * (p[2] - p[1]) + warp->ta[t] * (p[2] - p[0]) + warp->tb[t] * (p[1] - p[3])) >> 8);
}

} // namespace

namespace {

// Whether a segment from a0 to a1 along one axis, at `across` on the other (mesh units times 256),
// comes within the reach of a deformation. `rows`: the segment runs along x (a row), else along y.
bool segmentTouchesDeformation(const BeautyWarp *warp, std::int64_t a0, std::int64_t a1, std::int64_t across,
                               bool rows) {
  for (const BeautyDeformation *d = warp->deformations; d; d = d->next) {
    const std::int64_t cx = std::int64_t(d->spec.centreX) * 256, cy = std::int64_t(d->spec.centreY) * 256;
    const std::int64_t along = rows ? cx : cy;
    const std::int64_t e = across - (rows ? cy : cx);
    std::int64_t reach;
    std::int64_t dist;
    if (d->spec.kind == 1) {
      // Kind 1 has its own extent in each of the four directions. They are compared with x256
      // distances as they stand, so they must already be in that unit.
      const std::int64_t acrossLow = rows ? d->up : d->left, acrossHigh = rows ? d->down : d->right;
      const std::int64_t alongLow = rows ? d->left : d->up, alongHigh = rows ? d->right : d->down;
      if (!(-acrossLow < e && e < acrossHigh && a0 < along + alongHigh && a1 > along - alongLow))
        continue;
      // The box test has already bounded the offset across the segment, so a segment that passes
      // the centre's coordinate is accepted without the squared-distance test.
      dist = alongDistance(a0, a1, along);
      if (dist < 0)
        return true;
      // The quadrant the segment lies in, by its side in x and its side in y.
      const bool leftSide = rows ? a1 < along : e < 0;
      const bool upSide = rows ? e < 0 : a1 < along;
      reach = leftSide ? (upSide ? d->upLeft : d->leftDown) : (upSide ? d->upRight : d->rightDown);
    } else {
      const std::int64_t r = std::int64_t(d->spec.radius) * 256;
      if (!(-r < e && e < r && a0 < along + r && a1 > along - r))
        continue;
      dist = alongDistance(a0, a1, along);
      if (dist < 0)
        return true;
      reach = std::int64_t(d->radiusSquared) * 256;
    }
    if (within(reach, dist, e))
      return true;
  }
  return false;
}

} // namespace

bool Beauty_WarpRowTouchesDeformation(const BeautyWarp *warp, std::int32_t x0, std::int32_t x1, std::int32_t y) {
  const MeshScale s = meshScale(warp);
  return segmentTouchesDeformation(warp, x0 * s.sx, x1 * s.sx, y * s.sy, true);
}

bool Beauty_WarpColumnTouchesDeformation(const BeautyWarp *warp, std::int32_t x, std::int32_t y0,
                                         std::int32_t y1) {
  const MeshScale s = meshScale(warp);
  return segmentTouchesDeformation(warp, y0 * s.sy, y1 * s.sy, x * s.sx, false);
}

void Beauty_WarpMeshCubicPoint(const BeautyWarp *warp, std::int32_t x, std::int32_t y, std::int32_t *sx,
                               std::int32_t *sy) {
  // Cell coordinates with 20 fraction bits, of which the top 8 select the weights. A value of 2.5
  // x 2^20 gives cell 2 and fraction 128: nodes 2 to 5 are read and the result lies between nodes
  // 3 and 4, because the mesh starts one node before pixel 0.
  const std::int64_t tx = std::int64_t(x) * warp->columnScale, ty = std::int64_t(y) * warp->rowScale;
  const std::int32_t fx = static_cast<std::int32_t>((tx >> 12) & 255), fy = static_cast<std::int32_t>((ty >> 12) & 255);
  const std::int32_t cols = static_cast<std::int32_t>(warp->cols), rows = static_cast<std::int32_t>(warp->rows);
  const std::int32_t cx = static_cast<std::int32_t>(tx >> 20), cy = static_cast<std::int32_t>(ty >> 20);
  for (int axis = 0; axis < 2; ++axis) {
    const std::int32_t *mesh = axis == 0 ? warp->meshX : warp->meshY;
    std::int32_t across[4];
    for (int r = 0; r < 4; ++r) {
      // Nodes past the end of the mesh repeat the last one.
      const std::int32_t i = std::clamp(cy + r, 0, rows - 1);
      std::int32_t p[4];
      for (int c = 0; c < 4; ++c)
        p[c] = mesh[i * cols + std::clamp(cx + c, 0, cols - 1)];
      // Four interpolations along x leave one value per node row, and a last one along y joins
      // them.
      across[r] = cubic(warp, p, fx);
    }
    (axis == 0 ? *sx : *sy) = cubic(warp, across, fy);
  }
}

FaceEngineStatus Beauty_WarpSourceBounds(BeautyLibrary *library, BeautyWarp *warp, const std::int32_t *size,
                                         const BeautyRect *destination, BeautyRect *source) {
  if (!warp || !size || !destination || !source)
    return FaceStatus_BadArgument;
  // Has to come first: the edge walks below read positions from the mesh.
  const FaceEngineStatus built = Beauty_WarpEnsureMesh(library, warp, size[0], size[1]);
  if (built != FaceStatus_Ok)
    return built;
  const std::int32_t margin = warp->mode == BeautyWarp_CatmullRom ? 12 : 2;
  const BeautyRect &d = *destination;
  const std::int32_t lastX = d.x + d.width - 1, lastY = d.y + d.height - 1;
  // Starting values for an unmoved top edge. The bottom is provisional, one row below the top, and
  // is widened by the last row's step further down.
  std::int64_t left = d.x, right = std::int64_t(d.x) + d.width, top = d.y, bottom = std::int64_t(d.y) + 1;
  std::int32_t sx, sy;
  if (Beauty_WarpRowTouchesDeformation(warp, d.x, lastX, d.y)) {
    std::int32_t minY = INT32_MAX;
    for (std::int32_t x = d.x; x <= lastX; ++x) {
      mapPoint(warp, x, d.y, &sx, &sy);
      // The top row's end pixels set the provisional left and right; its smallest source row sets
      // the top. With a smallest row of 40 and a margin of 2, top becomes 38 and bottom 41 for
      // now.
      if (x == d.x)
        left = sx >> 8;
      if (x == lastX)
        right = (sx >> 8) + 1;
      minY = std::min(minY, sy >> 8);
    }
    top = std::int64_t(minY) - margin;
    bottom = std::int64_t(minY) + 1;
  }
  // The corner pixels belong to the row walks, so the columns cover the rows between. For a height
  // of 1 or 2 that range is empty, the loops do not run, and the INT32_MAX and INT32_MIN marks
  // keep left and right from being changed.
  const std::int32_t inner0 = d.y + 1, inner1 = lastY - 1;
  if (Beauty_WarpColumnTouchesDeformation(warp, d.x, inner0, inner1)) {
    std::int32_t minX = INT32_MAX;
    for (std::int32_t y = inner0; y <= inner1; ++y) {
      mapPoint(warp, d.x, y, &sx, &sy);
      minX = std::min(minX, sx >> 8);
    }
    if (minX != INT32_MAX)
      left = std::min<std::int64_t>(left, std::int64_t(minX) - margin);
  } else {
    left = std::min<std::int64_t>(left, d.x);
  }
  if (Beauty_WarpColumnTouchesDeformation(warp, lastX, inner0, inner1)) {
    std::int32_t maxX = INT32_MIN;
    for (std::int32_t y = inner0; y <= inner1; ++y) {
      mapPoint(warp, lastX, y, &sx, &sy);
      maxX = std::max(maxX, sx >> 8);
    }
    if (maxX != INT32_MIN)
      right = std::max<std::int64_t>(right, std::int64_t(maxX) + 1 + margin);
  } else {
    right = std::max<std::int64_t>(right, std::int64_t(d.x) + d.width);
  }
  if (Beauty_WarpRowTouchesDeformation(warp, d.x, lastX, lastY)) {
    std::int32_t maxY = INT32_MIN;
    for (std::int32_t x = d.x; x <= lastX; ++x) {
      mapPoint(warp, x, lastY, &sx, &sy);
      maxY = std::max(maxY, sy >> 8);
    }
    bottom = std::max<std::int64_t>(bottom, std::int64_t(maxY) + 1 + margin);
  } else {
    bottom = std::max<std::int64_t>(bottom, std::int64_t(d.y) + d.height);
  }
  // Clipping can invert the range, for instance when the destination lies wholly right of the
  // image; the size then becomes 0 instead of negative.
  left = std::max<std::int64_t>(left, 0);
  top = std::max<std::int64_t>(top, 0);
  right = std::min<std::int64_t>(right, size[0]);
  bottom = std::min<std::int64_t>(bottom, size[1]);
  *source = {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
             static_cast<std::int32_t>(std::max<std::int64_t>(right - left, 0)),
             static_cast<std::int32_t>(std::max<std::int64_t>(bottom - top, 0))};
  return FaceStatus_Ok;
}

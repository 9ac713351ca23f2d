/*
 * Keeps a coarse grid of source positions over an image and a linked list of deformations that
 * callers edit by id. An edit clears meshValid; Beauty_WarpEnsureMesh then rebuilds the grid for
 * the wanted size and recomputes the reach of the push deformations. The grid starts as the
 * identity, is displaced by face slimming, not by the list, and last gets its outer ring
 * extrapolated. The warp owns its grid, list and strip buffer, which Beauty_WarpDestroy frees
 * through the allocator given at creation.
 */
#include "faceengine/shape/beautywarp.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "faceengine/shape/slimdisplacement.h"
#include "faceengine/shape/warpbounds.h"
#include "faceengine/shape/warprender.h"

namespace {

const BeautyWarpOperations kOperations = {
    &Beauty_WarpDestroy,           &Beauty_WarpAddDeformation,    &Beauty_WarpUpdateDeformation,
    &Beauty_WarpRemoveDeformation, &Beauty_WarpClearDeformations, &Beauty_WarpSourceBounds,
    &Beauty_WarpApplyThreaded,
};

// The four Catmull-Rom weights follow from three tables as -ta, 256 - tc + tb, tc + ta and -tb,
// which sum to 256 whatever the rounding. At t = 128, t2 is 64 and t3 is 32, so ta and tb are 16,
// tc is 128 and the weights are -16, 144, 144, -16.
void buildWeightTables(BeautyWarp *warp) {
  for (std::int32_t t = 0; t < 256; ++t) {
    const std::int32_t t2 = (t * t) >> 8;
    const std::int32_t t3 = (t * t2) >> 8;
    warp->ta[t] = (t - 2 * t2 + t3 + 1) >> 1;
    warp->tb[t] = (t2 - t3) >> 1;
    warp->tc[t] = 3 * t2 - 2 * t3;
  }
}

// The derived fields of a record from its spec, as on adding.
void deriveFields(BeautyDeformation *d) {
  const BeautyDeformationSpec &s = d->spec;
  // A zero radius would divide by zero, so its ratio is 0. Strength 50 over radius 20 gives 640,
  // which is 2.5 x256.
  d->strengthPerRadius = s.radius == 0 ? 0 : static_cast<std::int32_t>(std::int64_t(s.strength) * 256 / s.radius);
  d->radiusSquared = static_cast<std::int32_t>(std::int64_t(s.radius) * s.radius);
  const std::int32_t reach = static_cast<std::int32_t>(std::int64_t(s.radius) * 256);
  // Starts from an equal reach on all sides, which also undoes earlier growth when a record is
  // rewritten.
  d->left = d->right = d->up = d->down = reach;
  d->upLeft = d->upRight = d->rightDown = d->leftDown = d->radiusSquared;
}

// Returns null only for an empty list, which the callers report as FaceStatus_NothingFound.
BeautyDeformation *select(BeautyWarp *warp, std::int32_t selector) {
  BeautyDeformation *last = warp->deformations;
  while (last && last->next)
    last = last->next;
  if (selector == BeautyWarp_SelectLast)
    return last;
  if (selector == BeautyWarp_SelectFirst)
    return warp->deformations;
  for (BeautyDeformation *d = warp->deformations; d; d = d->next)
    if (d->id == selector)
      return d;
  return last;
}

// Unsigned (width - 1) * 256 / (count - 3); the node count is at least 4.
std::int32_t cellSize(std::uint32_t size, std::uint32_t count) {
  if (size < 1 || count < 4)
    return 0;
  // Two of the nodes form the outer ring, so count - 2 span the image, with count - 3 cells
  // between them. 101 pixels and 13 nodes give 100 * 256 / 10 = 2560, ten pixels a cell.
  return static_cast<std::int32_t>((std::uint64_t(size - 1) * 256u) / (count - 3));
}

// Continues the grid in a straight line: inner nodes at 0 and 2560 put the ring node at -2560. The
// first loop leaves out the corners; the second fills them from the top and bottom nodes just
// written, so the loops cannot change places.
void extrapolateRing(std::int32_t *n, std::int32_t cols, std::int32_t rows) {
  auto at = [n, cols](std::int32_t i, std::int32_t j) -> std::int32_t & { return n[i * cols + j]; };
  for (std::int32_t j = 1; j <= cols - 2; ++j) {
    at(0, j) = 2 * at(1, j) - at(2, j);
    at(rows - 1, j) = 2 * at(rows - 2, j) - at(rows - 3, j);
  }
  for (std::int32_t i = 0; i < rows; ++i) {
    at(i, 0) = 2 * at(i, 1) - at(i, 2);
    at(i, cols - 1) = 2 * at(i, cols - 2) - at(i, cols - 3);
  }
}

} // namespace

BeautyWarp *Beauty_WarpCreate(FaceAllocator *allocator, std::uint32_t width, std::uint32_t height,
                              std::uint32_t cols, std::uint32_t rows) {
  if (!allocator || width == 0 || height == 0)
    return nullptr;
  // Fewer than four nodes would leave no cell between the two outer rings.
  cols = std::max(cols, 4u);
  rows = std::max(rows, 4u);
  const std::uint32_t bytes = Beauty_AllocSize(std::uint64_t(cols) * rows, sizeof(std::int32_t));
  if (bytes == 0)
    return nullptr;
  void *block = Beauty_Alloc(allocator, sizeof(BeautyWarp));
  if (!block)
    return nullptr;
  // Zeroing leaves the mesh stale, the list empty and the optional tables and strip buffer unset,
  // which the code below and Beauty_WarpDestroy count on.
  std::memset(block, 0, sizeof(BeautyWarp));
  auto *warp = static_cast<BeautyWarp *>(block);
  warp->operations = &kOperations;
  warp->allocator = allocator;
  warp->tableBits = 8;
  warp->width = width;
  warp->height = height;
  warp->cols = cols;
  warp->rows = rows;
  warp->mode = BeautyWarp_Bilinear;
  // Ids start at 1, clear of the negative selectors for first and last.
  warp->nextId = 1;
  warp->meshX = static_cast<std::int32_t *>(Beauty_Alloc(allocator, bytes));
  warp->meshY = static_cast<std::int32_t *>(Beauty_Alloc(allocator, bytes));
  if (!warp->meshX || !warp->meshY) {
    Beauty_Free(allocator, warp->meshX);
    Beauty_Free(allocator, warp->meshY);
    Beauty_Free(allocator, warp);
    return nullptr;
  }
  std::memset(warp->meshX, 0, bytes);
  std::memset(warp->meshY, 0, bytes);
  buildWeightTables(warp);
  return warp;
}

void Beauty_WarpDestroy(BeautyWarp *warp) {
  if (!warp)
    return;
  FaceAllocator *allocator = warp->allocator;
  Beauty_Free(allocator, warp->meshX);
  Beauty_Free(allocator, warp->meshY);
  for (std::int32_t *table : warp->optionalTables)
    Beauty_Free(allocator, table);
  // Reads the list and the allocator out of the warp, so it must come before the warp is freed.
  Beauty_WarpClearDeformations(warp);
  Beauty_ImageFree(allocator, &warp->workingCopy);
  Beauty_Free(allocator, warp);
}

FaceEngineStatus Beauty_WarpAddDeformation(BeautyWarp *warp, const BeautyDeformationSpec *spec, std::int32_t *id) {
  if (!warp || !spec)
    return FaceStatus_BadArgument;
  auto *d = static_cast<BeautyDeformation *>(Beauty_Alloc(warp->allocator, sizeof(BeautyDeformation)));
  if (!d)
    return FaceStatus_OutOfMemory;
  std::memset(static_cast<void *>(d), 0, sizeof *d);
  d->spec = *spec;
  deriveFields(d);
  d->id = warp->nextId++;
  BeautyDeformation *last = warp->deformations;
  while (last && last->next)
    last = last->next;
  d->previous = last;
  if (last)
    last->next = d;
  else
    warp->deformations = d;
  if (id)
    *id = d->id;
  // Besides a rebuild, this brings on Beauty_WarpUpdateExtents, which a push record needs for its
  // reach.
  warp->meshValid = 0;
  return FaceStatus_Ok;
}

FaceEngineStatus Beauty_WarpUpdateDeformation(BeautyWarp *warp, std::int32_t selector,
                                              const BeautyDeformationSpec *spec) {
  if (!warp || !spec)
    return FaceStatus_BadArgument;
  BeautyDeformation *d = select(warp, selector);
  if (!d)
    return FaceStatus_NothingFound;
  d->spec = *spec;
  deriveFields(d);
  warp->meshValid = 0;
  return FaceStatus_Ok;
}

FaceEngineStatus Beauty_WarpRemoveDeformation(BeautyWarp *warp, std::int32_t selector,
                                              BeautyDeformationSpec *removed) {
  if (!warp)
    return FaceStatus_BadArgument;
  BeautyDeformation *d = select(warp, selector);
  if (!d)
    return FaceStatus_NothingFound;
  if (removed)
    *removed = d->spec;
  if (d->previous)
    d->previous->next = d->next;
  else
    warp->deformations = d->next;
  if (d->next)
    d->next->previous = d->previous;
  Beauty_Free(warp->allocator, d);
  warp->meshValid = 0;
  return FaceStatus_Ok;
}

FaceEngineStatus Beauty_WarpClearDeformations(BeautyWarp *warp) {
  if (!warp)
    return FaceStatus_BadArgument;
  for (BeautyDeformation *d = warp->deformations; d;) {
    BeautyDeformation *next = d->next;
    Beauty_Free(warp->allocator, d);
    d = next;
  }
  warp->deformations = nullptr;
  warp->meshValid = 0;
  return FaceStatus_Ok;
}

std::int32_t Beauty_WarpCellWidth(const BeautyWarp *warp) {
  return cellSize(warp->width, warp->cols);
}

std::int32_t Beauty_WarpCellHeight(const BeautyWarp *warp) {
  return cellSize(warp->height, warp->rows);
}

FaceEngineStatus Beauty_WarpBuildMesh(BeautyLibrary *library, BeautyWarp *warp, std::int32_t boundWidth,
                                      std::int32_t boundHeight) {
  const std::int32_t cols = static_cast<std::int32_t>(warp->cols), rows = static_cast<std::int32_t>(warp->rows);
  const std::int32_t u = Beauty_WarpCellWidth(warp), v = Beauty_WarpCellHeight(warp);
  for (std::int32_t i = 0; i < rows; ++i)
    for (std::int32_t j = 0; j < cols; ++j) {
      // Column 1 lies on pixel 0 and column cols - 2 on the last pixel, or just short of it when
      // the cell size was rounded down. For 101 pixels and 13 columns, column 0 is at -2560 and
      // column 11 at 25600, pixel 100.
      warp->meshX[i * cols + j] = (j - 1) * u;
      warp->meshY[i * cols + j] = (i - 1) * v;
    }
  // Cleared first, so that after a failed displacement the next Beauty_WarpEnsureMesh builds again
  // instead of using this grid.
  warp->meshValid = 0;
  const FaceEngineStatus displaced =
      library ? Beauty_SlimFaceDisplaceMesh(library, warp->meshX, warp->meshY, cols, rows) : FaceStatus_Ok;
  if (displaced != FaceStatus_Ok)
    return displaced;
  // Runs after the displacement so that the ring follows the moved inner nodes.
  extrapolateRing(warp->meshX, cols, rows);
  extrapolateRing(warp->meshY, cols, rows);
  warp->meshValid = 1;
  warp->boundWidth = boundWidth;
  warp->boundHeight = boundHeight;
  // A one-pixel side has no cells: every pixel then lies in the first.
  const std::int32_t cw = cellSize(static_cast<std::uint32_t>(std::max(boundWidth, 1)), warp->cols);
  const std::int32_t ch = cellSize(static_cast<std::uint32_t>(std::max(boundHeight, 1)), warp->rows);
  // A cell of 2560 gives 104857; pixel 25 then falls in cell (25 * 104857) >> 20 = 2.
  warp->columnScale = cw == 0 ? 0 : (1 << 28) / cw;
  warp->rowScale = ch == 0 ? 0 : (1 << 28) / ch;
  warp->cellWidth = cw;
  warp->cellHeight = ch;
  return FaceStatus_Ok;
}

void Beauty_WarpUpdateExtents(BeautyWarp *warp) {
  const std::int32_t cw = Beauty_WarpCellWidth(warp), ch = Beauty_WarpCellHeight(warp);
  for (BeautyDeformation *d = warp->deformations; d; d = d->next) {
    if (d->spec.kind != 1)
      continue;
    const std::int32_t r = d->spec.radius * 256;
    const std::int32_t dx = d->spec.dx * 256, dy = d->spec.dy * 256;
    // A push beyond half the radius widens the reach on that side by a cell. With radius 10, r is
    // 2560: dy = -6 becomes -1536, below -1280, and grows up; dy = -5 becomes exactly -1280 and
    // does not.
    if (dy < -(r >> 1))
      d->up = ch + r;
    else if (dy > (r >> 1))
      d->down = ch + r;
    if (dx < ((-r) >> 1))
      d->left = cw + r;
    else if (dx > (r >> 1))
      d->right = cw + r;
    d->upLeft = static_cast<std::int32_t>((std::int64_t(d->up) * d->left) >> 8);
    d->upRight = static_cast<std::int32_t>((std::int64_t(d->up) * d->right) >> 8);
    d->rightDown = static_cast<std::int32_t>((std::int64_t(d->right) * d->down) >> 8);
    d->leftDown = static_cast<std::int32_t>((std::int64_t(d->left) * d->down) >> 8);
  }
}

FaceEngineStatus Beauty_WarpEnsureMesh(BeautyLibrary *library, BeautyWarp *warp, std::int32_t boundWidth,
                                       std::int32_t boundHeight) {
  if (warp->meshValid == 1 && warp->boundWidth == boundWidth && warp->boundHeight == boundHeight)
    return FaceStatus_Ok;
  const FaceEngineStatus status = Beauty_WarpBuildMesh(library, warp, boundWidth, boundHeight);
  // Skipped on failure without loss: meshValid is still 0, so the next call runs both steps.
  if (status == FaceStatus_Ok)
    Beauty_WarpUpdateExtents(warp);
  return status;
}

/*
 * Turns destination pixels into source positions by exact integer interpolation of the mesh.
 * Beauty_WarpMeshRowStart fixes the two node rows and the offset between them,
 * Beauty_WarpMeshRowEnter prepares a cell as a quotient, a remainder and their steps, and the
 * inline Beauty_WarpMeshRowNext advances these until the next cell. Node 0 lies before the image,
 * so cell k spans nodes k + 1 and k + 2.
 */
#include "faceengine/shape/warpmesh.h"

#include <algorithm>
#include <climits>

namespace {

// Division in C++ rounds towards zero, while the walk needs remainders from 0 to b - 1, as its
// carry only corrects upwards: -1 by 4 gives -1 here, with remainder 3.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

} // namespace

void Beauty_WarpMeshRowStart(const BeautyWarp *warp, std::int32_t y, BeautyMeshRow *row) {
  // Pixels and cell sizes are both x256. A cell height of 2048 is 8 pixels, so row 20 gives t =
  // 5120, cell 2 and offset 1024, halfway between node rows 3 and 4.
  const std::int64_t v = warp->cellHeight, t = std::int64_t(std::max(y, 0)) * 256;
  const std::int64_t cell = v > 0 ? t / v : 0;
  const std::int32_t last = static_cast<std::int32_t>(warp->rows) - 1;
  // Rows of tiny images can lie past the last cell: the node rows stop at the mesh's end.
  const std::int32_t i = static_cast<std::int32_t>(std::min<std::int64_t>(cell + 1, last));
  const std::int32_t i1 = std::min(i + 1, last);
  const std::int32_t cols = static_cast<std::int32_t>(warp->cols);
  row->warp = warp;
  row->x0 = warp->meshX + i * cols;
  row->x1 = warp->meshX + i1 * cols;
  row->y0 = warp->meshY + i * cols;
  row->y1 = warp->meshY + i1 * cols;
  row->offsetY = static_cast<std::int32_t>(std::min<std::int64_t>(t - cell * v, v));
  // Forces the first step of the run to enter a cell, whatever its x.
  row->cell = -1;
  row->nextX = 0;
}

void Beauty_WarpMeshRowNode(const BeautyMeshRow *row, std::int32_t j, std::int32_t *vx, std::int32_t *vy) {
  j = std::clamp(j, 0, static_cast<std::int32_t>(row->warp->cols) - 1);
  const std::int64_t v = row->warp->cellHeight;
  if (v <= 0) {
    *vx = row->x0[j];
    *vy = row->y0[j];
    return;
  }
  // Rounded to nearest: (2 n + v) / 2 v, floored.
  auto between = [v, row](std::int32_t a, std::int32_t b) {
    return a + static_cast<std::int32_t>(floorDiv(2 * std::int64_t(b - a) * row->offsetY + v, 2 * v));
  };
  *vx = between(row->x0[j], row->x1[j]);
  *vy = between(row->y0[j], row->y1[j]);
}

void Beauty_WarpMeshRowEnter(BeautyMeshRow *row, std::int32_t x) {
  const std::int64_t u = row->warp->cellWidth, t = std::int64_t(std::max(x, 0)) * 256;
  const std::int64_t cell = u > 0 ? t / u : 0;
  std::int32_t rx, ry;
  Beauty_WarpMeshRowNode(row, static_cast<std::int32_t>(cell) + 1, &row->leftX, &row->leftY);
  Beauty_WarpMeshRowNode(row, static_cast<std::int32_t>(cell) + 2, &rx, &ry);
  row->cell = static_cast<std::int32_t>(cell);
  // Without a cell width there is nothing to divide by: the run stays on the left node, and nextX
  // keeps it from entering another cell.
  if (u <= 0) {
    row->nextX = INT32_MAX;
    row->qx = row->qy = row->rx = row->ry = 0;
    row->stepQx = row->stepRx = row->stepQy = row->stepRy = 0;
    return;
  }
  // The first pixel whose x * 256 reaches the next node.
  row->nextX = static_cast<std::int32_t>(((cell + 1) * u + 255) / 256);
  const std::int64_t offset = t - cell * u, dx = rx - row->leftX, dy = ry - row->leftY;
  // Half a cell width is added once so that the floored quotient rounds to nearest; the steps
  // below carry it along.
  const std::int64_t nx = dx * offset + u / 2, ny = dy * offset + u / 2;
  row->qx = floorDiv(nx, u);
  row->rx = nx - row->qx * u;
  row->qy = floorDiv(ny, u);
  row->ry = ny - row->qy * u;
  // A node distance of 2100 over a cell width of 2048 gives a step of 262 and remainder 1024, so
  // every second pixel gains one more and no error builds up.
  row->stepQx = floorDiv(dx * 256, u);
  row->stepRx = dx * 256 - row->stepQx * u;
  row->stepQy = floorDiv(dy * 256, u);
  row->stepRy = dy * 256 - row->stepQy * u;
}

void Beauty_WarpMeshPoint(const BeautyWarp *warp, std::int32_t x, std::int32_t y, std::int32_t *sx,
                          std::int32_t *sy) {
  BeautyMeshRow row;
  Beauty_WarpMeshRowStart(warp, y, &row);
  Beauty_WarpMeshRowNext(&row, x, sx, sy);
}

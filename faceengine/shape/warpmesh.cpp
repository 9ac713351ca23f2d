#include "faceengine/shape/warpmesh.h"

#include <algorithm>

void Beauty_WarpMeshRowStart(const BeautyWarp *warp, std::int32_t y, BeautyMeshRow *row) {
  const std::int64_t t = std::int64_t(y) * warp->rowScale;
  const std::int32_t last = static_cast<std::int32_t>(warp->rows) - 1;
  // Rows of tiny images can lie past the last cell: the node rows stop at the mesh's end.
  const std::int32_t i = std::clamp(static_cast<std::int32_t>(t >> 20) + 1, 0, last);
  const std::int32_t i1 = std::min(i + 1, last);
  const std::int32_t cols = static_cast<std::int32_t>(warp->cols);
  row->warp = warp;
  row->x0 = warp->meshX + i * cols;
  row->x1 = warp->meshX + i1 * cols;
  row->y0 = warp->meshY + i * cols;
  row->y1 = warp->meshY + i1 * cols;
  row->fy = static_cast<std::int32_t>((t >> 12) & 255);
  row->cell = -1;
  row->sx = row->sy = row->stepX = row->stepY = 0;
}

void Beauty_WarpMeshRowNode(const BeautyMeshRow *row, std::int32_t j, std::int32_t *vx, std::int32_t *vy) {
  j = std::clamp(j, 0, static_cast<std::int32_t>(row->warp->cols) - 1);
  *vx = row->x0[j] + (((row->x1[j] - row->x0[j]) * row->fy) >> 8);
  *vy = row->y0[j] + (((row->y1[j] - row->y0[j]) * row->fy) >> 8);
}

void Beauty_WarpMeshRowEnter(BeautyMeshRow *row, std::int32_t x, std::int32_t cell) {
  const std::int64_t scale = row->warp->columnScale;
  const std::int64_t fx = (std::int64_t(x) * scale) & ((1 << 20) - 1);
  std::int32_t lx, ly, rx, ry;
  Beauty_WarpMeshRowNode(row, cell + 1, &lx, &ly);
  Beauty_WarpMeshRowNode(row, cell + 2, &rx, &ry);
  row->cell = cell;
  row->sx = (std::int64_t(lx) << 20) + std::int64_t(rx - lx) * fx;
  row->sy = (std::int64_t(ly) << 20) + std::int64_t(ry - ly) * fx;
  row->stepX = std::int64_t(rx - lx) * scale;
  row->stepY = std::int64_t(ry - ly) * scale;
}

void Beauty_WarpMeshPoint(const BeautyWarp *warp, std::int32_t x, std::int32_t y, std::int32_t *sx,
                          std::int32_t *sy) {
  BeautyMeshRow row;
  Beauty_WarpMeshRowStart(warp, y, &row);
  Beauty_WarpMeshRowNext(&row, x, sx, sy);
}

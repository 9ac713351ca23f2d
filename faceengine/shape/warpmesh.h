#pragma once

#include <cstdint>

#include "faceengine/shape/beautywarp.h"

// Bilinear evaluation of a built mesh along one destination row: the source position (x256) of each
// pixel of a run, walked left to right. Inside a mesh cell the position advances by a constant step.
struct BeautyMeshRow {
  const BeautyWarp *warp;
  // The two node rows around the destination row and the fraction between them (of 256).
  const std::int32_t *x0, *x1, *y0, *y1;
  std::int32_t fy;
  // The cell of the last pixel walked (-1 before the first) and the position and step in it, with 20
  // further fraction bits so that the walk does not drift from the interpolation across a cell.
  std::int32_t cell;
  std::int64_t sx, sy;
  std::int64_t stepX, stepY;
};

// Starts a run on destination row y.
void Beauty_WarpMeshRowStart(const BeautyWarp *warp, std::int32_t y, BeautyMeshRow *row);

// The row-interpolated node values of node column j (clamped to the mesh).
void Beauty_WarpMeshRowNode(const BeautyMeshRow *row, std::int32_t j, std::int32_t *vx, std::int32_t *vy);

// Enters the cell of pixel x: position at x and the step per pixel in the cell.
void Beauty_WarpMeshRowEnter(BeautyMeshRow *row, std::int32_t x, std::int32_t cell);

// The source position of pixel x; successive calls of a run pass x, x + 1, x + 2 ...
inline void Beauty_WarpMeshRowNext(BeautyMeshRow *row, std::int32_t x, std::int32_t *sx, std::int32_t *sy) {
  const std::int32_t cell = static_cast<std::int32_t>((std::int64_t(x) * row->warp->columnScale) >> 20);
  if (cell != row->cell) {
    Beauty_WarpMeshRowEnter(row, x, cell);
  } else {
    row->sx += row->stepX;
    row->sy += row->stepY;
  }
  *sx = static_cast<std::int32_t>(row->sx >> 20);
  *sy = static_cast<std::int32_t>(row->sy >> 20);
}

// The source position of one pixel, evaluated afresh.
void Beauty_WarpMeshPoint(const BeautyWarp *warp, std::int32_t x, std::int32_t y, std::int32_t *sx,
                          std::int32_t *sy);

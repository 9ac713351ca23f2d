#pragma once

#include <cstdint>

#include "faceengine/shape/beautywarp.h"

// Bilinear evaluation of a built mesh along one destination row: the source position (x256) of each
// pixel of a run, walked left to right. Positions are interpolated exactly between the nodes (rounded
// to nearest), so an undisplaced mesh gives every pixel its own position; inside a cell the position
// advances by a constant step with its remainder carried.
struct BeautyMeshRow {
  const BeautyWarp *warp;
  // The two node rows around the destination row and where the row lies between them, x256.
  const std::int32_t *x0, *x1, *y0, *y1;
  std::int32_t offsetY;
  // The cell of the walk, the first pixel of the next cell and the row-interpolated left nodes.
  std::int32_t cell, nextX;
  std::int32_t leftX, leftY;
  // Position past the left node as quotient and remainder of the cell width, and their step per pixel.
  std::int64_t qx, rx, qy, ry;
  std::int64_t stepQx, stepRx, stepQy, stepRy;
};

// Starts a run on destination row y.
void Beauty_WarpMeshRowStart(const BeautyWarp *warp, std::int32_t y, BeautyMeshRow *row);

// The row-interpolated node values of node column j (clamped to the mesh).
void Beauty_WarpMeshRowNode(const BeautyMeshRow *row, std::int32_t j, std::int32_t *vx, std::int32_t *vy);

// Enters the cell of pixel x.
void Beauty_WarpMeshRowEnter(BeautyMeshRow *row, std::int32_t x);

// The source position of pixel x; successive calls of a run pass x, x + 1, x + 2 ...
inline void Beauty_WarpMeshRowNext(BeautyMeshRow *row, std::int32_t x, std::int32_t *sx, std::int32_t *sy) {
  if (row->cell < 0 || x >= row->nextX) {
    Beauty_WarpMeshRowEnter(row, x);
  } else {
    const std::int64_t u = row->warp->cellWidth;
    row->qx += row->stepQx;
    row->rx += row->stepRx;
    if (row->rx >= u) {
      row->rx -= u;
      ++row->qx;
    }
    row->qy += row->stepQy;
    row->ry += row->stepRy;
    if (row->ry >= u) {
      row->ry -= u;
      ++row->qy;
    }
  }
  *sx = row->leftX + static_cast<std::int32_t>(row->qx);
  *sy = row->leftY + static_cast<std::int32_t>(row->qy);
}

// The source position of one pixel, evaluated afresh.
void Beauty_WarpMeshPoint(const BeautyWarp *warp, std::int32_t x, std::int32_t y, std::int32_t *sx,
                          std::int32_t *sy);

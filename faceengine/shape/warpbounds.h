#pragma once

#include <cstdint>

#include "faceengine/shape/beautywarp.h"

// Which part of the source a destination rectangle of the warp reads, and the reach tests that let it
// skip the edges no deformation comes near.

// Whether the horizontal segment x0..x1 on row y (bound-image pixels) comes within a deformation's reach.
bool Beauty_WarpRowTouchesDeformation(const BeautyWarp *warp, std::int32_t x0, std::int32_t x1, std::int32_t y);
// The same for the vertical segment y0..y1 on column x.
bool Beauty_WarpColumnTouchesDeformation(const BeautyWarp *warp, std::int32_t x, std::int32_t y0,
                                         std::int32_t y1);

// The source position (x256) of one pixel by Catmull-Rom evaluation of the mesh in both directions.
void Beauty_WarpMeshCubicPoint(const BeautyWarp *warp, std::int32_t x, std::int32_t y, std::int32_t *sx,
                               std::int32_t *sy);

// Slot 5: the source rectangle that the destination rectangle reads, for an image of size[0] x size[1],
// with a margin of 2 pixels (12 in Catmull-Rom mode), inside the image. Rebuilds a stale mesh. 0, -4
// for null arguments, or the mesh build's error.
FaceEngineStatus Beauty_WarpSourceBounds(BeautyLibrary *library, BeautyWarp *warp, const std::int32_t *size,
                                         const BeautyRect *destination, BeautyRect *source);

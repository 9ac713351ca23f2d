#pragma once

#include <cstdint>

#include "faceengine/shape/beautywarp.h"

// The row renderers of the warp, one per pixel format: every destination pixel of a band takes its source
// position from the mesh and its value from the warp's working copy (which starts at the warp's working
// origin in the destination). Luma is interpolated bilinearly; chroma is copied from the source sample.

// One band of destination rows for one thread. index comes first: it is the job's result word.
struct BeautyWarpJob {
  std::int32_t index;
  std::int32_t firstRow, endRow;
  BeautyWarp *warp;
  const BeautyImage *working;
  BeautyImage *destination;
  std::int32_t firstColumn, endColumn;
};

// Job functions (argument: a BeautyWarpJob). 4:2:0 bands start on even rows; columns start even.
void Beauty_WarpJobYUYV(void *job);
void Beauty_WarpJobUYVY(void *job);
void Beauty_WarpJobPlanar422(void *job);
void Beauty_WarpJobPlanar420(void *job);
void Beauty_WarpJobSemiPlanar420(void *job);

// The job function of a format, null for a format the warp does not render.
typedef void (*BeautyWarpJobFunction)(void *job);
BeautyWarpJobFunction Beauty_WarpJobFor(BeautyPixelFormat format);

// Luma only, one destination row of a planar or semi-planar image.
void Beauty_WarpRenderLumaRow(const BeautyWarp *warp, const BeautyImage *working, std::int32_t row,
                              std::int32_t firstColumn, std::int32_t endColumn, std::uint8_t *destination);

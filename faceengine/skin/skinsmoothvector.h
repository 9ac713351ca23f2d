#pragma once

#include <cstdint>

#include "faceengine/skin/skinsmoothpasses.h"

// The vector path of the smoothing passes. Per band, each processing column's corner values are spread over
// the luma samples of its block (the weight and target accumulators of the first row and their steps from
// row to row), then every row is carried 16 samples at a time in the plain loops' 32-bit arithmetic, so the
// bytes are the same.

// The widest vector path this build and processor run; Scalar where there is none.
BeautyPassPath Beauty_SmoothVectorBestPath();

// Runs the pass on a vector path. False, with nothing written, where the path does not apply: fewer than 16
// samples in a row, a luma step other than 1 or 2, a subtle threshold below 38, a path not built here, or no
// memory for the spread.
bool Beauty_SmoothVectorPass(BeautyPassPath path, BeautySmoothPass pass, const BeautySmoothBand &band,
                             const BeautySubtleTables *tables, std::int32_t threshold);

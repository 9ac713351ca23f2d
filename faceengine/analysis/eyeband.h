#pragma once

#include <cstdint>

#include "faceengine/analysis/beautyfaceanalysis.h"

// The two profile steps of the eye analysis on the upright eye crop (100 columns).

// The darkest row of the eye's middle band and the bright row above it: cuts the brow side away, writes
// the eye area (image pixels) and the band row into scan and copies the remaining rows into area. The
// row sums and the eye crop are freed whatever happens. 97 when there is no band, -3 without memory, or
// the crop copy's code.
FaceEngineStatus Beauty_EyeBandStep(FaceAllocator *allocator, BeautyImage *eyeCrop, const BeautyRect *box,
                                    std::int32_t angle, BeautyEyeScan *scan, BeautyImage *area);

// The two bright columns either side of the iris in the eye area, into scan; histogram is the caller's
// buffer of 256 counts. 97 when no pair at least a quarter of the width apart is found, -3 without memory.
FaceEngineStatus Beauty_ScleraStep(FaceAllocator *allocator, const BeautyImage *area, std::int32_t *histogram,
                                   BeautyEyeScan *scan);

#pragma once

#include <cstdint>

#include "faceengine/analysis/beautyfaceanalysis.h"

// The upper and lower eyelid along the vertical line through the iris centre of an eye whose area and
// iris the eye record holds: the strongest dark-below and bright-below edges of the eye-area crop near
// the iris, or the iris top and bottom where no edge stands out. Writes the two lid words of the eye
// record (y for the rotation classes 0 and 180, x for 90 and -90). 0; 97 when the window around the
// iris is empty (radius 0, centre on the crop border); -3 without memory; -4 for an invalid crop.
FaceEngineStatus Beauty_EstimateEyelids(FaceAllocator *allocator, BeautyEyeAnalysis *eye,
                                        std::int32_t rotationClass, const BeautyImage *area);

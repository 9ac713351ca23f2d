#pragma once

#include <cstdint>

#include "faceengine/kit/fixedpoint.h"
#include "faceengine/module/beautymodule.h"

// The mouth opening measured between the outer lip landmarks, for faces whose mouth lines were not
// found: along each outer lip pair (33, 42), (35, 41), (37, 40), reaching half the pair's distance
// beyond both ends, the least red run between two red flanks is the opening (teeth or the dark mouth)
// when it is deep enough against the lips' redness, and bright like teeth or wide. Closed lips show no
// such run: where they meet the run is dark and narrow, and a narrow bright run beside such a dark one,
// red lip between the two, is a glossy highlight on a lip.

// Writes the inner lip points (62-64 upper, 65-67 lower) of the pairs that show an opening, inside
// their pair, and returns true, when the middle pair (35, 41) shows one; false, with nothing written,
// for a closed mouth, an unusable image or missing memory. The landmarks are in image pixels.
bool Beauty_MeasureLipOpening(FaceAllocator *const *allocatorSlot, const BeautyImage *image,
                              VTL_POINT *landmarks);

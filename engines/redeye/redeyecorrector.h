#pragma once

#include <vector>

#include "engines/common/pixelaccess.h"
#include "engines/redeye/pupil.h"

namespace vtlredeye {

// Darkens and desaturates the red of each pupil, fading out over a soft edge. Only red pixels
// change, so the white catchlight and the iris around stay as they are; alpha is not touched.
void correctPupils(const vtlengine::ImageView &image, const std::vector<Pupil> &pupils);

// How red a pixel is, 0..1: the lead of red over the other two, relative to red.
float redness(float r, float g, float b);

} // namespace vtlredeye

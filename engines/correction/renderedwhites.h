#pragma once

#include "engines/correction/engineprofile.h"

namespace vtlengine {

// How far whites that kept short of white deny a cast at (u, v) by leaning its way only part of the way
// (0..1). A camera renders the light of the scene through its tone curve, whose shoulder takes the colour
// out of the brightest tones, so that its unclipped whites lean as its grey surfaces do but clearly less
// far; a cast laid over the finished picture moves its whites as far as its greys. Whites leaning much
// less are other surfaces of a dim picture, and whites leaning elsewhere tell nothing of the lean.
float whitesLeanShortOf(const ProfileStats &stats, double u, double v);

} // namespace vtlengine

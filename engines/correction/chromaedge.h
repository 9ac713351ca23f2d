#pragma once

#include "engines/correction/engineprofile.h"

namespace vtlengine {

// Where the mid-tones' colours end on the side of neutral opposite to (du, dv): the `fraction`
// quantile of their log-chromaticity projected on that direction (unit length is taken). A light
// moves every surface by the same log-chromaticity, so the whole cloud of colours moves with it and
// this edge moves by the light's shift along the direction; a scene's own colours leave the edge
// behind neutral, as nearly every scene holds something of the other side (a warm wood under a blue
// sky, a blue shadow beside a sunlit wall). 0 without colours measured.
float chromaEdge(const ProfileStats &stats, double du, double dv, double fraction);

} // namespace vtlengine

#pragma once

#include "engines/common/smallcopy.h"

namespace vtlengine {

// The largest share at white (strongest channel at or above clipLevel) of any cell of a 4 x 4 grid over
// the rectangle [x0, x1) x [y0, y1) of the copy, 0 for an empty rectangle. Skin lit up to its limit
// reaches white in specks where its texture peaks, with unclipped skin around them in every part of the
// face; a face pushed past white is white whole over its lit part. The grid follows the rectangle, so the
// figure does not change with the size of the face or of the copy.
float largestWhitePatch(const RgbPlane &image, int x0, int y0, int x1, int y1, float clipLevel);

} // namespace vtlengine

#pragma once

#include "engines/correction/correctionplan.h"
#include "engines/common/pixelaccess.h"

namespace vtlengine {

// Runs the planned stages over the image in row strips, in place. Each pixel depends only on the
// image and the plan, never on the strip it falls in, so any thread count gives the same bytes.
void correctImage(const ImageView &image, const CorrectionPlan &plan, bool singleThreaded);

} // namespace vtlengine

#pragma once

#include "engines/correction/correctionplan.h"
#include "engines/common/pixelaccess.h"

namespace vtlengine {

// Columns a band's worker corrects at a time: its working rows span a strip of them, not the picture's
// width, so that they stay small (and in the cache) however wide the picture.
constexpr int kCorrectionStripColumns = 1536;

// Runs the planned stages over the image in bands of rows, each in strips of about `stripColumns`
// columns (0: whole rows), in place. Each pixel depends only on the image and the plan, never on the
// band or strip it falls in, so any thread count and strip width gives the same bytes.
void correctImage(const ImageView &image, const CorrectionPlan &plan, bool singleThreaded,
                  int stripColumns = kCorrectionStripColumns);

} // namespace vtlengine

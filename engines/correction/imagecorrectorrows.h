#pragma once

#include <cstdint>

#include "engines/common/pixelaccess.h"

namespace vtlengine {

// A row of the picture as interleaved red, green, blue floats 0..1 and back, with the values of
// readRgb and writeRgb (rounding included, in each build's own arithmetic); the 8-bit rows, most of
// what is corrected, are converted several samples at a time. `bytes` holds 3 * width bytes of
// working room for them.
void readCorrectedRow(const ImageView &image, int y, float *rgb, std::uint8_t *bytes);
// An 8-bit row through `levels`, the float value of each sample value, with its red, green and blue apart.
void readRowThroughLevelsApart(const ImageView &image, int y, const float *levels, float *red, float *green,
                               float *blue);
// Writes a corrected row whose red, green and blue are apart; `rgb` is room for 3 * width floats.
void writeCorrectedRowApart(const ImageView &image, int y, const float *red, const float *green, const float *blue,
                            float *rgb, std::uint8_t *bytes);

} // namespace vtlengine

#pragma once

#include <cstdint>

#include "faceengine/analysis/beautyfaceanalysis.h"

// The iris of the eye area as a circle: the strongest sclera-to-iris edges on a few rows near the band
// row between the sclera columns, the boundary followed up and down from them, and an algebraic least
// squares circle through the boundary points.

// Writes the boundary arrays and rows and the circle (crop pixels) into scan. 0 with a circle; 0 without
// one (radius untouched) when a trace cannot start, fewer than three points were found or the fitted
// circle is not darker inside than beside it; 97 when no
// edge is found, a trace runs into the crop's side or the points lie on one line; -3 without memory; -4
// without scan, crop or pixels.
FaceEngineStatus Beauty_FitIrisCircle(FaceAllocator *allocator, BeautyEyeScan *scan, const BeautyImage *area);

// Edge response of half width b for columns [first, end) of the row [rowStart, rowEnd): the sum of the
// b pixels right of x less the b pixels left of it, the row's end pixels standing in past its ends.
// 0; 97 for a null row or output or a row shorter than end.
FaceEngineStatus Beauty_RowEdgeResponse(const std::uint8_t *rowStart, const std::uint8_t *rowEnd,
                                        std::int32_t *values, std::int32_t first, std::int32_t end,
                                        std::int32_t b);

// The algebraic least-squares circle x^2 + y^2 = 2 cx x + 2 cy y + c through the points, with the
// radius as the root mean square distance from the centre; false when the points lie on one line.
bool Beauty_FitCircleToPoints(const BeautyPoint *points, std::int32_t count, std::int32_t *cx,
                              std::int32_t *cy, std::int32_t *radius);

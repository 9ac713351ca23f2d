#pragma once

#include <cstdint>

#include "faceengine/kit/faceallocator.h"
#include "faceengine/kit/facestatus.h"

// A cubic through a few knots in 64-bit Q16 arithmetic: free curvature at the first knot, a flat end
// at the last one. Knot arrays are 1-based (element 0 unused), abscissas strictly increasing.

// The second-derivative coefficients y2[1..n] (Q16, clamped to about +-0.11). 0; -3 when the scratch
// row cannot be allocated; 97 for fewer than two knots or null arrays (nothing is written).
FaceEngineStatus Beauty_SplineInit(FaceAllocator *const *allocatorSlot, const std::int64_t *xs,
                                   const std::int64_t *ys, std::int32_t n, std::int64_t *y2);

// The curve at xq, rounded, into out; out is left alone when the knot interval found has no width or
// there are fewer than two knots.
void Beauty_SplineEval(const std::int64_t *xs, const std::int64_t *ys, const std::int64_t *y2, std::int32_t n,
                       std::int64_t xq, std::int64_t *out);

/*
 * Fits a cubic through integer knots and evaluates it, with fractions held in 16 bits.
 * Beauty_SplineInit eliminates forwards through the tridiagonal system, with the right-hand sides
 * in the scratch row u, then substitutes backwards to leave the coefficients in y2.
 * Beauty_SplineEval needs that y2 together with the same knots; it finds the interval by bisection
 * and blends its two ends.
 */
#include "faceengine/analysis/cubicspline.h"

namespace {

std::int64_t clampCoefficient(std::int64_t v) {
  return v < -7208 ? -7208 : v > 7209 ? 7209 : v;
}

} // namespace

FaceEngineStatus Beauty_SplineInit(FaceAllocator *const *allocatorSlot, const std::int64_t *xs,
                                   const std::int64_t *ys, std::int32_t n, std::int64_t *y2) {
  // Fewer than two knots have no interval: step 3 would read before the arrays.
  if (!xs || !ys || !y2 || n < 2)
    return FaceStatus_NothingFound;
  if (!allocatorSlot || !*allocatorSlot)
    return FaceStatus_OutOfMemory;
  FaceAllocator *allocator = *allocatorSlot;
  auto *u = static_cast<std::int64_t *>(
      Beauty_Alloc(allocator, Beauty_AllocSize(static_cast<std::uint64_t>(n) + 1, sizeof(std::int64_t))));
  if (!u)
    return FaceStatus_OutOfMemory;
  y2[1] = 0;
  u[1] = 0;
  for (std::int32_t i = 2; i <= n - 1; ++i) {
    const std::int64_t span = xs[i + 1] - xs[i - 1];
    const std::int64_t sig = ((xs[i] - xs[i - 1]) * 65536) / span;
    // sig lies between 0 and 65536 for increasing knots and y2 is clamped, so p stays above 123000
    // and the divisions by it cannot meet zero.
    const std::int64_t p = ((sig * y2[i - 1]) >> 16) + 131072;
    y2[i] = clampCoefficient(((sig - 65536) * 65536) / p);
    const std::int64_t d =
        ((ys[i + 1] - ys[i]) * 65536) / (xs[i + 1] - xs[i]) - ((ys[i] - ys[i - 1]) * 65536) / (xs[i] - xs[i - 1]);
    u[i] = ((((6 * d) / span) - ((sig * u[i - 1]) >> 16)) * 65536) / p;
  }
  const std::int64_t h = xs[n] - xs[n - 1];
  const std::int64_t slope = ((ys[n] - ys[n - 1]) * 65536) / h;
  // 196608 is 3.0. The wanted slope at knot n is zero, so just the negated slope of the last
  // interval remains.
  const std::int64_t un = ((196608 / h) * -slope) >> 16;
  y2[n] = clampCoefficient(((un - ((u[n - 1] * 32768) >> 16)) * 65536) / (((y2[n - 1] * 32768) >> 16) + 65536));
  for (std::int32_t k = n - 1; k >= 1; --k)
    y2[k] = clampCoefficient(((y2[k] * y2[k + 1]) >> 16) + u[k]);
  Beauty_Free(allocator, u);
  return FaceStatus_Ok;
}

void Beauty_SplineEval(const std::int64_t *xs, const std::int64_t *ys, const std::int64_t *y2, std::int32_t n,
                       std::int64_t xq, std::int64_t *out) {
  if (!xs || !ys || !y2 || !out || n < 2)
    return;
  std::int32_t lo = 1, hi = n;
  // Ends on two neighbouring knots; a query outside the knots gets the first or last interval and
  // is extrapolated from it.
  while (hi - lo > 1) {
    const std::int32_t mid = (lo + hi) >> 1;
    if (xq < xs[mid])
      hi = mid;
    else
      lo = mid;
  }
  const std::int64_t h = xs[hi] - xs[lo];
  if (h == 0)
    return;
  const std::int64_t a = ((xs[hi] - xq) * 65536) / h;
  const std::int64_t b = ((xq - xs[lo]) * 65536) / h;
  const std::int64_t a3 = (((a * a) >> 16) * a) >> 16;
  const std::int64_t b3 = (((b * b) >> 16) * b) >> 16;
  const std::int64_t x = (((a3 - a) * y2[lo]) >> 16) + (((b3 - b) * y2[hi]) >> 16);
  // 393216 is 6.0, and v is in Q16. The rounding below takes halves away from zero: 32768 gives 1
  // and -32768 gives -1.
  const std::int64_t v = a * ys[lo] + b * ys[hi] + h * h * ((x * 65536) / 393216);
  *out = (((v - (v < 0 ? 1 : 0)) >> 15) + 1) >> 1;
}

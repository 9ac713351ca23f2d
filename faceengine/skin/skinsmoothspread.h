#pragma once

#include <cstdint>

#include "faceengine/skin/skinsmoothpasses.h"

// One band spread over its luma samples for the passes' vector path, per sample: the weight, target and
// row-target accumulators (Q10) of the current row and their steps to the next row; the low and high luma
// bounds of the sample's block (subtle passes); -1 where a weight of 125 or more replaces the sample by the
// target (interpolated blocks), else 0. The carriers read it only.
struct BeautySmoothSpread {
  std::int32_t *w, *dw, *t, *dt, *r, *dr, *lo, *hi, *rep;
  std::int32_t n;
};

// Carries every row of the band through its spread, 16 samples at a time, on SSE2 or on AVX2 (the caller
// has checked that the processor runs it); subtle selects the type-1 rule, baseLuma is its base luma.
void Beauty_SmoothCarrySse2(const BeautySmoothBand &band, const BeautySmoothSpread &spread, bool subtle,
                            std::int32_t baseLuma);
void Beauty_SmoothCarryAvx2(const BeautySmoothBand &band, const BeautySmoothSpread &spread, bool subtle,
                            std::int32_t baseLuma);

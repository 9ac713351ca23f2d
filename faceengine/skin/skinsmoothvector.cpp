#include "faceengine/skin/skinsmoothvector.h"

#include <algorithm>
#include <memory>
#include <new>

#include "faceengine/skin/skinsmoothmath.h"
#include "faceengine/skin/skinsmoothspread.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VTL_SMOOTH_VECTOR 1
#endif

#ifdef VTL_SMOOTH_VECTOR

namespace {

using skinsmooth::Bilinear;

// The spread's arrays in one block.
// The spread's arrays in one block, written before they are read: the blend passes leave the row targets
// and the luma bounds unset and never read them.
struct Spread : BeautySmoothSpread {
  std::unique_ptr<std::int32_t[]> storage;

  bool allocate(std::int32_t samples) {
    storage.reset(new (std::nothrow) std::int32_t[std::size_t(samples) * 9]);
    if (!storage)
      return false;
    std::int32_t **arrays[] = {&w, &dw, &t, &dt, &r, &dr, &lo, &hi, &rep};
    for (std::size_t k = 0; k < 9; ++k)
      *arrays[k] = storage.get() + k * std::size_t(samples);
    n = samples;
    return true;
  }
};

// The row target and the luma bounds of one block's samples [first, end).
void fillSubtle(Spread &sp, std::int32_t first, std::int32_t end, std::int32_t rowTarget,
                std::int32_t rowStep, std::int32_t lo, std::int32_t hi) {
  for (std::int32_t s = first; s < end; ++s)
    sp.r[s] = rowTarget, sp.dr[s] = rowStep, sp.lo[s] = lo, sp.hi[s] = hi;
}

bool isSubtle(BeautySmoothPass pass) {
  return pass == BeautySmoothPass::SubtleFlat || pass == BeautySmoothPass::SubtleInterpolated ||
         pass == BeautySmoothPass::SubtleThreshold;
}

// Whether column i of weight d is interpolated by the pass; every other column is carried at its own weight
// and target (a weight of 0 then leaves its block as it is).
bool interpolates(BeautySmoothPass pass, std::int32_t d, bool last, std::int32_t threshold) {
  switch (pass) {
  case BeautySmoothPass::BlendInterior:
    return d != 0 && d > threshold && !last;
  case BeautySmoothPass::SubtleInterpolated:
    return d >= 46 && !last;
  case BeautySmoothPass::SubtleThreshold:
    return d > threshold && !last;
  default:
    return false;
  }
}

void spreadBand(BeautySmoothPass pass, const BeautySmoothBand &band, const BeautySubtleTables *tables,
                std::int32_t threshold, Spread &sp) {
  const std::uint8_t *w = band.weight, *t = band.target;
  const std::uint8_t *wn = w + band.maskStride, *tn = t + band.maskStride;
  const bool subtle = isSubtle(pass);
  std::int32_t s = 0;
  for (std::int32_t i = 0; i < band.columns; ++i) {
    const std::int32_t g = std::max(band.columnWidths[i], 0), d = w[i], e = t[i];
    const std::int32_t first = s;
    if (interpolates(pass, d, i == band.columns - 1, threshold)) {
      const Bilinear bt(e, t[i + 1], tn[i], tn[i + 1], g, band.rows);
      // The threshold pass keeps the block's own weight; the others interpolate it as the target.
      const Bilinear bw = pass == BeautySmoothPass::SubtleThreshold
                              ? Bilinear(d, d, d, d, g, band.rows)
                              : Bilinear(d, w[i + 1], wn[i], wn[i + 1], g, band.rows);
      for (std::int32_t k = 0; k < g; ++k, ++s) {
        sp.w[s] = bw.start + k * bw.columnStep;
        sp.dw[s] = bw.rowStep + k * bw.stepChange;
        sp.t[s] = bt.start + k * bt.columnStep;
        sp.dt[s] = bt.rowStep + k * bt.stepChange;
        sp.rep[s] = -1;
      }
      if (subtle)
        fillSubtle(sp, first, s, bt.start, bt.rowStep, tables->low[e], tables->high[e]);
    } else {
      for (std::int32_t k = 0; k < g; ++k, ++s) {
        sp.w[s] = d * 1024, sp.t[s] = e * 1024;
        sp.dw[s] = sp.dt[s] = sp.rep[s] = 0;
      }
      if (subtle)
        fillSubtle(sp, first, s, e * 1024, 0, tables->low[e], tables->high[e]);
    }
  }
}

} // namespace

BeautyPassPath Beauty_SmoothVectorBestPath() {
#ifdef VTL_SMOOTH_AVX2
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2"))
    return BeautyPassPath::Avx2;
#endif
  return BeautyPassPath::Sse2;
}

bool Beauty_SmoothVectorPass(BeautyPassPath path, BeautySmoothPass pass, const BeautySmoothBand &band,
                             const BeautySubtleTables *tables, std::int32_t threshold) {
  const bool subtle = isSubtle(pass);
  if ((path != BeautyPassPath::Sse2 && path != BeautyPassPath::Avx2) ||
      int(path) > int(Beauty_SmoothVectorBestPath()) || (band.step != 1 && band.step != 2) ||
      band.rows <= 0 || (subtle && !tables) || (pass == BeautySmoothPass::SubtleThreshold && threshold < 38))
    return false;
  std::int64_t samples = 0;
  for (std::int32_t i = 0; i < band.columns; ++i)
    samples += std::max(band.columnWidths[i], 0);
  Spread sp;
  if (samples < 16 || samples > INT32_MAX / 16 || !sp.allocate(std::int32_t(samples)))
    return false;
  spreadBand(pass, band, tables, threshold, sp);
  const std::int32_t baseLuma = subtle ? tables->baseLuma : 0;
  if (path == BeautyPassPath::Avx2)
    Beauty_SmoothCarryAvx2(band, sp, subtle, baseLuma);
  else
    Beauty_SmoothCarrySse2(band, sp, subtle, baseLuma);
  return true;
}

#else

BeautyPassPath Beauty_SmoothVectorBestPath() {
  return BeautyPassPath::Scalar;
}

bool Beauty_SmoothVectorPass(BeautyPassPath, BeautySmoothPass, const BeautySmoothBand &,
                             const BeautySubtleTables *, std::int32_t) {
  return false;
}

#endif

#include "faceengine/skin/skinsmoothvector.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "faceengine/skin/skinsmoothmath.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VTL_SMOOTH_VECTOR 1
#endif

#ifdef VTL_SMOOTH_VECTOR

// The vectors pass only between functions of this file, all inlined into the two paths below, so the
// calling convention that the compiler warns about never meets other code.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

using skinsmooth::Bilinear;

// Per luma sample of a band: the weight, target and row-target accumulators (Q10) of the current row and
// their steps to the next row; the low and high luma bounds of the sample's block (subtle passes); -1 where
// a weight of 125 or more replaces the sample by the target (interpolated blocks), else 0.
struct Spread {
  std::vector<std::int32_t> storage;
  std::int32_t *w = nullptr, *dw = nullptr, *t = nullptr, *dt = nullptr, *r = nullptr, *dr = nullptr;
  std::int32_t *lo = nullptr, *hi = nullptr, *rep = nullptr;
  std::int32_t n = 0;

  bool allocate(std::int32_t samples) {
    try {
      storage.assign(std::size_t(samples) * 9, 0);
    } catch (const std::bad_alloc &) {
      return false;
    }
    std::int32_t **arrays[] = {&w, &dw, &t, &dt, &r, &dr, &lo, &hi, &rep};
    for (std::size_t k = 0; k < 9; ++k)
      *arrays[k] = storage.data() + k * std::size_t(samples);
    n = samples;
    return true;
  }
};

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
    const std::int32_t lo = subtle ? tables->low[e] : 0, hi = subtle ? tables->high[e] : 0;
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
        sp.r[s] = bt.start;
        sp.dr[s] = bt.rowStep;
        sp.lo[s] = lo, sp.hi[s] = hi, sp.rep[s] = -1;
      }
    } else {
      for (std::int32_t k = 0; k < g; ++k, ++s) {
        sp.w[s] = d * 1024, sp.t[s] = sp.r[s] = e * 1024;
        sp.dw[s] = sp.dt[s] = sp.dr[s] = 0;
        sp.lo[s] = lo, sp.hi[s] = hi, sp.rep[s] = 0;
      }
    }
  }
}

// The new luma of one sample in the plain loops' arithmetic. V is one 32-bit integer (the tail of a row) or
// a vector of 16 (the groups); a mask is -1 or 0 in every lane.
inline std::int32_t maskOf(bool b) {
  return -std::int32_t(b);
}

typedef std::int32_t Lanes __attribute__((vector_size(64)));
typedef std::uint8_t Bytes __attribute__((vector_size(16)));
typedef std::uint8_t Pairs __attribute__((vector_size(32)));

// Comparisons of vectors give their masks already.
inline Lanes maskOf(const Lanes &m) {
  return m;
}

template <class V> inline V splat(std::int32_t c) {
  return V{} + c;
}

template <class V> inline V select(const V &mask, const V &a, const V &b) {
  return (mask & a) | (~mask & b);
}

template <class V> inline V round128(const V &v) {
  return (((v + (v >> 31)) >> 6) + 1) >> 1;
}

template <class V> inline V blendSample(const V &y, const V &w, const V &t, const V &rep) {
  const V wk = w >> 10, u = t >> 10;
  const V replace = rep & maskOf(wk >= splat<V>(125));
  return select(replace, u, y + round128(wk * (u - y)));
}

template <class V>
inline V subtleSample(const V &y, const V &w, const V &t, const V &r, const V &lo, const V &hi, const V &rep,
                      const V &a) {
  const V wk = w >> 10, u = t >> 10, rt = r >> 10;
  const V inside = maskOf(y < rt) & maskOf(y > lo);
  const V mIn = select(maskOf(y < hi), wk - splat<V>(26), select(maskOf(y < a), wk - splat<V>(13), wk));
  const V mOut = select(maskOf(wk < splat<V>(76)), wk - splat<V>(38), splat<V>(38));
  const V m = select(inside, mIn, mOut);
  const V apply = select(inside, maskOf(mIn > splat<V>(0)), maskOf(wk > splat<V>(38)));
  const V replace = inside & rep & maskOf(mIn >= splat<V>(125));
  return select(replace, u, select(apply, y + round128(m * (u - y)), y));
}

inline Lanes loadLanes(const std::int32_t *p) {
  Lanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline void storeLanes(std::int32_t *p, const Lanes &v) {
  std::memcpy(p, &v, sizeof v);
}

// 16 luma samples: a row of a luma plane, or every second byte of packed 4:2:2 (the bytes between them are
// written back as they were read).
template <int Step> inline Lanes loadLuma(const std::uint8_t *p) {
  Bytes b;
  if constexpr (Step == 1) {
    std::memcpy(&b, p, sizeof b);
  } else {
    Pairs q;
    std::memcpy(&q, p, sizeof q);
    b = __builtin_shufflevector(q, q, 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
  }
  return __builtin_convertvector(b, Lanes);
}

template <int Step> inline void storeLuma(std::uint8_t *p, const Lanes &v) {
  const Bytes b = __builtin_convertvector(v, Bytes);
  if constexpr (Step == 1) {
    std::memcpy(p, &b, sizeof b);
  } else {
    Pairs q;
    std::memcpy(&q, p, sizeof q);
    const Pairs spread = __builtin_shufflevector(b, b, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8,
                                                 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14, 15, 15);
    const Pairs even = {255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0,
                        255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0};
    q = (spread & even) | (q & ~even);
    std::memcpy(p, &q, sizeof q);
  }
}

// Every row of the band: groups of 16 samples, then the rest one by one; each sample's accumulators step to
// the next row as it is done. A packed group reads one byte past its last sample, so it stops one sample
// short of the row's end.
template <int Step, bool Subtle>
inline void carryRows(const BeautySmoothBand &band, Spread &sp, std::int32_t baseLuma) {
  const std::int32_t groupsEnd = sp.n - 16 - (Step == 2 ? 1 : 0);
  const Lanes a = splat<Lanes>(baseLuma);
  for (std::int32_t j = 0; j < band.rows; ++j) {
    std::uint8_t *row = band.luma + std::intptr_t(j) * band.imageStride;
    std::int32_t s = 0;
    for (; s <= groupsEnd; s += 16) {
      std::uint8_t *p = row + std::intptr_t(s) * Step;
      const Lanes y = loadLuma<Step>(p), w = loadLanes(sp.w + s), t = loadLanes(sp.t + s);
      const Lanes rep = loadLanes(sp.rep + s);
      if constexpr (Subtle) {
        const Lanes r = loadLanes(sp.r + s);
        storeLuma<Step>(p, subtleSample(y, w, t, r, loadLanes(sp.lo + s), loadLanes(sp.hi + s), rep, a));
        storeLanes(sp.r + s, r + loadLanes(sp.dr + s));
      } else {
        storeLuma<Step>(p, blendSample(y, w, t, rep));
      }
      storeLanes(sp.w + s, w + loadLanes(sp.dw + s));
      storeLanes(sp.t + s, t + loadLanes(sp.dt + s));
    }
    for (; s < sp.n; ++s) {
      std::uint8_t *p = row + std::intptr_t(s) * Step;
      const std::int32_t y = *p;
      if constexpr (Subtle) {
        *p =
            std::uint8_t(subtleSample(y, sp.w[s], sp.t[s], sp.r[s], sp.lo[s], sp.hi[s], sp.rep[s], baseLuma));
        sp.r[s] += sp.dr[s];
      } else {
        *p = std::uint8_t(blendSample(y, sp.w[s], sp.t[s], sp.rep[s]));
      }
      sp.w[s] += sp.dw[s];
      sp.t[s] += sp.dt[s];
    }
  }
}

template <int Step, bool Subtle>
__attribute__((target("avx2"), flatten)) void carryRowsAvx2(const BeautySmoothBand &band, Spread &sp,
                                                            std::int32_t baseLuma) {
  carryRows<Step, Subtle>(band, sp, baseLuma);
}

template <int Step, bool Subtle>
__attribute__((flatten)) void carryRowsSse2(const BeautySmoothBand &band, Spread &sp, std::int32_t baseLuma) {
  carryRows<Step, Subtle>(band, sp, baseLuma);
}

template <int Step>
void carry(BeautyPassPath path, bool subtle, const BeautySmoothBand &band, Spread &sp,
           std::int32_t baseLuma) {
  if (path == BeautyPassPath::Avx2)
    subtle ? carryRowsAvx2<Step, true>(band, sp, baseLuma) : carryRowsAvx2<Step, false>(band, sp, baseLuma);
  else
    subtle ? carryRowsSse2<Step, true>(band, sp, baseLuma) : carryRowsSse2<Step, false>(band, sp, baseLuma);
}

} // namespace

BeautyPassPath Beauty_SmoothVectorBestPath() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") ? BeautyPassPath::Avx2 : BeautyPassPath::Sse2;
}

bool Beauty_SmoothVectorPass(BeautyPassPath path, BeautySmoothPass pass, const BeautySmoothBand &band,
                             const BeautySubtleTables *tables, std::int32_t threshold) {
  const bool subtle = isSubtle(pass);
  if ((path != BeautyPassPath::Sse2 && path != BeautyPassPath::Avx2) || (band.step != 1 && band.step != 2) ||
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
  if (band.step == 1)
    carry<1>(path, subtle, band, sp, baseLuma);
  else
    carry<2>(path, subtle, band, sp, baseLuma);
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

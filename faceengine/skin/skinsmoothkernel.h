#pragma once

#include <cstdint>

#include "faceengine/skin/skinsmoothspread.h"

// The rule of the passes' vector path, written once over the operations of one instruction set (Ops: a
// vector V of 16 signed 32-bit lanes with loads, stores, arithmetic, shifts and masks of -1 or 0). Each file
// that includes it compiles it for its own instruction set, so everything here has internal linkage.
namespace {
namespace smoothkernel {

// round(v / 128), halves away from zero, as the plain loops compute it.
inline std::int32_t round128(std::int32_t v) {
  return (((v + (v >> 31)) >> 6) + 1) >> 1;
}

inline std::int32_t blendSample(std::int32_t y, std::int32_t w, std::int32_t t, std::int32_t rep) {
  const std::int32_t wk = w >> 10, u = t >> 10;
  return (rep != 0 && wk >= 125) ? u : y + round128(wk * (u - y));
}

inline std::int32_t subtleSample(std::int32_t y, std::int32_t w, std::int32_t t, std::int32_t r,
                                 std::int32_t lo, std::int32_t hi, std::int32_t rep, std::int32_t a) {
  const std::int32_t wk = w >> 10, u = t >> 10, rt = r >> 10;
  if (y < rt && y > lo) {
    const std::int32_t m = y < hi ? wk - 26 : y < a ? wk - 13 : wk;
    if (m <= 0)
      return y;
    return (rep != 0 && m >= 125) ? u : y + round128(m * (u - y));
  }
  if (wk <= 38)
    return y;
  const std::int32_t m = wk - 38 < 38 ? wk - 38 : 38;
  return y + round128(m * (u - y));
}

template <class Ops>
inline typename Ops::V select(const typename Ops::V &mask, const typename Ops::V &a,
                              const typename Ops::V &b) {
  return Ops::bitOr(Ops::bitAnd(mask, a), Ops::andNot(mask, b));
}

template <class Ops> inline typename Ops::V round128(const typename Ops::V &v) {
  const typename Ops::V half = Ops::template shiftRight<6>(Ops::add(v, Ops::template shiftRight<31>(v)));
  return Ops::template shiftRight<1>(Ops::add(half, Ops::splat(1)));
}

template <class Ops>
inline typename Ops::V blendGroup(const typename Ops::V &y, const typename Ops::V &w,
                                  const typename Ops::V &t, const typename Ops::V &rep) {
  using V = typename Ops::V;
  const V wk = Ops::template shiftRight<10>(w), u = Ops::template shiftRight<10>(t);
  const V replace = Ops::bitAnd(rep, Ops::greater(wk, Ops::splat(124)));
  return select<Ops>(replace, u, Ops::add(y, round128<Ops>(Ops::multiply(wk, Ops::subtract(u, y)))));
}

template <class Ops>
inline typename Ops::V subtleGroup(const typename Ops::V &y, const typename Ops::V &w,
                                   const typename Ops::V &t, const typename Ops::V &r,
                                   const typename Ops::V &lo, const typename Ops::V &hi,
                                   const typename Ops::V &rep, const typename Ops::V &a) {
  using V = typename Ops::V;
  const V wk = Ops::template shiftRight<10>(w), u = Ops::template shiftRight<10>(t);
  const V rt = Ops::template shiftRight<10>(r);
  const V inside = Ops::bitAnd(Ops::greater(rt, y), Ops::greater(y, lo));
  const V mIn = select<Ops>(Ops::greater(hi, y), Ops::subtract(wk, Ops::splat(26)),
                            select<Ops>(Ops::greater(a, y), Ops::subtract(wk, Ops::splat(13)), wk));
  const V mOut =
      select<Ops>(Ops::greater(Ops::splat(76), wk), Ops::subtract(wk, Ops::splat(38)), Ops::splat(38));
  const V m = select<Ops>(inside, mIn, mOut);
  const V apply = select<Ops>(inside, Ops::greater(mIn, Ops::splat(0)), Ops::greater(wk, Ops::splat(38)));
  const V replace = Ops::bitAnd(Ops::bitAnd(inside, rep), Ops::greater(mIn, Ops::splat(124)));
  const V blended = Ops::add(y, round128<Ops>(Ops::multiply(m, Ops::subtract(u, y))));
  return select<Ops>(replace, u, select<Ops>(apply, blended, y));
}

// Every row of the band: groups of 16 samples, each taken down all the rows of the band with its
// accumulators in registers, then the rest of the samples one by one. A packed group reads and writes back
// one byte past its last sample, so the groups stop one sample short of the row's end there.
template <class Ops, int Step, bool Subtle>
inline void carryRows(const BeautySmoothBand &band, const BeautySmoothSpread &sp, std::int32_t baseLuma) {
  using V = typename Ops::V;
  const std::int32_t groupsEnd = sp.n - 16 - (Step == 2 ? 1 : 0);
  const V a = Ops::splat(baseLuma);
  std::int32_t s = 0;
  for (; s <= groupsEnd; s += 16) {
    V w = Ops::load(sp.w + s);
    const V dw = Ops::load(sp.dw + s);
    // A weight of 0 down every row leaves the samples as they are.
    if (Ops::allZero(Ops::bitOr(w, dw)))
      continue;
    V t = Ops::load(sp.t + s);
    const V dt = Ops::load(sp.dt + s), rep = Ops::load(sp.rep + s);
    std::uint8_t *p = band.luma + std::intptr_t(s) * Step;
    if constexpr (Subtle) {
      V r = Ops::load(sp.r + s);
      const V dr = Ops::load(sp.dr + s), lo = Ops::load(sp.lo + s), hi = Ops::load(sp.hi + s);
      for (std::int32_t j = 0; j < band.rows; ++j, p += band.imageStride) {
        Ops::template storeLuma<Step>(
            p, subtleGroup<Ops>(Ops::template loadLuma<Step>(p), w, t, r, lo, hi, rep, a));
        w = Ops::add(w, dw), t = Ops::add(t, dt), r = Ops::add(r, dr);
      }
    } else {
      for (std::int32_t j = 0; j < band.rows; ++j, p += band.imageStride) {
        Ops::template storeLuma<Step>(p, blendGroup<Ops>(Ops::template loadLuma<Step>(p), w, t, rep));
        w = Ops::add(w, dw), t = Ops::add(t, dt);
      }
    }
  }
  for (; s < sp.n; ++s) {
    std::int32_t w = sp.w[s], t = sp.t[s];
    std::uint8_t *p = band.luma + std::intptr_t(s) * Step;
    if constexpr (Subtle) {
      std::int32_t r = sp.r[s];
      for (std::int32_t j = 0; j < band.rows; ++j, p += band.imageStride) {
        *p = std::uint8_t(subtleSample(*p, w, t, r, sp.lo[s], sp.hi[s], sp.rep[s], baseLuma));
        w += sp.dw[s], t += sp.dt[s], r += sp.dr[s];
      }
    } else {
      for (std::int32_t j = 0; j < band.rows; ++j, p += band.imageStride) {
        *p = std::uint8_t(blendSample(*p, w, t, sp.rep[s]));
        w += sp.dw[s], t += sp.dt[s];
      }
    }
  }
}

template <class Ops>
inline void carry(const BeautySmoothBand &band, const BeautySmoothSpread &sp, bool subtle,
                  std::int32_t baseLuma) {
  if (band.step == 1)
    subtle ? carryRows<Ops, 1, true>(band, sp, baseLuma) : carryRows<Ops, 1, false>(band, sp, baseLuma);
  else
    subtle ? carryRows<Ops, 2, true>(band, sp, baseLuma) : carryRows<Ops, 2, false>(band, sp, baseLuma);
}

} // namespace smoothkernel
} // namespace

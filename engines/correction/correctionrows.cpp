#include "engines/correction/correctionrows.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engines/common/srgb.h"
#include "engines/correction/skinmodel.h"

// The passes are loops over plain arrays with no calls and no stores under conditions (kernels of their
// own where the arrays' not overlapping must be seen through restrict parameters), which the compiler
// runs several pixels at a time (this file is built with the vectoriser's full cost model, and without
// floating-point traps, so that both sides of a choice may be worked out before it is made). A pixel's
// arithmetic is the same expressions as correctPixelsOneByOne's, so its values are the same; only calls
// (log2, atan2, exp) stay in loops of their own, a pixel at a time.

namespace vtlengine {

namespace {

inline float bump(float x, float centre, float halfWidth) {
  const float t = (x - centre) / halfWidth;
  return t * t < 1.0f ? 1.0f - t * t : 0.0f;
}

inline float columnSample(const float *row, const ColumnMap &m, int x) {
  const float a = row[m.x0[x]];
  return a + m.t[x] * (row[m.x1[x]] - a);
}

inline float columnSample(const float *row, const int *x0, const int *x1, const float *t, int x) {
  const float a = row[x0[x]];
  return a + t[x] * (row[x1[x]] - a);
}

// Table lookups in two loops: the indices first, then the values read through them, which the compiler
// reads several at a time only when the indices come from memory. Out of range the index is 0.
__attribute__((noinline)) void tableIndices(int w, const float *__restrict values, float scale,
                                            int *__restrict indices) {
  for (int x = 0; x < w; ++x) {
    const float v = values[x];
    const bool below = !(v > 0.0f);
    const bool above = v >= 1.0f;
    indices[x] = static_cast<int>((below | above) ? 0.0f : v * scale);
  }
}

// ToneCurve::map over a row, in place.
__attribute__((noinline)) void curveKernel(int w, float *__restrict values, const int *__restrict indices,
                                           const float *__restrict table) {
  constexpr int kSize = ToneCurve::kCurveSize;
  const float first = table[0];
  const float last = table[kSize];
  for (int x = 0; x < w; ++x) {
    const float e = values[x];
    const bool below = !(e > 0.0f);
    const bool above = e >= 1.0f;
    const float at = e * kSize;
    const int i = indices[x];
    const float inner = table[i] + (at - static_cast<float>(i)) * (table[i + 1] - table[i]);
    values[x] = below ? first : (above ? last : inner);
  }
}

// srgbTableLookup over a row (values from 0 up); `encoding` takes the linear segment at the low end, as
// linearToSrgbFast does.
template <bool Encoding>
__attribute__((noinline)) void srgbKernel(int w, const float *__restrict values, const int *__restrict indices,
                                          const float *__restrict table, float *__restrict out) {
  constexpr int kSize = kSrgbTableSize;
  const float first = table[0];
  const float second = table[1];
  const float last = table[kSize];
  const float beforeLast = table[kSize - 1];
  for (int x = 0; x < w; ++x) {
    const float v = values[x];
    const bool below = !(v > 0.0f);
    const bool above = v >= 1.0f;
    const float at = v * kSize;
    const int i = indices[x];
    const float inner = table[i] + (at - static_cast<float>(i)) * (table[i + 1] - table[i]);
    const float low = first + (v < 0.0f ? v * (second - first) * kSize : 0.0f);
    const float high = last + (v - 1.0f) * (last - beforeLast) * kSize;
    const float looked = below ? low : (above ? high : inner);
    out[x] = Encoding ? (v < 0.0031308f ? 12.92f * v : looked) : looked;
  }
}

// Turns skin whose hue has gone off towards the natural skin hue, by `amount` (0..1).
void pullSkinHue(float *p, float amount, float targetHue) {
  const float y = 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
  const float cb = -0.168736f * p[0] - 0.331264f * p[1] + 0.5f * p[2];
  const float cr = 0.5f * p[0] - 0.418688f * p[1] - 0.081312f * p[2];
  const float radius = std::sqrt(cb * cb + cr * cr);
  if (radius < 1.0e-4f) {
    return;
  }
  float hue = std::atan2(cr, cb);
  float delta = targetHue - hue;
  constexpr float kPi = 3.14159265f;
  if (delta > kPi) delta -= 2.0f * kPi;
  if (delta < -kPi) delta += 2.0f * kPi;
  const float weight = offHueSkinWeight(y, radius, std::fabs(delta)) * amount;
  if (!(weight > 0.0f)) {
    return;
  }
  delta = std::clamp(delta, -0.44f, 0.44f);
  hue += weight * 0.6f * delta;
  const float ncb = radius * std::cos(hue);
  const float ncr = radius * std::sin(hue);
  p[0] = y + 1.402f * ncr;
  p[1] = y - 0.344136f * ncb - 0.714136f * ncr;
  p[2] = y + 1.772f * ncb;
}

// Brings a colour back into 0..1 by moving it towards its own luma: hue and luma stay, the
// chroma that does not fit goes.
inline void fitGamut(float *p) {
  const float mx = std::max(p[0], std::max(p[1], p[2]));
  const float mn = std::min(p[0], std::min(p[1], p[2]));
  if (mx <= 1.0f && mn >= 0.0f) {
    return;
  }
  const float l = std::clamp(luma(p[0], p[1], p[2]), 0.0f, 1.0f);
  float t = 1.0f;
  if (mx > 1.0f && mx - l > 1.0e-6f) {
    t = std::min(t, (1.0f - l) / (mx - l));
  }
  if (mn < 0.0f && l - mn > 1.0e-6f) {
    t = std::min(t, l / (l - mn));
  }
  for (int k = 0; k < 3; ++k) {
    p[k] = std::clamp(l + (p[k] - l) * t, 0.0f, 1.0f);
  }
}

// A colour that was not white stays below white: what the corrections push above the shoulder is
// compressed towards white without reaching it (hue kept), so no new highlights clip.
inline void keepBelowWhite(float *p, float inputMax) {
  constexpr float kShoulder = 0.94f;
  constexpr float kSpan = 0.996f - kShoulder;
  const float mx = std::max(p[0], std::max(p[1], p[2]));
  if (inputMax >= 0.998f || mx <= kShoulder || mx <= inputMax) {
    return;
  }
  const float from = std::max(kShoulder, inputMax);
  const float room = 0.996f - from;
  if (room <= 0.0f) {
    return;
  }
  const float limited = from + room * (1.0f - std::exp(-(mx - from) / std::max(1.0e-3f, std::min(room, kSpan))));
  const float scale = limited / mx;
  for (int k = 0; k < 3; ++k) {
    p[k] *= scale;
  }
}

struct ToneAmounts {
  float localContrast, diffusion, shadowLift, highlightRecovery;
};

// The base layer, the tone after local contrast, and the softening of the diffusion filter, apart: kept in
// memory between this loop and the tone's, the softening's multiply is rounded on its own before it is
// taken off, as the pixel-at-a-time step does it.
template <bool LocalContrast>
__attribute__((noinline)) void softenKernel(int w, const float *__restrict lrow, const float *__restrict rowA, const float *__restrict rowB,
                  const int *__restrict x0, const int *__restrict x1, const float *__restrict ts,
                  float *__restrict bases, float *__restrict toned, float *__restrict softened, ToneAmounts a) {
  for (int x = 0; x < w; ++x) {
    const float e = lrow[x];
    const float base = columnSample(rowA, x0, x1, ts, x) * e + columnSample(rowB, x0, x1, ts, x);
    const float detail = e - base;
    float t = e;
    if (LocalContrast) {
      const float q = detail / 0.2f;
      t += a.localContrast * detail / (1.0f + q * q);
    }
    bases[x] = base;
    toned[x] = t;
    softened[x] = std::min(1.0f, 2.0f * a.diffusion) * detail;
  }
}

// The tone of each pixel before the curve, from its luma and the base layer; keeps each pixel's brightest
// channel before any of this.
template <bool Base, bool LocalContrast, bool Diffusion>
__attribute__((noinline)) void toneKernel(int w, const float *__restrict red, const float *__restrict green,
                                          const float *__restrict blue, float *__restrict inputMax,
                                          const float *__restrict lrow, const float *__restrict rowA,
                                          const float *__restrict rowB, const int *__restrict x0,
                                          const int *__restrict x1, const float *__restrict ts,
                                          const float *__restrict bases, float *__restrict toned,
                                          const float *__restrict softened, ToneAmounts a) {
  for (int x = 0; x < w; ++x) {
    const float e = lrow[x];
    inputMax[x] = std::max(red[x], std::max(green[x], blue[x]));
    float t = Diffusion ? toned[x] : e;
    if (Base) {
      const float base =
          Diffusion ? bases[x] : columnSample(rowA, x0, x1, ts, x) * e + columnSample(rowB, x0, x1, ts, x);
      if (Diffusion) {
        t -= softened[x];
      } else if (LocalContrast) {
        const float detail = e - base;
        const float q = detail / 0.2f;
        t += a.localContrast * detail / (1.0f + q * q);
      }
      t += a.shadowLift * 0.06f * bump(base, 0.22f, 0.22f) - a.highlightRecovery * 0.05f * bump(base, 0.87f, 0.13f);
    }
    toned[x] = t;
  }
}

// Each pixel's colour scaled (or shifted, near black) to its tone, and its luma ratio.
__attribute__((noinline)) void scaleKernel(int w, float *__restrict red, float *__restrict green,
                                           float *__restrict blue, float *__restrict ratios,
                                           const float *__restrict lrow, const float *__restrict toned) {
  for (int x = 0; x < w; ++x) {
    const float e = lrow[x];
    const float t = toned[x];
    const float r = red[x], g = green[x], b = blue[x];
    const bool changed = t != e;
    const bool scaled = changed & (e > 1.0e-3f);
    const float ratio = t / e;
    const float shift = t - e;
    ratios[x] = scaled ? ratio : 1.0f;
    red[x] = scaled ? r * ratio : (changed ? r + shift : r);
    green[x] = scaled ? g * ratio : (changed ? g + shift : g);
    blue[x] = scaled ? b * ratio : (changed ? b + shift : b);
  }
}

// The tone pass without a base layer or a curve, where each pixel's tone is its luma: scaleKernel's values
// for that tone (a colour changes only where its luma is not a number), without its division; keeps each
// pixel's brightest channel.
__attribute__((noinline)) void keepToneKernel(int w, float *__restrict red, float *__restrict green,
                                              float *__restrict blue, float *__restrict inputMax,
                                              float *__restrict ratios, const float *__restrict lrow) {
  for (int x = 0; x < w; ++x) {
    const float e = lrow[x];
    const float r = red[x], g = green[x], b = blue[x];
    inputMax[x] = std::max(r, std::max(g, b));
    const bool changed = e != e;
    const float shift = e - e;
    ratios[x] = 1.0f;
    red[x] = changed ? r + shift : r;
    green[x] = changed ? g + shift : g;
    blue[x] = changed ? b + shift : b;
  }
}

void keepTonePass(const CorrectionPlan &, const RowInputs &in, int w, RowWork &work) {
  keepToneKernel(w, work.red.data(), work.green.data(), work.blue.data(), work.inputMax.data(), work.ratio.data(),
                 in.luma);
}

template <bool Base, bool LocalContrast, bool Diffusion>
void tonePass(const CorrectionPlan &plan, const RowInputs &in, int w, RowWork &work) {
  const ToneAmounts a{plan.tone.localContrast, plan.diffusionAmount, plan.tone.shadowLift,
                      plan.tone.highlightRecovery};
  const int *x0 = Base ? in.columns->x0.data() : nullptr;
  const int *x1 = Base ? in.columns->x1.data() : nullptr;
  const float *ts = Base ? in.columns->t.data() : nullptr;
  if (Diffusion) {
    softenKernel<LocalContrast>(w, in.luma, in.baseA, in.baseB, x0, x1, ts, work.base.data(), work.toned.data(),
                                work.softened.data(), a);
  }
  toneKernel<Base, LocalContrast, Diffusion>(w, work.red.data(), work.green.data(), work.blue.data(),
                                             work.inputMax.data(), in.luma, in.baseA, in.baseB, x0, x1, ts,
                                             work.base.data(), work.toned.data(), work.softened.data(), a);
  if (!plan.tone.curve.empty()) {
    tableIndices(w, work.toned.data(), static_cast<float>(ToneCurve::kCurveSize), work.indices.data());
    curveKernel(w, work.toned.data(), work.indices.data(), plan.tone.curve.table.data());
  }
  scaleKernel(w, work.red.data(), work.green.data(), work.blue.data(), work.ratio.data(), in.luma,
              work.toned.data());
}

using TonePass = void (*)(const CorrectionPlan &, const RowInputs &, int, RowWork &);

TonePass tonePassFor(const CorrectionPlan &plan) {
  if (!plan.baseLayer) {
    return plan.tone.curve.empty() ? keepTonePass : tonePass<false, false, false>;
  }
  const bool local = plan.tone.localContrast > 0.0f;
  if (plan.diffusion) {
    return local ? tonePass<true, true, true> : tonePass<true, false, true>;
  }
  return local ? tonePass<true, true, false> : tonePass<true, false, false>;
}

template <bool Vibrancy, bool Fidelity> void colourPass(const CorrectionPlan &plan, int w, RowWork &work) {
  float *__restrict red = work.red.data();
  float *__restrict green = work.green.data();
  float *__restrict blue = work.blue.data();
  const float *__restrict brightenedRow = work.brightened.data();
  const float vibrancyAmount = plan.vibrancyAmount;
  const float fidelityAmount = plan.fidelityAmount;
  const float fidelityVivid = plan.fidelityVivid;
  for (int x = 0; x < w; ++x) {
    const float r = red[x], g = green[x], b = blue[x];
    const float l = luma(r, g, b);
    const float mx = std::max(r, std::max(g, b));
    const float mn = std::min(r, std::min(g, b));
    const float sat = std::clamp(mx - mn, 0.0f, 1.0f);
    float boost = 0.0f;
    if (Vibrancy) {
      const float spare = 1.0f - 0.8f * skinWeight(r, g, b);
      boost += vibrancyAmount * (1.0f - sat) * (1.0f - sat) * spare;
    }
    if (Fidelity) {
      boost += fidelityAmount * brightenedRow[x] + fidelityVivid;
    }
    red[x] = l + (r - l) * (1.0f + boost);
    green[x] = l + (g - l) * (1.0f + boost);
    blue[x] = l + (b - l) * (1.0f + boost);
  }
}

void diffusionPass(const CorrectionPlan &plan, const RowInputs &in, int w, RowWork &work) {
  float *__restrict red = work.red.data();
  float *__restrict green = work.green.data();
  float *__restrict blue = work.blue.data();
  const float *__restrict glow = in.glow;
  const int *__restrict x0 = in.columns->x0.data();
  const int *__restrict x1 = in.columns->x1.data();
  const float *__restrict ts = in.columns->t.data();
  const float amount = plan.diffusionAmount;
  for (int x = 0; x < w; ++x) {
    const float glowAt = std::clamp(columnSample(glow, x0, x1, ts, x), 0.0f, 1.0f);
    // Where the build fuses multiplies and adds, the pixel-at-a-time step takes 1 - g in one rounding.
#if defined(__FMA__)
    const float keep = std::fma(-glowAt, amount, 1.0f);
#else
    const float keep = 1.0f - glowAt * amount;
#endif
    red[x] = 1.0f - (1.0f - red[x]) * keep;
    green[x] = 1.0f - (1.0f - green[x]) * keep;
    blue[x] = 1.0f - (1.0f - blue[x]) * keep;
  }
}

void sharpenPass(const CorrectionPlan &plan, const RowInputs &in, int w, RowWork &work) {
  float *__restrict red = work.red.data();
  float *__restrict green = work.green.data();
  float *__restrict blue = work.blue.data();
  float *__restrict adds = work.base.data();
  const float *__restrict lrow = in.luma;
  const float *__restrict blurred = in.blurred;
  const float threshold2 = plan.sharpenThreshold * plan.sharpenThreshold;
  const float amount = plan.sharpenAmount;
  // The amount is rounded on its own before it is added, as the pixel-at-a-time step does it: kept in
  // memory between the two loops, the multiply is never fused into the adds.
  for (int x = 0; x < w; ++x) {
    float d = lrow[x] - blurred[x];
    d *= d * d / (d * d + threshold2);
    adds[x] = amount * d;
  }
  for (int x = 0; x < w; ++x) {
    red[x] += adds[x];
    green[x] += adds[x];
    blue[x] += adds[x];
  }
}

// Which pixels the last steps change: those outside 0..1, and those pushed past the shoulder above their
// own brightest channel (keepBelowWhite's test on a colour inside 0..1, which fitGamut leaves as it is).
__attribute__((noinline)) void pendingKernel(int w, const float *__restrict red, const float *__restrict green,
                                             const float *__restrict blue, const float *__restrict inputMax,
                                             unsigned char *__restrict pending) {
  for (int x = 0; x < w; ++x) {
    const float r = red[x], g = green[x], b = blue[x];
    const float mx = std::max(r, std::max(g, b));
    const float mn = std::min(r, std::min(g, b));
    const bool inside = (mx <= 1.0f) & (mn >= 0.0f);
    const float before = inputMax[x];
    const bool bright = !(before >= 0.998f) & !(mx <= 0.94f) & !(mx <= before);
    pending[x] = static_cast<unsigned char>(!inside | bright);
  }
}

// fitGamut over the colours that the finish found outside 0..1 or past the shoulder, gathered apart, for
// all of them at once (its result where a colour is outside, the colour itself where it is inside), and
// which of them keepBelowWhite then still changes (its test on the fitted colour).
__attribute__((noinline)) void gamutKernel(int n, float *__restrict red, float *__restrict green,
                                           float *__restrict blue, const float *__restrict inputMax,
                                           unsigned char *__restrict bright) {
  for (int i = 0; i < n; ++i) {
    const float r = red[i], g = green[i], b = blue[i];
    const float mx = std::max(r, std::max(g, b));
    const float mn = std::min(r, std::min(g, b));
    const bool inside = (mx <= 1.0f) & (mn >= 0.0f);
    const float l = std::clamp(luma(r, g, b), 0.0f, 1.0f);
    const float high = (1.0f - l) / (mx - l);
    const float low = l / (l - mn);
    const float t1 = ((mx > 1.0f) & (mx - l > 1.0e-6f)) ? std::min(1.0f, high) : 1.0f;
    const float t = ((mn < 0.0f) & (l - mn > 1.0e-6f)) ? std::min(t1, low) : t1;
    const float fr = inside ? r : std::clamp(l + (r - l) * t, 0.0f, 1.0f);
    const float fg = inside ? g : std::clamp(l + (g - l) * t, 0.0f, 1.0f);
    const float fb = inside ? b : std::clamp(l + (b - l) * t, 0.0f, 1.0f);
    const float fitted = std::max(fr, std::max(fg, fb));
    const float before = inputMax[i];
    red[i] = fr;
    green[i] = fg;
    blue[i] = fb;
    bright[i] = static_cast<unsigned char>(!(before >= 0.998f) & !(fitted <= 0.94f) & !(fitted <= before));
  }
}

// The pixels marked pending, gathered apart with where each came from; the rest are looked at eight at a
// time. Gives their number.
int gatherPending(int w, const float *__restrict rowRed, const float *__restrict rowGreen,
                  const float *__restrict rowBlue, const float *__restrict inputMax,
                  const unsigned char *__restrict pending, int *__restrict at, float *__restrict red,
                  float *__restrict green, float *__restrict blue, float *__restrict maxima) {
  int n = 0;
  for (int x = 0; x < w; ++x) {
    if (x + 8 <= w && (x & 7) == 0) {
      std::uint64_t eight;
      std::memcpy(&eight, pending + x, sizeof eight);
      if (eight == 0) {
        x += 7;
        continue;
      }
    }
    // Written whether pending or not, and kept only when it is: no branch to guess per pixel.
    at[n] = x;
    red[n] = rowRed[x];
    green[n] = rowGreen[x];
    blue[n] = rowBlue[x];
    maxima[n] = inputMax[x];
    n += pending[x];
  }
  return n;
}

void splitRow(const float *__restrict rgb, int w, float *__restrict red, float *__restrict green,
              float *__restrict blue) {
  for (int x = 0; x < w; ++x) {
    red[x] = rgb[3 * x];
    green[x] = rgb[3 * x + 1];
    blue[x] = rgb[3 * x + 2];
  }
}

void sizeWork(RowWork &work, int w) {
  const std::size_t n = static_cast<std::size_t>(w);
  for (std::vector<float> *v :
       {&work.red, &work.green, &work.blue, &work.inputMax, &work.ratio, &work.brightened, &work.base, &work.toned,
        &work.softened, &work.encodedRed, &work.encodedGreen, &work.encodedBlue, &work.fitRed, &work.fitGreen,
        &work.fitBlue, &work.fitInputMax}) {
    if (v->size() < n) {
      v->resize(n);
    }
  }
  if (work.indices.size() < n) {
    work.indices.resize(n);
  }
  if (work.pendingAt.size() < n) {
    work.pendingAt.resize(n);
  }
  if (work.pending.size() < n) {
    work.pending.resize(n);
  }
}

} // namespace

void correctRowApart(const CorrectionPlan &plan, const RowInputs &in, int w, RowWork &work) {
  sizeWork(work, w);
  tonePassFor(plan)(plan, in, w, work);
  if (plan.fidelity) {
    for (int x = 0; x < w; ++x) {
      const float ratio = work.ratio[x];
      work.brightened[x] = ratio > 1.0f ? std::min(1.0f, std::log2(ratio) / 1.5f) : 0.0f;
    }
  }
  if (plan.vibrancy || plan.fidelity) {
    if (plan.vibrancy) {
      plan.fidelity ? colourPass<true, true>(plan, w, work) : colourPass<true, false>(plan, w, work);
    } else {
      colourPass<false, true>(plan, w, work);
    }
  }
  if (plan.skinTone) {
    for (int x = 0; x < w; ++x) {
      float p[3] = {work.red[x], work.green[x], work.blue[x]};
      pullSkinHue(p, plan.skinToneAmount, in.skinHue);
      work.red[x] = p[0];
      work.green[x] = p[1];
      work.blue[x] = p[2];
    }
  }
  if (plan.diffusion) {
    diffusionPass(plan, in, w, work);
  }
  if (plan.sharpen) {
    sharpenPass(plan, in, w, work);
  }
  pendingKernel(w, work.red.data(), work.green.data(), work.blue.data(), work.inputMax.data(), work.pending.data());
  // Few pixels leave 0..1 or pass the shoulder: those are gathered apart, fitted into 0..1 together, and
  // put back.
  const int n = gatherPending(w, work.red.data(), work.green.data(), work.blue.data(), work.inputMax.data(),
                              work.pending.data(), work.pendingAt.data(), work.fitRed.data(), work.fitGreen.data(),
                              work.fitBlue.data(), work.fitInputMax.data());
  if (n == 0) {
    return;
  }
  gamutKernel(n, work.fitRed.data(), work.fitGreen.data(), work.fitBlue.data(), work.fitInputMax.data(),
              work.pending.data());
  for (int i = 0; i < n; ++i) {
    const int x = work.pendingAt[i];
    float p[3] = {work.fitRed[i], work.fitGreen[i], work.fitBlue[i]};
    if (work.pending[i] != 0) {
      keepBelowWhite(p, work.fitInputMax[i]);
    }
    work.red[x] = p[0];
    work.green[x] = p[1];
    work.blue[x] = p[2];
  }
}

namespace {

// A product rounded on its own before it is added, whatever the compiler's fusing of multiplies and adds:
// the row passes keep such products in memory between two loops.
__attribute__((noinline)) float roundedProduct(float a, float b) {
  return a * b;
}

} // namespace

void correctPixelsOneByOne(const CorrectionPlan &plan, const RowInputs &in, int w, float *row) {
  const float threshold2 = plan.sharpenThreshold * plan.sharpenThreshold;
  for (int x = 0; x < w; ++x) {
    float *p = row + 3 * x;
    const float e = in.luma[x];
    const float inputMax = std::max(p[0], std::max(p[1], p[2]));
    float t = e;
    if (plan.baseLayer) {
      const float base = columnSample(in.baseA, *in.columns, x) * e + columnSample(in.baseB, *in.columns, x);
      const float detail = e - base;
      if (plan.tone.localContrast > 0.0f) {
        // Large steps are edges, not texture: their gain falls off, so no halos.
        const float q = detail / 0.2f;
        t += plan.tone.localContrast * detail / (1.0f + q * q);
      }
      // A diffusion filter scatters light over the whole frame: fine texture softens as the
      // highlights bloom.
      if (plan.diffusion) {
        t -= roundedProduct(std::min(1.0f, 2.0f * plan.diffusionAmount), detail);
      }
      t += plan.tone.shadowLift * 0.06f * bump(base, 0.22f, 0.22f) -
           plan.tone.highlightRecovery * 0.05f * bump(base, 0.87f, 0.13f);
    }
    if (!plan.tone.curve.empty()) {
      t = plan.tone.curve.map(t);
    }
    float ratio = 1.0f;
    if (t != e) {
      if (e > 1.0e-3f) {
        ratio = t / e;
        p[0] *= ratio;
        p[1] *= ratio;
        p[2] *= ratio;
      } else {
        p[0] += t - e;
        p[1] += t - e;
        p[2] += t - e;
      }
    }
    if (plan.vibrancy || plan.fidelity) {
      const float l = luma(p[0], p[1], p[2]);
      const float mx = std::max(p[0], std::max(p[1], p[2]));
      const float mn = std::min(p[0], std::min(p[1], p[2]));
      const float sat = std::clamp(mx - mn, 0.0f, 1.0f);
      float boost = 0.0f;
      if (plan.vibrancy) {
        const float spare = 1.0f - 0.8f * skinWeight(p[0], p[1], p[2]);
        boost += plan.vibrancyAmount * (1.0f - sat) * (1.0f - sat) * spare;
      }
      if (plan.fidelity) {
        const float brightened = ratio > 1.0f ? std::min(1.0f, std::log2(ratio) / 1.5f) : 0.0f;
        boost += plan.fidelityAmount * brightened + plan.fidelityVivid;
      }
      for (int k = 0; k < 3; ++k) {
        p[k] = l + (p[k] - l) * (1.0f + boost);
      }
    }
    if (plan.skinTone) {
      pullSkinHue(p, plan.skinToneAmount, in.skinHue);
    }
    if (plan.diffusion) {
      const float glowAt = std::clamp(columnSample(in.glow, *in.columns, x), 0.0f, 1.0f);
      // Where the build fuses multiplies and adds, 1 - g is one rounding: said outright, so that it does not
      // hang on whether the compiler fuses across statements (GCC does, Clang does not).
#if defined(__FMA__)
      const float keep = std::fma(-glowAt, plan.diffusionAmount, 1.0f);
#else
      const float keep = 1.0f - glowAt * plan.diffusionAmount;
#endif
      for (int k = 0; k < 3; ++k) {
        p[k] = 1.0f - (1.0f - p[k]) * keep;
      }
    }
    if (plan.sharpen) {
      float d = e - in.blurred[x];
      // Coring: differences at the level of noise are left alone.
      d *= d * d / (d * d + threshold2);
      const float add = roundedProduct(plan.sharpenAmount, d);
      p[0] += add;
      p[1] += add;
      p[2] += add;
    }
    fitGamut(p);
    keepBelowWhite(p, inputMax);
  }
}

namespace {

// The cast taken back in linear light, from the encoded colour and its linear values; with the near-white
// share of each pixel when the plan has one.
template <bool NearWhite>
__attribute__((noinline)) void castBackKernel(int w, const float *__restrict encodedRed,
                                              const float *__restrict encodedGreen,
                                              const float *__restrict encodedBlue, const float *__restrict linearRed,
                                              const float *__restrict linearGreen,
                                              const float *__restrict linearBlue, const float *__restrict m,
                                              float tintWhite, float *__restrict red, float *__restrict green,
                                              float *__restrict blue, float *__restrict white) {
  const float m0 = m[0], m1 = m[1], m2 = m[2], m3 = m[3], m4 = m[4], m5 = m[5], m6 = m[6], m7 = m[7], m8 = m[8];
  for (int x = 0; x < w; ++x) {
    const float r = linearRed[x], g = linearGreen[x], b = linearBlue[x];
    red[x] = std::max(0.0f, m0 * r + m1 * g + m2 * b);
    green[x] = std::max(0.0f, m3 * r + m4 * g + m5 * b);
    blue[x] = std::max(0.0f, m6 * r + m7 * g + m8 * b);
    if (NearWhite) {
      const float rgb[3] = {encodedRed[x], encodedGreen[x], encodedBlue[x]};
      white[x] = tintWhite * nearWhiteHighlight(rgb);
    }
  }
}

void blackPass(float *__restrict values, int count, float bp) {
  const float scale = 1.0f / (1.0f - bp);
  for (int i = 0; i < count; ++i) {
    values[i] = std::max(0.0f, (values[i] - bp) * scale);
  }
}

} // namespace

void lumaOfPlanes(int w, const float *__restrict red, const float *__restrict green, const float *__restrict blue,
                  float *__restrict out) {
  for (int x = 0; x < w; ++x) {
    out[x] = luma(red[x], green[x], blue[x]);
  }
}

void splitColours(const float *rgb, int w, float *red, float *green, float *blue) {
  splitRow(rgb, w, red, green, blue);
}

void tintAndBlackRow(const CorrectionPlan &plan, int w, float *rgb, RowWork &work) {
  const float bp = plan.tone.blackPoint;
  if (!plan.tint) {
    if (bp > 0.0f) {
      blackPass(rgb, 3 * w, bp);
    }
    return;
  }
  sizeWork(work, w);
  // The encoded colour stays in encoded*, its linear values go to red, green, blue, the cast's result to
  // the linear* rows and back.
  float *encoded[3] = {work.encodedRed.data(), work.encodedGreen.data(), work.encodedBlue.data()};
  float *linear[3] = {work.red.data(), work.green.data(), work.blue.data()};
  float *cast[3] = {work.inputMax.data(), work.ratio.data(), work.brightened.data()};
  splitRow(rgb, w, encoded[0], encoded[1], encoded[2]);
  for (int k = 0; k < 3; ++k) {
    tableIndices(w, encoded[k], static_cast<float>(kSrgbTableSize), work.indices.data());
    srgbKernel<false>(w, encoded[k], work.indices.data(), srgbToLinearTable(), linear[k]);
  }
  const bool nearWhite = plan.tintWhite > 0.0f;
  (nearWhite ? castBackKernel<true> : castBackKernel<false>)(w, encoded[0], encoded[1], encoded[2], linear[0],
                                                             linear[1], linear[2], plan.tintMatrix.data(),
                                                             plan.tintWhite, cast[0], cast[1], cast[2],
                                                             work.base.data());
  if (nearWhite) {
    for (int x = 0; x < w; ++x) {
      if (work.base[x] > 0.0f) {
        const float colour[3] = {encoded[0][x], encoded[1][x], encoded[2][x]};
        float out[3] = {cast[0][x], cast[1][x], cast[2][x]};
        neutraliseNearWhite(colour, work.base[x], out);
        for (int k = 0; k < 3; ++k) {
          cast[k][x] = out[k];
        }
      }
    }
  }
  for (int k = 0; k < 3; ++k) {
    tableIndices(w, cast[k], static_cast<float>(kSrgbTableSize), work.indices.data());
    srgbKernel<true>(w, cast[k], work.indices.data(), linearToSrgbTable(), linear[k]);
    if (bp > 0.0f) {
      blackPass(linear[k], w, bp);
    }
  }
  for (int x = 0; x < w; ++x) {
    rgb[3 * x] = linear[0][x];
    rgb[3 * x + 1] = linear[1][x];
    rgb[3 * x + 2] = linear[2][x];
  }
}

} // namespace vtlengine

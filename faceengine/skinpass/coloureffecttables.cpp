/*
 * Builds 256-entry lookup curves while compiling and points a job at the set its effect number
 * needs. The job starts from identity curves; a case then replaces the RGB group, the chroma group
 * or both, or adds the two chroma-pair tables. Other curves come from sampled tables. The pointers
 * refer to static data, so copies of a job can share them and nothing has to be freed.
 */
#include <array>
#include <cstdint>

#include "faceengine/skinpass/coloureffectdata.h"
#include "faceengine/skinpass/coloureffects.h"

// The curves the effects define by rules, computed at compile time in integers.

namespace {

using Curve = std::array<std::uint8_t, 256>;

// num / den rounded half up (den > 0), for either sign of num.
constexpr int roundHalfUp(int num, int den) {
  const int twice = 2 * num + den, d = 2 * den;
  // Division truncates toward zero, so the negative branch rounds the magnitude up to get a floor:
  // -3 / 2 gives twice = -4, d = 4 and -((4 + 3) / 4) = -1.
  return twice >= 0 ? twice / d : -((-twice + d - 1) / d);
}

constexpr int clamp255(int v) {
  return v < 0 ? 0 : v > 255 ? 255 : v;
}

// The cast to a byte wraps silently, so a rule that can leave 0..255 has to clamp its own result.
template <typename Rule> constexpr Curve makeCurve(Rule rule) {
  Curve c{};
  for (int x = 0; x < 256; ++x)
    c[std::size_t(x)] = std::uint8_t(rule(x));
  return c;
}

constexpr Curve kIdentity = makeCurve([](int x) { return x; });
constexpr Curve kConstant105 = makeCurve([](int) { return 105; });
constexpr Curve kConstant141 = makeCurve([](int) { return 141; });
constexpr Curve kConstant128 = makeCurve([](int) { return 128; });
constexpr Curve kR2 = makeCurve([](int x) { return roundHalfUp(235 * x, 255); });
constexpr Curve kG2 = makeCurve([](int x) { return x > 20 ? x - 20 : 0; });
constexpr Curve kB2 = makeCurve([](int x) { return roundHalfUp(40 * 255 + 150 * x, 255); });
constexpr Curve kR5 = makeCurve([](int x) { return clamp255(roundHalfUp((x - 40) * 255, 195)); });
constexpr Curve kG5 = makeCurve([](int x) { return clamp255(roundHalfUp((x - 20) * 255, 235)); });
// Five entries just above a half are rounded down, keeping the curve's steps even.
constexpr Curve kB5 = makeCurve([](int x) {
  // At x = 20 the exact value is 12625 / 255 = 49.51, which is stored as 49.
  const bool down = x == 20 || x == 71 || x == 122 || x == 173 || x == 224;
  return down ? (35 * 255 + 185 * x) / 255 : roundHalfUp(35 * 255 + 185 * x, 255);
});
// Halves the chroma spread and moves its centre: 0..255 becomes 50..178, and neutral 128 becomes
// 114.
constexpr Curve kCb6 = makeCurve([](int x) { return 50 + (x + 1) / 2; });
constexpr Curve kCr6 = makeCurve([](int x) { return 70 + (x + 1) / 2; });
constexpr Curve kS06 = makeCurve([](int x) { return roundHalfUp(128 * 5 + 3 * (x - 128), 5); });
// Stretches chroma around 128 by 1.3; x = 0 gives -38 and x = 255 gives 293, hence the clamp.
constexpr Curve kS13 = makeCurve([](int x) { return clamp255(roundHalfUp(1280 + 13 * (x - 128), 10)); });
constexpr Curve kG8 = makeCurve([](int x) { return x >= 41 && x <= 214 ? x - 1 : x; });

const std::uint8_t *sampled(SampledCurve curve) {
  return Beauty_SampledEffectCurves[curve];
}

} // namespace

void Beauty_SelectColourEffectTables(ColourEffectJob *job) {
  const std::uint8_t *identity = kIdentity.data();
  // No case below replaces curveY, so luma keeps the identity curve in each effect.
  job->curveR = job->curveG = job->curveB = job->curveY = job->curveCb = job->curveCr = identity;
  job->newCb = job->newCr = nullptr;
  auto rgb = [job](const std::uint8_t *r, const std::uint8_t *g, const std::uint8_t *b) {
    job->curveR = r;
    job->curveG = g;
    job->curveB = b;
  };
  auto chroma = [job](const std::uint8_t *cb, const std::uint8_t *cr) {
    job->curveCb = cb;
    job->curveCr = cr;
  };
  switch (job->effect) {
  case 2:
    rgb(kR2.data(), kG2.data(), kB2.data());
    break;
  case 3:
    chroma(kConstant105.data(), kConstant141.data());
    break;
  case 4:
    // Constant 128 is neutral chroma, which removes the colour.
    chroma(kConstant128.data(), kConstant128.data());
    break;
  case 5:
    chroma(kConstant128.data(), kConstant128.data());
    rgb(kR5.data(), kG5.data(), kB5.data());
    break;
  case 6:
    chroma(kCb6.data(), kCr6.data());
    break;
  case 7:
    rgb(sampled(SampledCurve_R7), sampled(SampledCurve_G7), sampled(SampledCurve_B7));
    break;
  case 8:
    chroma(kS13.data(), kS13.data());
    rgb(sampled(SampledCurve_R8), kG8.data(), sampled(SampledCurve_B8));
    break;
  case 9:
    chroma(kS06.data(), kS06.data());
    rgb(sampled(SampledCurve_R9), sampled(SampledCurve_G9), sampled(SampledCurve_B9));
    break;
  case 10:
    rgb(sampled(SampledCurve_R10), sampled(SampledCurve_G10), sampled(SampledCurve_B10));
    break;
  case 11:
    job->newCb = Beauty_DuotoneNewCb;
    job->newCr = Beauty_DuotoneNewCr;
    break;
  default:
    break;
  }
}

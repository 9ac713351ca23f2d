// Tone tables: the exposure power curve, the Bezier finishing curves, their composition and application.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/pipeline/tonecurves.h"

namespace {

// The output of a cubic Bezier in the unit square at input x, by bisection on its parameter.
double bezierAt(CurvePoint p0, CurvePoint p1, CurvePoint p2, CurvePoint p3, double x) {
  // Evaluates one coordinate of the curve at parameter t. The member pointer selects x or y, so
  // the same weights serve both the search and the result.
  auto at = [&](double t, float CurvePoint::*axis) {
    const double u = 1 - t;
    return u * u * u * (p0.*axis) + 3 * u * u * t * (p1.*axis) + 3 * u * t * t * (p2.*axis) +
           t * t * t * (p3.*axis);
  };
  double lo = 0, hi = 1;
  // Bisection needs x to rise with t, which holds for the control points used here. Sixty halvings
  // narrow the interval to about 1e-18, far below the tolerance of the tests.
  for (int i = 0; i < 60; ++i) {
    const double mid = (lo + hi) / 2;
    (at(mid, &CurvePoint::x) < x ? lo : hi) = mid;
  }
  return at(lo, &CurvePoint::y);
}

// Lays the whole vector out as a single row, with its size as the row length in bytes. The picture
// only points into the vector, so the curves change the caller's pixels in place.
TonePicture picture8(std::vector<std::uint8_t> &pixels, int width, bool alpha) {
  return {pixels.data(), width, 1, static_cast<int>(pixels.size()), false, alpha};
}

} // namespace

TEST(ToneCurves, ExposureIsAPowerCurve) {
  // Level 20 gives the exponent 2 on the distance from white: 255 - (127/255)^2 * 255 = 191.75,
  // cut to 191. Level -20 squares the value itself: (128/255)^2 * 255 = 64.25, cut to 64.
  EXPECT_EQ(buildToneCurve(ToneCurveKind::Exposure, 20, 0)[128], 191);
  EXPECT_EQ(buildToneCurve(ToneCurveKind::Exposure, -20, 0)[128], 64);
  for (int level : {-100, -40, -20, -1, 1, 20, 40, 100}) {
    const ToneTable table = buildToneCurve(ToneCurveKind::Exposure, level, 0);
    EXPECT_EQ(table[0], 0) << level;
    EXPECT_EQ(table[255], 255) << level;
    // The sign of o picks the end the power is measured from, and its size gives the exponent:
    // level 20 gives -40 and so 2, level -1 gives 21 and so 1.05. The offset of 20 makes the
    // exponent approach 1, a straight line, near level 0.
    const int o = level > 0 ? -level - 20 : 20 - level;
    const double p = std::abs(o) / 20.0;
    for (int i = 0; i < 256; ++i) {
      const double want =
          o > 0 ? std::pow(i / 255.0, p) * 255.0 : 255.0 - std::pow((255 - i) / 255.0, p) * 255.0;
      // One level of tolerance leaves room for the table's conversion to whole numbers.
      EXPECT_NEAR(table[static_cast<std::size_t>(i)], want, 1.0) << level << " at " << i;
    }
  }
}

TEST(ToneCurves, LevelZeroIsTheIdentityForEveryKind) {
  // The amount of 50 must have no influence while the level is 0.
  for (int kind = 1; kind <= 6; ++kind) {
    EXPECT_EQ(buildToneCurve(kind, 0, 50), identityToneTable()) << kind;
  }
}

TEST(ToneCurves, ContrastFollowsItsBezierAndBlendsBelowFullLevel) {
  const ToneTable full = buildToneCurve(ToneCurveKind::Contrast, 100, 0);
  const CurvePoint p0{0, 0}, p1{0.5f, 0}, p2{0.5f, 0.97f}, p3{1, 1};
  // The eight levels at either end are left out, and the scale is 256 rather than 255, so the
  // comparison allows a difference of 2.
  for (int i = 8; i < 248; ++i) {
    EXPECT_NEAR(full[static_cast<std::size_t>(i)], 256.0 * bezierAt(p0, p1, p2, p3, i / 256.0), 2.0) << i;
  }
  EXPECT_LT(full[64], 64);
  EXPECT_GT(full[192], 192);
  const ToneTable half = buildToneCurve(ToneCurveKind::Contrast, 50, 0);
  for (int i = 0; i < 256; ++i) {
    // Lower levels blend between the straight line and the full curve, and the fraction is cut off
    // only after i is added. If full[64] were 41, half[64] would be (41 - 64) * 0.5 + 64 = 52.5,
    // stored as 52.
    const int want = static_cast<int>((full[static_cast<std::size_t>(i)] - i) * 50 / 100.0 + i);
    EXPECT_EQ(half[static_cast<std::size_t>(i)], want) << i;
  }
  // Levels above 100 are capped, so 250 gives the same table as 100.
  EXPECT_EQ(buildToneCurve(ToneCurveKind::Contrast, 250, 0), full);
}

TEST(ToneCurves, EveryFinishingCurveIsMonotoneAndKeepsItsEnds) {
  const struct {
    int kind;
    int amount;
  } curves[] = {{ToneCurveKind::Contrast, 0},
                {ToneCurveKind::Shadows, 1},
                {ToneCurveKind::Blacks, 10},
                {ToneCurveKind::Whites, 100},
                {ToneCurveKind::Highlights, 70}};
  for (const auto &curve : curves) {
    for (int level : {-100, -50, 50, 100}) {
      const ToneTable table = buildToneCurve(curve.kind, level, curve.amount);
      for (int i = 1; i < 256; ++i) {
        // A fall of one level between neighbours is tolerated; a larger one fails.
        EXPECT_GE(table[static_cast<std::size_t>(i)] + 1, table[static_cast<std::size_t>(i - 1)])
            << curve.kind << " level " << level << " at " << i;
      }
    }
  }
  // Lifting the shadows brightens dark tones; lowering the blacks darkens them.
  EXPECT_GT(buildToneCurve(ToneCurveKind::Shadows, 100, 1)[50], 50);
  EXPECT_LT(buildToneCurve(ToneCurveKind::Blacks, -100, 10)[50], 50);
}

TEST(ToneCurves, WhitesAtFullLevelClipFromTheFirstFullColumn) {
  const ToneTable table = buildToneCurve(ToneCurveKind::Whites, 100, 100);
  // 256 means that no entry reached 255. The assertion after the loop then stops the test before
  // the table is scanned from there.
  int first = 256;
  for (int i = 0; i < 256; ++i) {
    if (table[static_cast<std::size_t>(i)] == 255) {
      first = i;
      break;
    }
  }
  ASSERT_LT(first, 255);
  EXPECT_GT(first, 200);
  // Once the curve has reached white it must stay there; a dip would turn the brightest tones
  // darker again.
  for (int i = first; i < 256; ++i) {
    EXPECT_EQ(table[static_cast<std::size_t>(i)], 255) << i;
  }
}

TEST(ToneCurves, FinishingTableComposesInItsOrder) {
  VTLParams record{};
  record.bGroupFinishing = true;
  record.bFinishExposure = true;
  record.iFinishExposure = 30;
  record.bFinishContrast = true;
  record.iFinishContrast = 60;
  const ToneTable exposure = buildToneCurve(ToneCurveKind::Exposure, 30, 0);
  const ToneTable contrast = buildToneCurve(ToneCurveKind::Contrast, 60, 0);
  const ToneTable composed = finishingCurveTable(record, 70);
  for (int i = 0; i < 256; ++i) {
    // Exposure is applied first and contrast works on its result. The two tables do not commute,
    // so swapping the order would change the picture.
    EXPECT_EQ(composed[static_cast<std::size_t>(i)], contrast[exposure[static_cast<std::size_t>(i)]]) << i;
  }
  // The single switches and levels stay set; the group switch alone brings back the identity.
  record.bGroupFinishing = false;
  EXPECT_EQ(finishingCurveTable(record, 70), identityToneTable());

  std::vector<std::uint8_t> pixels = {10, 128, 250, 20, 60, 200};
  std::vector<std::uint8_t> expected = pixels;
  for (auto &v : expected) {
    v = composed[v];
  }
  // The picture function takes plain levels instead of a record, yet must give the same pixels as
  // the table composed from the record.
  ASSERT_TRUE(applyFinishingCurves(picture8(pixels, 2, false), 30, 60, 0, 0, 0, 0));
  EXPECT_EQ(pixels, expected);
  const std::vector<std::uint8_t> before = pixels;
  ASSERT_TRUE(applyFinishingCurves(picture8(pixels, 2, false), 0, 0, 0, 0, 0, 0));
  EXPECT_EQ(pixels, before);
}

TEST(ToneCurves, SixteenBitExpansionAndAlpha) {
  const std::vector<std::uint16_t> identity = expandCurve16(identityToneTable());
  for (int v = 0; v < 65536; ++v) {
    // The last segment matters too: 65535 must map to itself, although the 8-bit table has no
    // entry after 255 to interpolate towards.
    ASSERT_EQ(identity[static_cast<std::size_t>(v)], v) << v;
  }
  const ToneTable bright = buildToneCurve(ToneCurveKind::Exposure, 20, 0);
  const std::vector<std::uint16_t> expanded = expandCurve16(bright);
  EXPECT_EQ(expanded[128 * 256], 256 * bright[128]);
  // The high byte selects the table entry and the low byte moves towards the next one: 128 of 256
  // steps is halfway between entries 128 and 129.
  EXPECT_EQ(expanded[128 * 256 + 128], 256 * bright[128] + 128 * (bright[129] - bright[128]));

  std::vector<std::uint16_t> pixels16 = {1000, 32768, 60000, 4321};
  // One pixel of four 16-bit samples, 8 bytes in all. The fourth is alpha and must keep its 4321.
  applyToneCurve({reinterpret_cast<std::uint8_t *>(pixels16.data()), 1, 1, 8, true, true}, bright);
  EXPECT_EQ(pixels16[1], expanded[32768]);
  EXPECT_EQ(pixels16[3], 4321);
  std::vector<std::uint8_t> pixels8 = {128, 128, 128, 99};
  applyToneCurve(picture8(pixels8, 1, true), bright);
  EXPECT_EQ(pixels8, (std::vector<std::uint8_t>{191, 191, 191, 99}));
}

TEST(ToneCurves, PreExposure) {
  struct Case {
    int stored;
    // The exposure level with the same effect: the sign is reversed and the size reduced by 20. So
    // -60 corresponds to level 40, and 25 to level -5.
    int levelLike;
  };
  // Positive stored values darken, negative ones brighten, by |value| / 20 stops.
  for (const Case &c : {Case{-40, 20}, Case{40, -20}, Case{-60, 40}, Case{25, -5}}) {
    std::vector<std::uint8_t> pixels = {0, 64, 128, 200, 230, 255};
    const ToneTable table = buildToneCurve(ToneCurveKind::Exposure, c.levelLike, 0);
    std::vector<std::uint8_t> expected = pixels;
    for (auto &v : expected) {
      v = table[v];
    }
    applyPreExposure(picture8(pixels, 2, false), c.stored);
    EXPECT_EQ(pixels, expected) << c.stored;
  }
  // Values that the panel shows as 0 EV change nothing.
  for (int stored : {-20, -19, -1, 0, 1, 19, 20}) {
    std::vector<std::uint8_t> pixels = {0, 64, 128, 200, 230, 255};
    const std::vector<std::uint8_t> before = pixels;
    applyPreExposure(picture8(pixels, 2, false), stored);
    EXPECT_EQ(pixels, before) << stored;
  }
}

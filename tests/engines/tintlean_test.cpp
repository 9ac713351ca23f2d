// A green or magenta tint goes from grey surfaces that lean along the daylight line of their own (sun and
// shade), and their lean stays; a good scene of such surfaces keeps its colour; and foliage whose shading
// passes for grey is not made magenta.

#include <cmath>

#include <gtest/gtest.h>

#include "engines/correction/correctionengine.h"
#include "engines/correction/tintestimate.h"
#include "tests/engines/enginetestsupport.h"

using namespace enginetest;

namespace {

// Stone in shade, in open light and in sun, with a white sheet and a few coloured things: the shaded stone
// (the darkest tones) leans a little cool and the sunlit stone (the brightest) warm, as skylight and sunlight
// light them, each textured in every tone; the stone in open light between them leans `own` along the warm arm
// (0.5, -0.866) of log red/green, log blue/green. A light of the given gains (luminance kept) is laid over the
// finished scene, clipped at white. A white sheet of linear level `sheet` lies in a corner where it is above 0.
TestImage sunAndShade(double own, double sheet, const double light[3]) {
  const double norm = 0.2126 * light[0] + 0.7152 * light[1] + 0.0722 * light[2];
  return makeImage(240, 160, 0, [&](int x, int y) {
    static const double kThings[3][3] = {{0.08, 0.35, 0.03}, {0.6, 0.08, 0.05}, {0.1, 0.2, 0.5}};
    const double t = std::fmin(1.0, std::fmax(0.0, sceneRipple(x, y)));
    double c[3];
    if (sheet > 0.0 && x >= 200 && y < 30) {
      c[0] = c[1] = c[2] = sheet * (0.97 + 0.03 * t);
    } else if (y >= 130 && x < 180) {
      const double *thing = kThings[x / 60];
      for (int k = 0; k < 3; ++k) {
        c[k] = thing[k] * (0.15 + 0.8 * t);
      }
    } else {
      const int part = x / 80;
      const double lean = part == 0 ? -0.1 : part == 1 ? own : 0.2;
      const double level = part == 0 ? 0.03 + 0.12 * t : part == 1 ? 0.12 + 0.35 * t : 0.3 + 0.45 * t;
      c[0] = level * std::exp(0.5 * lean);
      c[1] = level;
      c[2] = level * std::exp(-0.866 * lean);
    }
    float e[3];
    for (int k = 0; k < 3; ++k) {
      e[k] = static_cast<float>(toSrgb(std::fmin(1.0, std::fmin(1.0, c[k]) * light[k] / norm)));
    }
    return Rgb{e[0], e[1], e[2]};
  });
}

// The mean log red/green and log blue/green of a picture's linear colours.
void meanLean(const TestImage &image, double *u, double *v) {
  double su = 0.0, sv = 0.0;
  int n = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const Rgb p = image.pixel(x, y);
      const double r = toLinear(p.r), g = toLinear(p.g), b = toLinear(p.b);
      if (r > 1.0e-3 && g > 1.0e-3 && b > 1.0e-3) {
        su += std::log(r / g);
        sv += std::log(b / g);
        ++n;
      }
    }
  }
  *u = su / n;
  *v = sv / n;
}

} // namespace

TEST(TintLean, AGreenOrMagentaTintGoesFromGreySurfacesOfSunAndShadeAndTheirLeanStays) {
  vtlengine::CorrectionEngine engine;
  const double neutral[3] = {1.0, 1.0, 1.0};
  const double green[3] = {1.0, 1.15, 1.0}, magenta[3] = {1.0, 1.0 / 1.15, 1.0};
  struct Case {
    double own;    // the stone in open light's own warm lean
    double sheet;  // a white sheet's level (0: none)
    const double *tint;
  };
  // Sun and shade lean the bands apart along the daylight line; over stone leaning warm of its own as well,
  // a magenta tint moves the grey surfaces off both light axes. A white sheet whose red and blue the tint
  // clipped only bounds how far it went.
  const Case cases[] = {{0.0, 0.0, green}, {0.0, 0.0, magenta}, {0.15, 0.0, magenta}, {0.15, 0.95, magenta}};
  for (const Case &c : cases) {
    const TestImage good = sunAndShade(c.own, c.sheet, neutral);
    // The good scene's lean along the daylight line is its own light: nothing is taken.
    bool detected = true;
    EXPECT_LT(removedShift(castEstimateOf(engine, good, &detected)), 0.03) << c.own << ", sheet " << c.sheet;
    EXPECT_FALSE(detected) << c.own << ", sheet " << c.sheet;
    const Corrected own = correct(engine, good, automaticWithTint());
    ASSERT_EQ(own.result, 0);
    double gu, gv, ou, ov;
    meanLean(good, &gu, &gv);
    meanLean(own.image, &ou, &ov);
    EXPECT_LT(std::hypot(ou - gu, ov - gv), 0.03) << c.own << ", sheet " << c.sheet;
    const TestImage cast = sunAndShade(c.own, c.sheet, c.tint);
    const vtlengine::CastEstimate e = castEstimateOf(engine, cast, &detected);
    EXPECT_TRUE(detected) << c.own << ", sheet " << c.sheet << ", green gain " << c.tint[1];
    // The tint is taken, not the stone's own lean with it: red and blue move alike against green.
    const double u = std::log(e.illuminant[0] / e.illuminant[1]), v = std::log(e.illuminant[2] / e.illuminant[1]);
    EXPECT_NEAR(u, std::log(1.0 / c.tint[1]), 0.05) << c.own << ", sheet " << c.sheet << ", green gain " << c.tint[1];
    EXPECT_NEAR(v, std::log(1.0 / c.tint[1]), 0.05) << c.own << ", sheet " << c.sheet << ", green gain " << c.tint[1];
    const Corrected back = correct(engine, cast, automaticWithTint());
    ASSERT_EQ(back.result, 0);
    EXPECT_LT(meanDeltaE(back.image, own.image), 0.5 * meanDeltaE(cast, own.image))
        << c.own << ", sheet " << c.sheet << ", green gain " << c.tint[1];
  }
}

TEST(TintLean, FoliageInSunKeepsItsYellowGreen) {
  vtlengine::CorrectionEngine engine;
  const double neutral[3] = {1.0, 1.0, 1.0};
  // Sunlit leaves of a pale yellow-green whose shading passes for grey: their lean splits into a warm light
  // and a green tint, and neither is a light's.
  const double leaf[3] = {0.8 * std::exp(-0.05), 0.8, 0.8 * std::exp(-0.3)};
  const TestImage leaves = shadedSurfaces(leaf, leaf, 0, neutral);
  bool detected = true;
  EXPECT_LT(removedShift(castEstimateOf(engine, leaves, &detected)), 0.02);
  EXPECT_FALSE(detected);
  const Corrected out = correct(engine, leaves, automaticWithTint());
  ASSERT_EQ(out.result, 0);
  double lu, lv, ou, ov;
  meanLean(leaves, &lu, &lv);
  meanLean(out.image, &ou, &ov);
  // Not pushed toward magenta: red and blue do not rise together against green.
  EXPECT_LT((ou - lu) + (ov - lv), 0.04);
}

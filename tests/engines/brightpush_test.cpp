// A bright scene of its own (sunlit sand kept short of white beside its shaded slopes, yellow flowers
// clipped over dark leaves, a pale wall) keeps its exposure, while a copy of the sand pushed past white, its
// strongest channel clipped widely over a lifted floor, comes down, and so does a copy of the pale wall
// pushed up to just short of white beside its clipped papers.

#include <cmath>

#include <gtest/gtest.h>

#include "engines/correction/correctionengine.h"
#include "tests/engines/enginetestsupport.h"

using namespace enginetest;

namespace {

Rgb encodedClipped(const double c[3], double gain) {
  return Rgb{static_cast<float>(toSrgb(std::fmin(1.0, gain * c[0]))),
             static_cast<float>(toSrgb(std::fmin(1.0, gain * c[1]))),
             static_cast<float>(toSrgb(std::fmin(1.0, gain * c[2])))};
}

// Warm sand in rippled sunlit dunes with shaded slopes between them (no deep black anywhere) under a blue
// sky, the sand's strongest channel running up to about 0.8 encoded, at an exposure offset (EV, linear light,
// clipped at white).
TestImage dunes(double ev) {
  const double gain = std::exp2(ev);
  return makeImage(240, 160, 0, [&](int x, int y) {
    if (y < 40) {
      const double sky[3] = {0.16 + 0.001 * y, 0.24 + 0.002 * y, 0.5 - 0.002 * y};
      return encodedClipped(sky, gain);
    }
    if ((x * 7 + y * 13) % 97 == 0) {
      // Glints at white, as sunlit sand has them.
      const double glint[3] = {1.0, 1.0, 1.0};
      return encodedClipped(glint, gain);
    }
    const double ridge = std::sin(x * 0.035 + 0.6 * std::sin(y * 0.04));
    const double ripple = 0.5 + 0.5 * std::sin(x * 0.9 + y * 0.5) * std::cos(y * 0.7);
    // Sand grains: a fine texture up to the brightest tones.
    const double grain = 1.0 + 0.08 * std::sin(x * 2.7 + y * 1.9) * std::cos(y * 2.3 - x * 0.8);
    const double level =
        grain * (ridge > -0.35 ? 0.175 + 0.25 * (0.5 + 0.5 * ridge) + 0.04 * ripple : 0.045 + 0.06 * ripple);
    // Grains of many colours: the sand's hue wanders from ochre to a pale grey-beige.
    const double t = 0.5 + 0.5 * std::sin(x * 0.43 + y * 0.29) * std::cos(x * 0.17 - y * 0.61);
    const double sand[3] = {1.0, 0.6 + 0.15 * t, 0.38 + 0.4 * t};
    const double norm = 0.2126 * sand[0] + 0.7152 * sand[1] + 0.0722 * sand[2];
    double c[3];
    for (int k = 0; k < 3; ++k) {
      c[k] = level * sand[k] / norm;
    }
    return encodedClipped(c, gain);
  });
}

// Orange-yellow flowers clipped in red (about a fifth of the picture) over dark leaves that reach near
// black in their shade: a good photo with wide coloured clipping.
TestImage flowersOverLeaves() {
  return makeImage(240, 160, 0, [&](int x, int y) {
    const double ripple = 0.5 + 0.5 * std::sin(x * 0.8) * std::cos(y * 0.6);
    const int cx = x % 48 - 24, cy = y % 40 - 20;
    const double r2 = static_cast<double>(cx * cx + cy * cy);
    double c[3];
    if (r2 < 18.0 * 18.0) {
      // Petals clipped in their core and running down to short of white at their rim.
      const double petal = std::fmax(0.65, 1.3 - 0.9 * r2 / (18.0 * 18.0)) + 0.05 * ripple;
      c[0] = petal;
      c[1] = 0.7 * petal;
      c[2] = 0.08 * petal;
    } else {
      const double leaf = 0.002 + 0.07 * ripple * (0.4 + 0.6 * y / 160.0);
      c[0] = 0.5 * leaf;
      c[1] = leaf;
      c[2] = 0.3 * leaf;
    }
    return encodedClipped(c, 1.0);
  });
}

// A pale warm wall with a fine relief, lit more from the right, above a strip of dark wooden table, with
// two white papers (about 5 % of the picture, just short of white) and a dark bowl, at an exposure offset
// (EV, linear light, clipped at white).
TestImage paleWall(double ev) {
  const double gain = std::exp2(ev);
  return makeImage(240, 160, 0, [&](int x, int y) {
    double c[3];
    const bool paper = (x > 30 && x < 70 && y > 30 && y < 60) || (x > 150 && x < 180 && y > 70 && y < 95);
    const int bx = x - 110, by = y - 80;
    if (paper) {
      c[0] = c[1] = c[2] = 0.9 * (1.0 + 0.02 * std::sin(x * 2.1));
    } else if (bx * bx + by * by < 15 * 15) {
      c[0] = 0.02;
      c[1] = 0.025;
      c[2] = 0.03;
    } else if (y > 136) {
      const double wood = 0.05 + 0.03 * (0.5 + 0.5 * std::sin(x * 0.7 + y * 0.2));
      c[0] = 1.3 * wood;
      c[1] = wood;
      c[2] = 0.7 * wood;
    } else {
      const double relief = std::sin(x * 1.3) * std::cos(y * 0.9) + 0.5 * std::sin(x * 0.4 + y * 1.7);
      const double wall = 0.4 * (1.0 + 0.06 * relief) * (0.85 + 0.3 * x / 240.0);
      c[0] = 1.03 * wall;
      c[1] = wall;
      c[2] = 0.92 * wall;
    }
    return encodedClipped(c, gain);
  });
}

// A painted warm sky over the upper two thirds that runs smoothly into a white clipped in red, above a
// brown hill with a fine texture whose shade stays well off black: as much clipped over as broad a band
// short of white as the pushed sand, but smooth up to white.
TestImage paintedSky() {
  const double tint[3] = {1.0, 0.72, 0.5};
  const double norm = 0.2126 * tint[0] + 0.7152 * tint[1] + 0.0722 * tint[2];
  return makeImage(240, 160, 0, [&](int x, int y) {
    double c[3];
    if (y < 105) {
      const double dx = x - 70.0, dy = y - 70.0;
      const double level = 0.42 + 0.55 * std::exp(-(dx * dx + dy * dy) / (2.0 * 70.0 * 70.0));
      for (int k = 0; k < 3; ++k) {
        c[k] = level * tint[k] / norm;
      }
    } else {
      const double relief =
          0.5 + 0.5 * std::sin(x * 1.1) * std::cos(y * 0.9) + 0.2 * std::sin(x * 2.3 + y * 1.7);
      const double level = 0.03 + 0.08 * std::fmin(1.2, std::fmax(0.0, relief));
      c[0] = 1.2 * level;
      c[1] = level;
      c[2] = 0.7 * level;
    }
    return encodedClipped(c, 1.0);
  });
}

// The good photo's exposure is left alone, and its pushed copy comes back most of the way.
void expectKeptAndPushedBack(vtlengine::CorrectionEngine &engine, const TestImage &good,
                             const TestImage &pushed) {
  const Corrected kept = correct(engine, good, defaultBlock());
  ASSERT_EQ(kept.result, 0);
  EXPECT_EQ(kept.block.iStrength, 0);
  EXPECT_NEAR(logKey(kept.image), logKey(good), 0.1);
  const Corrected back = correct(engine, pushed, defaultBlock());
  ASSERT_EQ(back.result, 0);
  EXPECT_LT(logKey(back.image), logKey(pushed) - 0.4) << "strength " << back.block.iStrength;
  EXPECT_NEAR(logKey(back.image), logKey(good), 0.3);
}

} // namespace

TEST(BrightPush, SunlitSandKeepsItsExposureAndItsCopyPushedPastWhiteComesDown) {
  vtlengine::CorrectionEngine engine;
  const TestImage good = dunes(0.0);
  const TestImage pushed = dunes(0.75);
  const vtlengine::ProfileStats before = profileStatsOf(engine, good);
  const vtlengine::ProfileStats after = profileStatsOf(engine, pushed);
  // The push clips the sand in red only: luminance and the whites stay short of white.
  ASSERT_LT(before.maxChannel.fractionAbove(0.985f), 0.01f);
  ASSERT_GT(after.maxChannel.fractionAbove(0.985f), 0.15f);
  ASSERT_LT(after.luma.fractionAbove(0.985f), 0.01f);
  ASSERT_LT(after.clippedFraction, 0.05f);

  // The exposure alone: the sand's own warm hue is the cast estimate's to judge.
  expectKeptAndPushedBack(engine, good, pushed);
}

TEST(BrightPush, FlowersClippedOverDarkLeavesKeepTheirExposure) {
  vtlengine::CorrectionEngine engine;
  const TestImage good = flowersOverLeaves();
  const vtlengine::ProfileStats stats = profileStatsOf(engine, good);
  // As much clipped in the strongest channel, and as much just short of white, as the pushed sand has.
  ASSERT_GT(stats.maxChannel.fractionAbove(0.985f), 0.12f);
  ASSERT_GT(stats.maxChannel.fractionAbove(0.8f), 0.45f);
  const Corrected kept = correct(engine, good, automaticWithTint());
  ASSERT_EQ(kept.result, 0);
  EXPECT_LT(meanDeltaE(kept.image, good), 1.0) << "strength " << kept.block.iStrength;
  EXPECT_NEAR(logKey(kept.image), logKey(good), 0.1);
}

TEST(BrightPush, APaleWallPushedUpToJustShortOfWhiteBesideItsClippedPapersComesDown) {
  vtlengine::CorrectionEngine engine;
  const TestImage good = paleWall(0.0);
  const TestImage pushed = paleWall(0.75);
  const vtlengine::ProfileStats after = profileStatsOf(engine, pushed);
  // Few whites clipped, the wall just short of white: a key as bright as a snowfield's.
  ASSERT_LT(after.luma.fractionAbove(0.985f), 0.07f);
  ASSERT_GT(after.maxChannel.fractionAbove(0.8f) - after.maxChannel.fractionAbove(0.985f), 0.4f);
  expectKeptAndPushedBack(engine, good, pushed);
}

TEST(BrightPush, APaintedSkyRunningSmoothlyIntoAClippedWhiteKeepsItsExposure) {
  vtlengine::CorrectionEngine engine;
  const TestImage good = paintedSky();
  const vtlengine::ProfileStats stats = profileStatsOf(engine, good);
  ASSERT_GT(stats.maxChannel.fractionAbove(0.985f), 0.14f);
  ASSERT_GT(stats.maxChannel.fractionAbove(0.8f), 0.52f);
  ASSERT_GT(stats.luma.percentile(0.01f), 0.12f);
  const Corrected kept = correct(engine, good, defaultBlock());
  ASSERT_EQ(kept.result, 0);
  // The few per cent of the luminance clipped in red ask for a touch at most, not the pull of a push.
  EXPECT_NEAR(logKey(kept.image), logKey(good), 0.2) << "strength " << kept.block.iStrength;
}

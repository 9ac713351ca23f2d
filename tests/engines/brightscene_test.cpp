// A bright scene whose own light clips (a glow, a defocused bright background) keeps its exposure, while a
// copy of it brightened past white comes down; a textured bright surface pushed past white comes down too,
// and a mid-key scene whose few whites clipped comes back to its key.

#include <cmath>

#include <gtest/gtest.h>

#include "engines/correction/correctionengine.h"
#include "tests/engines/enginetestsupport.h"

using namespace enginetest;

namespace {

enum class Bright { Glow, Stucco };

// Grey-brown bark with a fine relief over the left third, and beside it either a pale warm glow that runs
// smoothly into a clipped white (about a tenth of the picture) or a lit stucco wall with a fine relief of
// its own, at an exposure offset (EV, in linear light, clipped at white).
TestImage barkBeside(Bright bright, double ev) {
  const double gain = std::exp2(ev);
  auto norm = [](const double c[3]) { return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2]; };
  const double glowTint[3] = {1.0, 1.0, 0.7};
  const double barkTint[3] = {1.0, 0.95, 0.9};
  const double stuccoTint[3] = {1.0, 0.92, 0.8};
  return makeImage(240, 160, 0, [&](int x, int y) {
    double level;
    const double *tint;
    if (x < 80 + 10 * std::sin(y * 0.05)) {
      const double relief =
          0.5 + 0.5 * std::sin(x * 0.9) * std::cos(y * 0.37) + 0.15 * std::sin(x * 2.3 + y * 1.7);
      level = 0.03 + 0.22 * std::fmin(1.2, std::fmax(0.0, relief));
      tint = barkTint;
    } else if (bright == Bright::Glow) {
      const double dx = x - 170.0, dy = y - 60.0;
      level = 0.28 + 0.95 * std::exp(-(dx * dx + dy * dy) / (2.0 * 45.0 * 45.0));
      tint = glowTint;
    } else {
      const double relief = std::sin(x * 1.7) * std::cos(y * 1.3) + 0.5 * std::sin(x * 0.6 + y * 2.1);
      level = 0.56 + 0.12 * relief - 0.1 * y / 160.0;
      tint = stuccoTint;
    }
    float c[3];
    for (int k = 0; k < 3; ++k) {
      c[k] = static_cast<float>(toSrgb(std::fmin(1.0, gain * level * tint[k] / norm(tint))));
    }
    return Rgb{c[0], c[1], c[2]};
  });
}

// The share of the pixels with a channel at white.
double clippedShare(const TestImage &image) {
  int clipped = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const Rgb c = image.pixel(x, y);
      clipped += std::fmax(c.r, std::fmax(c.g, c.b)) >= 254.5f / 255.0f;
    }
  }
  return static_cast<double>(clipped) / (image.width * image.height);
}

} // namespace

TEST(BrightScenes, AGlowRunningIntoWhiteKeepsItsExposureAndItsBrightenedCopyComesDown) {
  vtlengine::CorrectionEngine engine;
  const TestImage good = barkBeside(Bright::Glow, 0.0);
  const TestImage pushed = barkBeside(Bright::Glow, 0.75);
  // As much clipped as an overexposed photo often has: the clipped share alone cannot tell them apart.
  ASSERT_GT(clippedShare(good), 0.08);
  const Corrected kept = correct(engine, good, automaticWithTint());
  ASSERT_EQ(kept.result, 0);
  EXPECT_LT(meanDeltaE(kept.image, good), 1.0) << "strength " << kept.block.iStrength;
  EXPECT_NEAR(logKey(kept.image), logKey(good), 0.1);
  const Corrected back = correct(engine, pushed, automaticWithTint());
  ASSERT_EQ(back.result, 0);
  EXPECT_LT(meanDeltaE(back.image, good), 0.5 * meanDeltaE(pushed, good));
}

TEST(BrightScenes, ATexturedBrightSurfacePushedPastWhiteComesDown) {
  vtlengine::CorrectionEngine engine;
  const TestImage good = barkBeside(Bright::Stucco, 0.0);
  const TestImage pushed = barkBeside(Bright::Stucco, 0.75);
  ASSERT_LT(clippedShare(good), 0.01);
  ASSERT_GT(clippedShare(pushed), 0.1);
  const Corrected back = correct(engine, pushed, automaticWithTint());
  ASSERT_EQ(back.result, 0);
  EXPECT_LT(logKey(back.image), logKey(pushed) - 0.4) << "strength " << back.block.iStrength;
  EXPECT_LT(meanDeltaE(back.image, good), 0.6 * meanDeltaE(pushed, good));
}

namespace {

// Dark leather with a fine relief and, across it, a narrow yellow-green band whose strongest channel stays
// about three quarters of a stop below white (its luminance further below): a low-key photo with a coloured
// accent and no white, at an exposure offset (EV, linear light).
TestImage leatherWithBand(double ev) {
  const double gain = std::exp2(ev);
  const double leather[3] = {1.0, 0.9, 0.75};
  const double band[3] = {0.42, 0.59, 0.02};
  return makeImage(240, 160, 0, [&](int x, int y) {
    float c[3];
    if (x > 150 && x < 156) {
      const double shade = 0.85 + 0.15 * std::cos((x - 153) / 3.0 * 1.2);
      for (int k = 0; k < 3; ++k) {
        c[k] = static_cast<float>(toSrgb(std::fmin(1.0, gain * shade * band[k])));
      }
    } else {
      const double relief =
          0.5 + 0.5 * std::sin(x * 0.8) * std::cos(y * 0.45) + 0.2 * std::sin(x * 2.1 + y * 1.3);
      const double level = 0.004 + 0.02 * std::fmin(1.2, std::fmax(0.0, relief));
      for (int k = 0; k < 3; ++k) {
        c[k] = static_cast<float>(toSrgb(std::fmin(1.0, gain * level * leather[k])));
      }
    }
    return Rgb{c[0], c[1], c[2]};
  });
}

} // namespace

TEST(BrightScenes, ALowKeyPhotoWithAColouredAccentStaysDarkAndItsDarkenedCopyComesUp) {
  vtlengine::CorrectionEngine engine;
  const TestImage good = leatherWithBand(0.0);
  const TestImage dark = leatherWithBand(-0.75);
  const Corrected kept = correct(engine, good, automaticWithTint());
  ASSERT_EQ(kept.result, 0);
  EXPECT_NEAR(logKey(kept.image), logKey(good), 0.15) << "strength " << kept.block.iStrength;
  const Corrected back = correct(engine, dark, automaticWithTint());
  ASSERT_EQ(back.result, 0);
  EXPECT_GT(logKey(back.image), logKey(dark) + 0.5) << "strength " << back.block.iStrength;
}

namespace {

// A mid-key meadow with a fine relief and a few white sails (about 4 % of the picture, just short of white),
// at an exposure offset (EV, linear light, clipped at white).
TestImage meadowWithSails(double ev) {
  const double gain = std::exp2(ev);
  const double grass[3] = {0.1, 0.14, 0.045};
  return makeImage(240, 160, 0, [&](int x, int y) {
    double c[3];
    if ((x / 20) % 3 == 1 && (y / 20) % 3 == 1 && x % 20 > 7 && y % 20 > 6) {
      c[0] = c[1] = c[2] = 0.9;
    } else {
      const double relief =
          1.0 + 0.4 * std::sin(x * 0.7) * std::cos(y * 0.45) + 0.2 * std::sin(x * 1.9 + y * 1.1);
      for (int k = 0; k < 3; ++k) {
        c[k] = grass[k] * relief * (0.8 + 0.4 * y / 160.0);
      }
    }
    return Rgb{static_cast<float>(toSrgb(std::fmin(1.0, gain * c[0]))),
               static_cast<float>(toSrgb(std::fmin(1.0, gain * c[1]))),
               static_cast<float>(toSrgb(std::fmin(1.0, gain * c[2])))};
  });
}

} // namespace

TEST(BrightScenes, AMidKeySceneWithAFewWhitesPushedPastWhiteComesBackToItsKey) {
  vtlengine::CorrectionEngine engine;
  const TestImage good = meadowWithSails(0.0);
  const TestImage pushed = meadowWithSails(0.75);
  ASSERT_LT(clippedShare(good), 0.005);
  ASSERT_GT(clippedShare(pushed), 0.02);
  ASSERT_LT(clippedShare(pushed), 0.06);
  const Corrected kept = correct(engine, good, automaticWithTint());
  ASSERT_EQ(kept.result, 0);
  EXPECT_LT(meanDeltaE(kept.image, good), 1.0) << "strength " << kept.block.iStrength;
  const Corrected back = correct(engine, pushed, automaticWithTint());
  ASSERT_EQ(back.result, 0);
  EXPECT_NEAR(logKey(back.image), logKey(good), 0.1) << "strength " << back.block.iStrength;
}

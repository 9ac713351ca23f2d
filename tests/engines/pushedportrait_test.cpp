// A portrait brightened past white comes down though its faces stay short of white, while the same
// portrait unbrightened beside a clipped window keeps its key; a portrait whose skin a push clipped over
// most of the face comes down although little of the picture clipped.

#include <cmath>

#include <gtest/gtest.h>

#include "engines/correction/correctionengine.h"
#include "tests/engines/enginetestsupport.h"

using namespace enginetest;

namespace {

enum class Beside { LitPanel, Window };

// The portrait about a stop down (a face lit well, its highlights well short of white) on the left, and on
// the right a grey wall, shaded and with a fine relief, holding either a pale panel lit from one side (its
// tones running from the wall's up to just short of white) or a window of clipped white behind dark slats,
// all at an exposure offset (EV, linear light, clipped at white).
TestImage portraitBeside(const TestImage &portrait, Beside beside, double ev) {
  const double gain = std::exp2(ev);
  const int width = portrait.width * 3 / 2;
  return makeImage(width, portrait.height, 0, [&](int x, int y) {
    double c[3];
    const bool inside = x > portrait.width + 30 && x < width - 30 && y > 60 && y < 260;
    if (x < portrait.width) {
      const Rgb p = portrait.pixel(x, y);
      c[0] = 0.45 * toLinear(p.r);
      c[1] = 0.45 * toLinear(p.g);
      c[2] = 0.45 * toLinear(p.b);
    } else if (inside && beside == Beside::Window) {
      c[0] = c[1] = c[2] = y % 12 >= 3 ? 1.4 : 0.12;
    } else if (inside) {
      const double across = static_cast<double>(x - portrait.width - 30) / (width - portrait.width - 60);
      const double level = (0.25 + 0.5 * across) * (1.0 + 0.04 * std::sin(x * 1.1) * std::cos(y * 0.8));
      c[0] = c[1] = c[2] = level;
    } else {
      const double shade = 0.7 + 0.3 * y / portrait.height + 0.06 * std::sin(x * 1.3) * std::cos(y * 0.9);
      c[0] = c[1] = c[2] = 0.4 * shade;
    }
    return Rgb{static_cast<float>(toSrgb(std::fmin(1.0, gain * c[0]))),
               static_cast<float>(toSrgb(std::fmin(1.0, gain * c[1]))),
               static_cast<float>(toSrgb(std::fmin(1.0, gain * c[2])))};
  });
}

} // namespace

TEST(PushedPortrait, APortraitPushedPastWhiteComesDownAndTheSamePortraitBesideAWindowKeepsItsKey) {
  TestImage portrait;
  ASSERT_TRUE(readJpeg(VTL_TEST_DATA_DIR "/astronaut-384.jpg", &portrait));
  vtlengine::CorrectionEngine engine;
  const TestImage good = portraitBeside(portrait, Beside::LitPanel, 0.0);
  const TestImage pushed = portraitBeside(portrait, Beside::LitPanel, 0.75);
  const TestImage window = portraitBeside(portrait, Beside::Window, 0.0);
  const vtlengine::ProfileStats stats = profileStatsOf(engine, pushed);
  ASSERT_TRUE(stats.faceKeyValid) << "the portrait's face is found";
  // The push leaves the face short of white: the face alone cannot tell it from good light.
  ASSERT_LT(stats.faceTop, 0.89f);
  const Corrected back = correct(engine, pushed, automaticWithTint());
  ASSERT_EQ(back.result, 0);
  EXPECT_LT(std::fabs(meanLuma(back.image) - meanLuma(good)), 0.5 * (meanLuma(pushed) - meanLuma(good)))
      << "strength " << back.block.iStrength;
  EXPECT_LT(meanDeltaE(back.image, good), 0.5 * meanDeltaE(pushed, good));
  // The window clips more than the push did: the clipped share alone cannot tell them apart.
  ASSERT_GT(profileStatsOf(engine, window).maxChannel.fractionAbove(0.985f),
            stats.maxChannel.fractionAbove(0.985f));
  const Corrected kept = correct(engine, window, automaticWithTint());
  ASSERT_EQ(kept.result, 0);
  EXPECT_NEAR(logKey(kept.image), logKey(window), 0.1) << "strength " << kept.block.iStrength;
  EXPECT_LT(meanDeltaE(kept.image, window), 1.0);
}

namespace {

// The portrait under a spotlight on the face (the rest of the picture in dim light), at an exposure offset
// (EV, linear light, clipped at white).
TestImage spotlitPortrait(const TestImage &portrait, double ev) {
  return makeImage(portrait.width, portrait.height, 0, [&](int x, int y) {
    const Rgb p = portrait.pixel(x, y);
    const double dx = x - 170.0, dy = y - 85.0;
    const double gain = std::exp2(ev) * (0.3 + 0.9 * std::exp(-(dx * dx + dy * dy) / (2.0 * 50.0 * 50.0)));
    return Rgb{static_cast<float>(toSrgb(std::fmin(1.0, gain * toLinear(p.r)))),
               static_cast<float>(toSrgb(std::fmin(1.0, gain * toLinear(p.g)))),
               static_cast<float>(toSrgb(std::fmin(1.0, gain * toLinear(p.b))))};
  });
}

} // namespace

TEST(PushedPortrait, ASpotlitFaceWhoseSkinAPushClippedComesDownThoughLittleElseClipped) {
  TestImage portrait;
  ASSERT_TRUE(readJpeg(VTL_TEST_DATA_DIR "/astronaut-384.jpg", &portrait));
  vtlengine::CorrectionEngine engine;
  const TestImage good = spotlitPortrait(portrait, 0.0);
  const TestImage pushed = spotlitPortrait(portrait, 0.75);
  const vtlengine::ProfileStats stats = profileStatsOf(engine, pushed);
  ASSERT_TRUE(stats.faceKeyValid) << "the portrait's face is found";
  // Little of the picture clipped: the clipped share alone says nothing.
  ASSERT_LT(stats.clippedFraction, 0.03f);
  const Corrected back = correct(engine, pushed, automaticWithTint());
  ASSERT_EQ(back.result, 0);
  EXPECT_LT(meanDeltaE(back.image, good), 0.5 * meanDeltaE(pushed, good))
      << "strength " << back.block.iStrength;
  const Corrected kept = correct(engine, good, automaticWithTint());
  ASSERT_EQ(kept.result, 0);
  EXPECT_LT(meanDeltaE(kept.image, good), 1.0) << "strength " << kept.block.iStrength;
}

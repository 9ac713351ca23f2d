// A street seen from a car under an overcast sky keeps its exposure, and a copy of it pushed past white, which
// clips only its white car's textured paint and lifts its darkest shadows off black at an ordinary key, comes
// down. A sunlit street whose white car clips as widely but whose shadows under the cars stay black keeps its
// exposure.

#include <cmath>
#include <cstdlib>

#include <gtest/gtest.h>

#include "engines/correction/correctionengine.h"
#include "tests/engines/enginetestsupport.h"

using namespace enginetest;

namespace {

// The street in linear light at a gain, clipped at white: an overcast sky, grey facades with windows, a
// textured road with lane marks, dark cars and a white one whose paint runs up to its lit roof, with
// panel lines and dark windows in it, and glints on chrome. `shadow` is the linear level of the darkest
// shade under the cars.
TestImage street(double gain, double shadow) {
  return makeImage(240, 160, 0, [&](int x, int y) {
    const double fine = std::sin(x * 2.3 + y * 1.7) * std::cos(y * 2.9 - x * 0.7);
    double level;
    double tint[3] = {1.0, 1.0, 1.0};
    const bool whiteCar = x >= 95 && x < 160 && y >= 80 && y < 116;
    const bool darkCar = (x >= 20 && x < 70 && y >= 88 && y < 116) || (x >= 172 && x < 225 && y >= 86 && y < 116);
    if ((x * 11 + y * 7) % 211 == 0 && y >= 80 && y < 116) {
      level = 0.9;  // glints on chrome and glass
    } else if (y < 40) {
      level = 0.2 + 0.0015 * y + 0.01 * fine;
      tint[2] = 1.04;
    } else if (y < 70) {
      const bool window = (x % 16) < 9 && (y % 10) < 6;
      level = window ? 0.025 + 0.01 * fine : 0.09 + 0.02 * fine;
      tint[0] = 1.05;
    } else if (whiteCar) {
      const bool windowGlass = y >= 90 && y < 98 && x > 105 && x < 150;
      const bool panelLine = x % 12 == 0 || y == 104;
      if (windowGlass) {
        level = 0.02 + 0.01 * (0.5 + 0.5 * fine);
      } else if (panelLine) {
        level = 0.08;
      } else {
        // Lit from above: the roof and bonnet near white, the flanks a stop below.
        const double lit = 1.0 - (y - 80) / 36.0;
        level = (0.3 + 0.42 * lit) * (1.0 + 0.12 * fine);
      }
    } else if (darkCar) {
      level = (y % 7 == 0 ? 0.12 : 0.03) * (1.0 + 0.3 * fine);
      tint[0] = x < 100 ? 1.2 : 0.9;
      tint[2] = x < 100 ? 0.85 : 1.1;
    } else if (y >= 116 && y < 122 && ((x >= 20 && x < 70) || (x >= 95 && x < 160) || (x >= 170 && x < 225))) {
      level = shadow * (1.0 + 0.2 * fine);  // shade under the cars
    } else {
      const bool lane = y > 130 && (x % 60) < 22 && std::abs(x % 60 - 11 - (y - 130) / 4) < 6;
      level = lane ? 0.38 + 0.03 * fine : 0.07 + 0.025 * fine + 0.0004 * (y - 70);
    }
    return Rgb{static_cast<float>(toSrgb(std::fmin(1.0, gain * level * tint[0]))),
               static_cast<float>(toSrgb(std::fmin(1.0, gain * level * tint[1]))),
               static_cast<float>(toSrgb(std::fmin(1.0, gain * level * tint[2])))};
  });
}

} // namespace

TEST(MildPush, AStreetKeepsItsExposureAndItsCopyPushedPastWhiteComesDown) {
  vtlengine::CorrectionEngine engine;
  const TestImage good = street(1.0, 0.004);
  const TestImage pushed = street(std::exp2(0.75), 0.004);
  const vtlengine::ProfileStats after = profileStatsOf(engine, pushed);
  // After the push it reads as an ordinary mid-key photo: a few per cent clipped, no wide band short of white.
  ASSERT_LT(after.clippedFraction, 0.05f);
  ASSERT_LT(after.maxChannel.fractionAbove(0.8f) - after.maxChannel.fractionAbove(0.985f), 0.2f);

  const Corrected kept = correct(engine, good, automaticWithTint());
  ASSERT_EQ(kept.result, 0);
  EXPECT_NEAR(logKey(kept.image), logKey(good), 0.1) << "strength " << kept.block.iStrength;
  const Corrected back = correct(engine, pushed, automaticWithTint());
  ASSERT_EQ(back.result, 0);
  EXPECT_LT(logKey(back.image), logKey(pushed) - 0.4) << "strength " << back.block.iStrength;
  EXPECT_NEAR(logKey(back.image), logKey(good), 0.3);
}

TEST(MildPush, ASunlitStreetWhoseShadowsStayBlackKeepsItsExposure) {
  vtlengine::CorrectionEngine engine;
  // As bright as the pushed copy, its white car clipped as widely, but the shade under the cars is black.
  const TestImage sunlit = street(std::exp2(0.75), 0.0003);
  const vtlengine::ProfileStats stats = profileStatsOf(engine, sunlit);
  ASSERT_GT(stats.minChannel.fractionAbove(0.985f), 0.012f);
  const Corrected kept = correct(engine, sunlit, automaticWithTint());
  ASSERT_EQ(kept.result, 0);
  EXPECT_NEAR(logKey(kept.image), logKey(sunlit), 0.1) << "strength " << kept.block.iStrength;
}

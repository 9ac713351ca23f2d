// The tone steps act on the photo as the cast removal leaves it, so they decide from it as well: a cast
// laid over a photo whose whites had clipped takes one channel of them below white, and read before the
// removal those whites look like unclipped bright tones to bring down. Where no cast is taken back the
// tone decisions read the photo's own statistics.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include <gtest/gtest.h>

#include "engines/common/pixelaccess.h"
#include "engines/correction/castback.h"
#include "engines/correction/coresettings.h"
#include "engines/correction/correctionengine.h"
#include "engines/correction/tintestimate.h"
#include "engines/correction/toneplan.h"
#include "tests/engines/enginetestsupport.h"

using namespace enginetest;

namespace {

// A strip of wall lit past white across the top (its right half a pale sky short of white, when asked) above
// foliage, a red, a brown and a blue object and a grey
// stone shaded through the mid-tones; clipped at white, then a light of the given gains (luminance kept)
// laid over it and clipped again, as a cast laid on a finished photo.
TestImage wallOverThings(const double light[3], bool skyRight = false) {
  const double norm = 0.2126 * light[0] + 0.7152 * light[1] + 0.0722 * light[2];
  return makeImage(240, 160, 0, [&](int x, int y) {
    static const double kColours[4][3] = {
        {0.08, 0.35, 0.03}, {0.7, 0.08, 0.05}, {0.3, 0.18, 0.08}, {0.1, 0.2, 0.5}};
    const double t = std::fmin(
        1.0, std::fmax(0.0, 0.5 + 0.5 * std::sin(x * 0.29) * std::cos(y * 0.21) + 0.1 * ((x + 2 * y) % 3 - 1)));
    double c[3];
    for (int k = 0; k < 3; ++k) {
      if (y < 10 && skyRight && x >= 120) {
        static const double kSky[3] = {0.82, 0.88, 1.0};
        c[k] = kSky[k];
      } else if (y < 10) {
        c[k] = 1.3 + 0.1 * t;
      } else if (x >= 200 && x < 224 && y >= 70 && y < 110) {
        c[k] = 0.45 * (0.6 + 0.4 * t);
      } else {
        c[k] = kColours[(x / 50 + y / 53) % 4][k] * (0.15 + 0.8 * t);
      }
      c[k] = toSrgb(std::fmin(1.0, std::fmin(1.0, c[k]) * light[k] / norm));
    }
    return Rgb{static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2])};
  });
}

std::unique_ptr<vtlengine::EngineProfile> profileOf(vtlengine::CorrectionEngine &engine, TestImage image) {
  vtlengine::ImageView view;
  vtlengine::makeImageView(image.bytes.data(), image.width, image.height, image.stride, image.format, &view);
  return std::unique_ptr<vtlengine::EngineProfile>(engine.analyse(&view));
}

} // namespace

TEST(CastBack, ACastTakenBackLeavesTheToneOfThePhotoItWasLaidOn) {
  vtlengine::CorrectionEngine engine;
  const double neutral[3] = {1.0, 1.0, 1.0};
  const TestImage good = wallOverThings(neutral);
  const Corrected own = correct(engine, good, automaticWithTint());
  ASSERT_EQ(own.result, 0);
  struct Case {
    const char *name;
    double light[3];
  };
  const Case cases[] = {{"cool", {0.75, 1.0, 1.3}}, {"warm", {1.3, 1.0, 0.7}}};
  for (const Case &c : cases) {
    const TestImage cast = wallOverThings(c.light);
    bool detected = false;
    castEstimateOf(engine, cast, &detected);
    ASSERT_TRUE(detected) << c.name;
    const Corrected back = correct(engine, cast, automaticWithTint());
    ASSERT_EQ(back.result, 0);
    // The good photo's own tone decision (here a pull-down) reaches its cast copies as well.
    EXPECT_NEAR(logKey(back.image), logKey(own.image), 0.1) << c.name;
    EXPECT_LT(meanDeltaE(back.image, own.image), 0.15 * meanDeltaE(cast, good)) << c.name;
  }
}

TEST(CastBack, WhereNoCastIsTakenBackTheToneReadsThePhotosOwnStatistics) {
  vtlengine::CorrectionEngine engine;
  const double neutral[3] = {1.0, 1.0, 1.0};
  const double cool[3] = {0.75, 1.0, 1.3};
  VTLCOREPARAM block = automaticWithTint();
  vtlengine::CoreSettings settings = vtlengine::readCoreSettings(reinterpret_cast<std::uint8_t *>(&block));
  const auto good = profileOf(engine, wallOverThings(neutral));
  const auto cast = profileOf(engine, wallOverThings(cool));
  ASSERT_TRUE(cast->castBack.valid);
  // The cast copy under settings that take nothing back: its own statistics, bin for bin.
  settings.tintRemoval = false;
  const vtlengine::ProfileStats kept = vtlengine::statsAfterCastRemoval(*cast, settings);
  EXPECT_EQ(kept.maxChannel.counts, cast->stats.maxChannel.counts);
  EXPECT_EQ(kept.channels[0].counts, cast->stats.channels[0].counts);
  EXPECT_EQ(kept.clippedFraction, cast->stats.clippedFraction);
  // Taken back, its red is at white again over the wall, as on the photo it was laid on.
  settings.tintRemoval = true;
  const vtlengine::ProfileStats after = vtlengine::statsAfterCastRemoval(*cast, settings);
  EXPECT_LT(cast->stats.channels[0].fractionAbove(0.985f), 0.05f);
  EXPECT_NEAR(after.channels[0].fractionAbove(0.985f), good->stats.channels[0].fractionAbove(0.985f), 0.05f);
  EXPECT_NEAR(after.clippedFraction, good->stats.clippedFraction, 0.05f);
}

TEST(CastBack, AWhiteTheCastPushedPastWhiteIsWhiteAgainWhileAPaleSkyKeepsItsLightness) {
  vtlengine::CorrectionEngine engine;
  const double neutral[3] = {1.0, 1.0, 1.0};
  const TestImage good = wallOverThings(neutral, true);
  VTLCOREPARAM tintOnly = neutralBlock();
  tintOnly.bAbnormalTintRemoval = 1;
  tintOnly.eTintMode = 2;
  tintOnly.fTintScale = 1.0f;
  const double lights[][3] = {{0.75, 1.0, 1.3}, {1.3, 1.0, 0.7}};
  for (const auto &light : lights) {
    const Corrected back = correct(engine, wallOverThings(light, true), tintOnly);
    ASSERT_EQ(back.result, 0);
    const Rgb wall = back.image.pixel(40, 5);
    EXPECT_GT(std::min({wall.r, wall.g, wall.b}), 0.985f) << light[0];
    const Rgb sky = back.image.pixel(180, 5);
    const Rgb own = good.pixel(180, 5);
    const auto lum = [](const Rgb &c) {
      return 0.2126 * toLinear(c.r) + 0.7152 * toLinear(c.g) + 0.0722 * toLinear(c.b);
    };
    EXPECT_NEAR(lum(sky), lum(own), 0.04) << light[0];
  }
}

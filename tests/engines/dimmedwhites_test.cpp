// A cool light laid over a photo whose whites had clipped dims their red to one level while green and blue
// stay clipped: the light goes, while a bright sky clipped in green and blue, its red varying, stays. Where
// the whites leave a cool lean in doubt, skin carried toward neutral confirms it and daylight skin does not.

#include <cmath>

#include <gtest/gtest.h>

#include "engines/correction/correctionengine.h"
#include "engines/correction/tintestimate.h"
#include "tests/engines/enginetestsupport.h"

using namespace enginetest;

namespace {

// The shaded things below, and across the top third either a white backdrop lit past white or a bright sky
// clipped in green and blue whose red falls towards the horizon, under a light of the given gains.
TestImage brightTopScene(const double light[3], bool sky) {
  return thingsBelow(light, [&](int, int y, double t, double c[3]) {
    if (y >= 55) {
      return false;
    }
    static const double kSky[3] = {0.5, 1.1, 1.6};
    for (int k = 0; k < 3; ++k) {
      c[k] = sky ? kSky[k] * (k == 0 ? 1.0 + 0.48 * (55 - y) / 55.0 : 1.0) : 1.3 + 0.1 * t;
    }
    return true;
  });
}

} // namespace

TEST(DimmedWhites, ACoolLightOverClippedWhitesGoesWhileAClippedSkyStays) {
  vtlengine::CorrectionEngine engine;
  const double neutral[3] = {1.0, 1.0, 1.0};
  const double cool[3] = {0.75, 1.0, 1.3};
  const TestImage good = brightTopScene(neutral, false);
  const TestImage cast = brightTopScene(cool, false);
  bool detected = true;
  EXPECT_LT(removedShift(castEstimateOf(engine, good, &detected)), 0.03);
  EXPECT_FALSE(detected);
  const vtlengine::CastEstimate e = castEstimateOf(engine, cast, &detected);
  EXPECT_GT(vtlengine::castRemovalShare(e, 2), 0.8f) << "estimate " << e.magnitude << ", confidence " << e.confidence;
  EXPECT_TRUE(detected);
  // The cast removal alone (the scene's dim key is the tone steps' to judge).
  VTLCOREPARAM tintOnly = neutralBlock();
  tintOnly.bAbnormalTintRemoval = 1;
  tintOnly.eTintMode = 2;
  tintOnly.fTintScale = 1.0f;
  const Corrected back = correct(engine, cast, tintOnly);
  ASSERT_EQ(back.result, 0);
  EXPECT_LT(meanDeltaE(back.image, good), 0.3 * meanDeltaE(cast, good));
  // A sky whose whites lean as cool, as widely clipped in green and blue: kept.
  const vtlengine::CastEstimate own = castEstimateOf(engine, brightTopScene(neutral, true), &detected);
  EXPECT_LT(removedShift(own), 0.03) << "estimate " << own.magnitude << ", confidence " << own.confidence;
  EXPECT_FALSE(detected);
}

TEST(DimmedWhites, SkinCarriedTowardNeutralConfirmsTheWhitesCoolLean) {
  vtlengine::CorrectionEngine engine;
  const double neutral[3] = {1.0, 1.0, 1.0};
  // The sky's whites lean cool, widely clipped: on their own they are the sky's.
  vtlengine::ProfileStats stats = profileStatsOf(engine, brightTopScene(neutral, true));
  vtlengine::CastTrace trace;
  vtlengine::estimateCast(stats, &trace);
  ASSERT_LT(trace.topU, -0.2f);
  ASSERT_GT(trace.topV, 0.2f);
  struct Case {
    const char *name;
    float u, v;
    bool confirms;
  };
  const Case cases[] = {
      {"daylight skin", 0.66f, -0.41f, false},
      {"dark skin", 0.95f, -0.9f, false},
      {"skin carried toward neutral", 0.15f, -0.1f, true},
  };
  for (const Case &c : cases) {
    stats.faceKeyValid = true;
    stats.faceCoverage = 0.02f;
    stats.faceU = c.u;
    stats.faceV = c.v;
    const vtlengine::CastEstimate e = vtlengine::estimateCast(stats);
    if (c.confirms) {
      EXPECT_GT(vtlengine::castRemovalShare(e, 2), 0.8f) << c.name << ": confidence " << e.confidence;
      EXPECT_NEAR(std::log(e.illuminant[0] / e.illuminant[1]), trace.topU, 0.02) << c.name;
      EXPECT_NEAR(std::log(e.illuminant[2] / e.illuminant[1]), trace.topV, 0.02) << c.name;
    } else {
      EXPECT_LT(removedShift(e), 0.03) << c.name << ": confidence " << e.confidence;
    }
  }
}

TEST(DimmedWhites, TheFacesSkinColourMovesWithALight) {
  vtlengine::CorrectionEngine engine;
  TestImage portrait;
  ASSERT_TRUE(readJpeg(VTL_TEST_DATA_DIR "/astronaut-384.jpg", &portrait));
  const vtlengine::ProfileStats own = profileStatsOf(engine, portrait);
  ASSERT_TRUE(own.faceKeyValid) << "the portrait's face is found";
  EXPECT_GT(own.faceU, 0.2f) << "skin's red lies above its green";
  EXPECT_LT(own.faceV, -0.1f) << "and its blue below";
  // The same portrait under a cool light (gains in linear light, luminance kept).
  const double gains[3] = {0.75, 1.0, 1.3};
  const double norm = 0.2126 * gains[0] + 0.7152 * gains[1] + 0.0722 * gains[2];
  TestImage cool = portrait;
  for (int y = 0; y < cool.height; ++y) {
    for (int x = 0; x < cool.width; ++x) {
      const Rgb p = portrait.pixel(x, y);
      const double c[3] = {p.r, p.g, p.b};
      float out[3];
      for (int k = 0; k < 3; ++k) {
        out[k] = static_cast<float>(toSrgb(std::fmin(1.0, toLinear(c[k]) * gains[k] / norm)));
      }
      cool.setPixel(x, y, Rgb{out[0], out[1], out[2]}, 255);
    }
  }
  const vtlengine::ProfileStats cooled = profileStatsOf(engine, cool);
  ASSERT_TRUE(cooled.faceKeyValid);
  EXPECT_NEAR(cooled.faceU - own.faceU, std::log(0.75), 0.05);
  EXPECT_NEAR(cooled.faceV - own.faceV, std::log(1.3), 0.05);
}

// Whites that lean a little warm of their own (cream paper) lean far once a warm light is laid over the
// photo: further than a light alone moves them. In a scene of many hues the light goes and the paper keeps
// its own lean; the whites of a scene of one colour are that colour's own and stay.

#include <cmath>

#include <gtest/gtest.h>

#include "engines/correction/correctionengine.h"
#include "engines/correction/tintestimate.h"
#include "tests/engines/enginetestsupport.h"

using namespace enginetest;

namespace {

// The shaded things below, a pink and an olive thing along the bottom (a scene of many hues) and a sheet
// of cream paper across the top third, its brightest short of white (the photo's whites tell nothing on
// their own), under a light of the given gains.
TestImage creamPaperScene(const double light[3]) {
  return thingsBelow(light, [](int x, int y, double t, double c[3]) {
    static const double kCream[3] = {0.86, 0.83, 0.68};
    static const double kPink[3] = {0.5, 0.3, 0.4};
    static const double kOlive[3] = {0.25, 0.3, 0.12};
    if (y >= 55 && y < 130) {
      return false;
    }
    const double *colour = y < 55 ? kCream : x < 120 ? kPink : kOlive;
    for (int k = 0; k < 3; ++k) {
      c[k] = colour[k] * (y < 55 ? 0.9 + 0.1 * t : 0.15 + 0.8 * t);
    }
    return true;
  });
}

// Orange things only, the brightest of them at white in red and as far off white as the cream paper under
// the warm light.
TestImage orangeScene() {
  return makeImage(240, 160, 0, [](int x, int y) {
    const double t = std::fmin(1.0, std::fmax(0.0, sceneRipple(x, y)));
    static const double kOrange[3] = {1.0, 0.82, 0.45};
    const double level = y < 55 ? 0.9 + 0.1 * t : 0.1 + 0.6 * t;
    return Rgb{static_cast<float>(toSrgb(kOrange[0] * level)), static_cast<float>(toSrgb(kOrange[1] * level)),
               static_cast<float>(toSrgb(kOrange[2] * level))};
  });
}

double shiftU(const vtlengine::CastEstimate &e) {
  return std::log(e.illuminant[0] / e.illuminant[1]);
}
double shiftV(const vtlengine::CastEstimate &e) {
  return std::log(e.illuminant[2] / e.illuminant[1]);
}

} // namespace

TEST(FarWhites, AWarmLightOverCreamWhitesGoesAndThePaperKeepsItsLean) {
  vtlengine::CorrectionEngine engine;
  const double neutral[3] = {1.0, 1.0, 1.0};
  const double warm[3] = {1.3, 1.0, 0.7};
  const TestImage good = creamPaperScene(neutral);
  const TestImage cast = creamPaperScene(warm);
  vtlengine::CastTrace trace;
  vtlengine::estimateCast(profileStatsOf(engine, cast), &trace);
  ASSERT_GT(std::hypot(trace.topU, trace.topV), 0.6f) << "the whites lean further than the light alone";
  expectLeanKeptAndCastTakenBack(engine, good, cast, 0.4, "cream paper");
  // What is taken back is the light's lean, not the whites' whole lean with the paper's own.
  bool detected = false;
  const vtlengine::CastEstimate e = castEstimateOf(engine, cast, &detected);
  EXPECT_NEAR(shiftU(e), std::log(1.3), 0.08);
  EXPECT_NEAR(shiftV(e), std::log(0.7), 0.08);
}

TEST(FarWhites, WhitesOfASceneOfOneColourKeepTheirColour) {
  vtlengine::CorrectionEngine engine;
  const TestImage orange = orangeScene();
  vtlengine::CastTrace trace;
  vtlengine::estimateCast(profileStatsOf(engine, orange), &trace);
  ASSERT_GT(std::hypot(trace.topU, trace.topV), 0.6f);
  bool detected = true;
  const vtlengine::CastEstimate e = castEstimateOf(engine, orange, &detected);
  EXPECT_LT(removedShift(e), 0.03) << "estimate " << e.magnitude << ", confidence " << e.confidence;
  EXPECT_FALSE(detected);
}

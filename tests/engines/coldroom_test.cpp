// A desk under a cold room light keeps it: the white thing on it leans further towards green than the desk
// that holds most of the grey surfaces. The same tint laid over everything moves the desk as far as the
// whites, and it goes.

#include <cmath>

#include <gtest/gtest.h>

#include "engines/correction/correctionengine.h"
#include "engines/correction/tintestimate.h"
#include "tests/engines/enginetestsupport.h"

using namespace enginetest;

namespace {

// A desk shaded from shade to light with a fine ripple, a dark brown mat on it and a bright white ball, in log
// red/green, log blue/green leaning `desk` and `ball` of their own, under a light of the given gains
// (luminance kept), clipped at white.
TestImage deskWithBall(const double desk[2], const double ball[2], const double light[3]) {
  const double norm = 0.2126 * light[0] + 0.7152 * light[1] + 0.0722 * light[2];
  return makeImage(240, 160, 0, [&](int x, int y) {
    const double t = std::fmin(1.0, std::fmax(0.0, sceneRipple(x, y)));
    const double dx = x - 170.0, dy = y - 60.0;
    const bool onBall = dx * dx + dy * dy < 30.0 * 30.0;
    const bool mat = x < 60;
    const double *lean = onBall ? ball : desk;
    const double surface[3] = {mat ? 1.6 : std::exp(lean[0]), 1.0, mat ? 0.45 : std::exp(lean[1])};
    const double level = onBall ? 0.86 + 0.14 * t : mat ? 0.02 + 0.08 * t : 0.12 + 0.35 * t;
    float c[3];
    for (int k = 0; k < 3; ++k) {
      c[k] = static_cast<float>(toSrgb(std::fmin(1.0, level * surface[k] * light[k] / norm)));
    }
    return Rgb{c[0], c[1], c[2]};
  });
}

} // namespace

TEST(ColdRoom, ADeskUnderAColdLightKeepsItWhileTheSameTintOverEverythingGoes) {
  vtlengine::CorrectionEngine engine;
  const double neutral[3] = {1.0, 1.0, 1.0};
  const double desk[2] = {-0.05, -0.09};
  const double ball[2] = {-0.12, -0.1};
  const TestImage room = deskWithBall(desk, ball, neutral);
  bool detected = true;
  const vtlengine::CastEstimate own = castEstimateOf(engine, room, &detected);
  EXPECT_LT(removedShift(own), 0.03) << "estimate " << own.magnitude << ", confidence " << own.confidence;
  EXPECT_FALSE(detected);
  const Corrected kept = correct(engine, room, automaticWithTint());
  ASSERT_EQ(kept.result, 0);
  EXPECT_LT(meanDeltaE(kept.image, room), 1.0);
  // A green tint over the whole room, desk and ball alike.
  const double green[3] = {1.0, 1.15, 1.0};
  const TestImage tinted = deskWithBall(desk, ball, green);
  const vtlengine::CastEstimate e = castEstimateOf(engine, tinted, &detected);
  EXPECT_GT(vtlengine::castRemovalShare(e, 2), 0.8f) << "estimate " << e.magnitude << ", confidence " << e.confidence;
  EXPECT_TRUE(detected);
}

// The whites tell a scene's own light from a cast laid over the picture: a camera renders a warm room
// through a tone curve whose shoulder takes some of the light's colour out of the brightest tones, so its
// unclipped whites lean as the walls do but clearly less far, and the room keeps its light; the same lean
// laid over the finished picture moves the whites as far as the walls, and it goes.

#include <cmath>

#include <gtest/gtest.h>

#include "engines/correction/correctionengine.h"
#include "engines/correction/tintestimate.h"
#include "tests/engines/enginetestsupport.h"

using namespace enginetest;

namespace {

// A camera's shoulder on each channel of linear light: 1 stays 1, the brightest tones are compressed.
double shoulder(double x) { return 2.0 * x / (1.0 + x); }

// Grey walls shaded from deep shade to light with a fine ripple and a sheet of white paper, under a light
// of the given gains (luminance kept), rendered through the shoulder; nothing reaches white.
TestImage renderedRoom(const double light[3]) {
  const double norm = 0.2126 * light[0] + 0.7152 * light[1] + 0.0722 * light[2];
  return makeImage(240, 160, 0, [&](int x, int y) {
    const double t = std::fmin(1.0, std::fmax(0.0, sceneRipple(x, y)));
    const bool paper = x >= 170 && x < 220 && y >= 20 && y < 70;
    const double level = paper ? 0.55 + 0.05 * t : 0.02 + 0.3 * t;
    float c[3];
    for (int k = 0; k < 3; ++k) {
      c[k] = static_cast<float>(toSrgb(std::fmin(1.0, shoulder(level * light[k] / norm))));
    }
    return Rgb{c[0], c[1], c[2]};
  });
}

} // namespace

TEST(RenderedWhites, AWarmRoomWhoseWhitesLeanLessKeepsItsLightWhileTheLeanLaidOverGoes) {
  vtlengine::CorrectionEngine engine;
  const double neutral[3] = {1.0, 1.0, 1.0};
  const double lamp[3] = {std::exp(0.2), 1.0, std::exp(-0.35)};
  const TestImage room = renderedRoom(lamp);
  bool detected = true;
  const vtlengine::CastEstimate own = castEstimateOf(engine, room, &detected);
  EXPECT_LT(removedShift(own), 0.03) << "estimate " << own.magnitude << ", confidence " << own.confidence;
  EXPECT_FALSE(detected);
  const Corrected kept = correct(engine, room, automaticWithTint());
  ASSERT_EQ(kept.result, 0);
  EXPECT_LT(meanDeltaE(kept.image, room), 1.0);
  // The lean that the walls show, laid over the room rendered under a neutral light.
  const double lean[3] = {std::exp(0.16), 1.0, std::exp(-0.28)};
  const TestImage good = renderedRoom(neutral);
  const TestImage cast = laidOver(good, lean);
  const vtlengine::CastEstimate e = castEstimateOf(engine, cast, &detected);
  EXPECT_GT(vtlengine::castRemovalShare(e, 2), 0.8f) << "estimate " << e.magnitude << ", confidence " << e.confidence;
  EXPECT_TRUE(detected);
  const Corrected back = correct(engine, cast, automaticWithTint());
  ASSERT_EQ(back.result, 0);
  EXPECT_LT(meanDeltaE(back.image, good), 0.4 * meanDeltaE(cast, good));
}

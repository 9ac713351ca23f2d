// Whites that a cool light clipped in blue: under a light laid over the whole scene the bright grey
// surfaces lean with the whites, and the light goes; a clipped blue sky beside neutral bright surfaces is
// the scene's own and stays.

#include <cmath>

#include <gtest/gtest.h>

#include "engines/correction/correctionengine.h"
#include "engines/correction/tintestimate.h"
#include "tests/engines/enginetestsupport.h"

using namespace enginetest;

namespace {

// Foliage, a red object and a brown ground shaded through the shadows and mid-tones, a bright grey wall
// below white and, across the top third, either sheets of white paper lit just short of white or a
// smooth blue sky, all under a light of the given gains (luminance kept), clipped at white.
TestImage sceneWithBrightTop(const double light[3], bool sky) {
  const double norm = 0.2126 * light[0] + 0.7152 * light[1] + 0.0722 * light[2];
  return makeImage(240, 160, 0, [&](int x, int y) {
    static const double kColours[3][3] = {{0.08, 0.35, 0.03}, {0.7, 0.08, 0.05}, {0.3, 0.18, 0.08}};
    const double t = std::fmin(1.0, std::fmax(0.0, sceneRipple(x, y)));
    double c[3];
    for (int k = 0; k < 3; ++k) {
      if (y < 55) {
        // The sky brightens smoothly towards the top and clips in blue; the paper is textured.
        static const double kSky[3] = {0.5, 0.7, 1.4};
        c[k] = sky ? kSky[k] * (0.85 + 0.15 * (55 - y) / 55.0) : 0.78 + 0.12 * t;
      } else if (x < 28) {
        c[k] = 0.52 * (1.0 + 0.2 * ((x + 2 * y) % 3 - 1)) * (0.9 + 0.1 * std::sin(x * 0.29) * std::cos(y * 0.21));
      } else {
        c[k] = kColours[(x / 54 + y / 53) % 3][k] * (0.05 + 0.6 * t);
      }
      c[k] = toSrgb(std::fmin(1.0, c[k] * (sky ? 1.0 : light[k] / norm)));
    }
    return Rgb{static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2])};
  });
}

} // namespace

TEST(CoolWhites, ACoolLightThatClippedTheWhitesInBlueGoesWhileAClippedSkyStays) {
  vtlengine::CorrectionEngine engine;
  const double neutral[3] = {1.0, 1.0, 1.0};
  const double cool[3] = {0.75, 1.0, 1.3};
  const TestImage good = sceneWithBrightTop(neutral, false);
  const TestImage cast = sceneWithBrightTop(cool, false);
  bool detected = false;
  const vtlengine::CastEstimate e = castEstimateOf(engine, cast, &detected);
  EXPECT_GT(vtlengine::castRemovalShare(e, 2), 0.8f) << "estimate " << e.magnitude << ", confidence " << e.confidence;
  EXPECT_TRUE(detected);
  const Corrected back = correct(engine, cast, automaticWithTint());
  ASSERT_EQ(back.result, 0);
  EXPECT_LT(meanDeltaE(back.image, good), 0.4 * meanDeltaE(cast, good));
  // A sky as cool and as clipped, its whites leaning as far, over a wall that stays grey: kept.
  const TestImage sky = sceneWithBrightTop(neutral, true);
  const vtlengine::CastEstimate own = castEstimateOf(engine, sky, &detected);
  EXPECT_LT(removedShift(own), 0.03) << "estimate " << own.magnitude << ", confidence " << own.confidence;
  EXPECT_FALSE(detected);
}

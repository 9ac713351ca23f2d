// A room under a tinted tube keeps its light where a lamp's glare beside it clipped white in every channel
// and its rim, just short of white, stays neutral: the camera balanced its whites. The same tint laid over
// the finished picture leaves no white clipped in every channel, and it goes. A red top clipped on an
// orange cloth, not on a white, tells nothing of the light.

#include <cmath>

#include <gtest/gtest.h>

#include "engines/correction/correctionengine.h"
#include "engines/correction/tintestimate.h"
#include "tests/engines/enginetestsupport.h"

using namespace enginetest;

namespace {

// Grey walls shaded from shade to light with a fine ripple under a light of the gains `room` (luminance
// kept), and a round lamp whose neutral glare runs from far past white at its centre down to the walls.
TestImage roomWithGlare(const double room[3]) {
  const double norm = 0.2126 * room[0] + 0.7152 * room[1] + 0.0722 * room[2];
  return makeImage(240, 160, 0, [&](int x, int y) {
    const double t = std::fmin(1.0, std::fmax(0.0, sceneRipple(x, y)));
    const double wall = 0.04 + 0.6 * t;
    const double r = std::hypot(x - 180.0, y - 50.0);
    const double glare = 2.0 * std::exp(-r * r / (2.0 * 9.0 * 9.0));
    float c[3];
    for (int k = 0; k < 3; ++k) {
      c[k] = static_cast<float>(toSrgb(std::fmin(1.0, glare + (1.0 - std::fmin(1.0, glare)) * wall * room[k] / norm)));
    }
    return Rgb{c[0], c[1], c[2]};
  });
}

// An orange cloth lit brightly enough to clip its red over a wide part of the picture, a cream shell kept
// short of white and a blue-grey cloth, each shaded with a fine ripple, under a light of the given gains
// (luminance kept), clipped at white.
TestImage orangeClothBesideAShell(const double light[3]) {
  const double norm = 0.2126 * light[0] + 0.7152 * light[1] + 0.0722 * light[2];
  return makeImage(240, 160, 0, [&](int x, int y) {
    const double t = std::fmin(1.0, std::fmax(0.0, sceneRipple(x, y)));
    static const double kOrange[3] = {1.5, 0.33, 0.03};
    static const double kShell[3] = {0.8, 0.79, 0.665};
    static const double kCloth[3] = {0.5, 0.55, 0.8};
    const bool shell = x >= 20 && x < 70 && y >= 100 && y < 140;
    const double *surface = x >= 150 ? kOrange : shell ? kShell : kCloth;
    const double level = x >= 150 ? 0.5 + 0.5 * t : shell ? 0.92 + 0.08 * t : 0.03 + 0.4 * t;
    float c[3];
    for (int k = 0; k < 3; ++k) {
      c[k] = static_cast<float>(toSrgb(std::fmin(1.0, level * surface[k] * light[k] / norm)));
    }
    return Rgb{c[0], c[1], c[2]};
  });
}

} // namespace

TEST(ClippedWhites, ATintedRoomBesideAGlareClippedWhiteKeepsItsLightWhileTheTintLaidOverGoes) {
  vtlengine::CorrectionEngine engine;
  const double neutral[3] = {1.0, 1.0, 1.0};
  // A green and a magenta tube, as far off neutral as the tints that a camera leaves.
  const double tubes[][3] = {{1.0, 1.15, 1.0}, {1.0, 1.0 / 1.15, 1.0}};
  for (const auto &tube : tubes) {
    const char *name = tube[1] > 1.0 ? "green" : "magenta";
    const TestImage room = roomWithGlare(tube);
    bool detected = true;
    const vtlengine::CastEstimate own = castEstimateOf(engine, room, &detected);
    EXPECT_LT(removedShift(own), 0.03) << name << ": estimate " << own.magnitude << ", confidence " << own.confidence;
    EXPECT_FALSE(detected) << name;
    const Corrected kept = correct(engine, room, automaticWithTint());
    ASSERT_EQ(kept.result, 0);
    EXPECT_LT(meanDeltaE(kept.image, room), 1.0) << name;
    // Laid over the finished picture, the glare takes the tint as well: it goes.
    const TestImage good = roomWithGlare(neutral);
    const TestImage cast = laidOver(good, tube);
    const vtlengine::CastEstimate e = castEstimateOf(engine, cast, &detected);
    EXPECT_GT(vtlengine::castRemovalShare(e, 2), 0.8f) << name << ": estimate " << e.magnitude << ", confidence " << e.confidence;
    EXPECT_TRUE(detected) << name;
    const Corrected back = correct(engine, cast, automaticWithTint());
    ASSERT_EQ(back.result, 0);
    EXPECT_LT(meanDeltaE(back.image, good), 0.4 * meanDeltaE(cast, good)) << name;
  }
}

TEST(ClippedWhites, ARedTopClippedOnAnOrangeClothIsNotAWarmLight) {
  vtlengine::CorrectionEngine engine;
  const double neutral[3] = {1.0, 1.0, 1.0};
  const TestImage scene = orangeClothBesideAShell(neutral);
  bool detected = true;
  const vtlengine::CastEstimate own = castEstimateOf(engine, scene, &detected);
  EXPECT_LT(removedShift(own), 0.03) << "estimate " << own.magnitude << ", confidence " << own.confidence;
  EXPECT_FALSE(detected);
  const Corrected kept = correct(engine, scene, automaticWithTint());
  ASSERT_EQ(kept.result, 0);
  EXPECT_LT(meanDeltaE(kept.image, scene), 1.0);
}

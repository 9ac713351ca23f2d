// A portrait under a coloured room light keeps that light: the walls and the skin share it while the
// brightest whites (a window the camera balanced to) stay white. The same lean laid over the whole
// picture, whites included, is a cast, and it goes.

#include <cmath>

#include <gtest/gtest.h>

#include "engines/correction/correctionengine.h"
#include "engines/correction/tintestimate.h"
#include "tests/engines/enginetestsupport.h"

using namespace enginetest;

namespace {

// Grey walls with two faces and a dark coat, shaded from shade to light with a fine ripple, and a bright
// window. `room` lights the walls, faces and coat, `over` everything, the window too (both as gains,
// luminance kept), clipped at white.
TestImage portraitInRoom(const double room[3], const double over[3]) {
  const double roomNorm = 0.2126 * room[0] + 0.7152 * room[1] + 0.0722 * room[2];
  const double overNorm = 0.2126 * over[0] + 0.7152 * over[1] + 0.0722 * over[2];
  return makeImage(240, 160, 0, [&](int x, int y) {
    const double t = sceneRipple(x, y);
    const double shade = 0.05 + 0.85 * std::fmin(1.0, std::fmax(0.0, t));
    static const double kWall[3] = {0.75, 0.75, 0.75};
    static const double kSkin[3] = {0.62, 0.4, 0.29};
    static const double kDarkSkin[3] = {0.32, 0.18, 0.11};
    static const double kCoat[3] = {0.06, 0.06, 0.07};
    const bool window = x >= 180 && x < 230 && y >= 10 && y < 60;
    const bool face = (x >= 40 && x < 80 && y >= 40 && y < 90) || (x >= 110 && x < 150 && y >= 50 && y < 100);
    const double *surface = face ? (x < 100 ? kSkin : kDarkSkin) : y >= 110 ? kCoat : kWall;
    float c[3];
    for (int k = 0; k < 3; ++k) {
      const double lit =
          window ? 0.955 + 0.008 * std::sin(x * 0.7 + y * 0.3) : surface[k] * shade * room[k] / roomNorm;
      c[k] = static_cast<float>(toSrgb(std::fmin(1.0, lit * over[k] / overNorm)));
    }
    return Rgb{c[0], c[1], c[2]};
  });
}

} // namespace

TEST(RoomLight, APortraitKeepsItsRoomLightWhileTheSameLeanOverEverythingGoes) {
  vtlengine::CorrectionEngine engine;
  const double neutral[3] = {1.0, 1.0, 1.0};
  // A warm and a purple room light, as far off neutral as a mild light and more.
  const double lights[][3] = {{std::exp(0.16), 1.0, std::exp(-0.25)}, {std::exp(0.2), 1.0, std::exp(0.2)}};
  for (const auto &light : lights) {
    const TestImage room = portraitInRoom(light, neutral);
    bool detected = true;
    const vtlengine::CastEstimate own = castEstimateOf(engine, room, &detected);
    EXPECT_LT(removedShift(own), 0.03)
        << light[0] << " " << light[2] << ": estimate " << own.magnitude << ", confidence " << own.confidence;
    EXPECT_FALSE(detected) << light[0] << " " << light[2];
    const Corrected kept = correct(engine, room, automaticWithTint());
    ASSERT_EQ(kept.result, 0);
    EXPECT_LT(meanDeltaE(kept.image, room), 1.0) << light[0] << " " << light[2];
    // Laid over the window as well, the lean is a cast: it goes, and the room is as it was under a
    // neutral light.
    const TestImage good = portraitInRoom(neutral, neutral);
    const TestImage cast = portraitInRoom(neutral, light);
    const vtlengine::CastEstimate e = castEstimateOf(engine, cast, &detected);
    EXPECT_GT(vtlengine::castRemovalShare(e, 2), 0.8f)
        << light[0] << " " << light[2] << ": estimate " << e.magnitude << ", confidence " << e.confidence;
    EXPECT_TRUE(detected) << light[0] << " " << light[2];
    const Corrected back = correct(engine, cast, automaticWithTint());
    ASSERT_EQ(back.result, 0);
    EXPECT_LT(meanDeltaE(back.image, good), 0.4 * meanDeltaE(cast, good)) << light[0] << " " << light[2];
  }
}

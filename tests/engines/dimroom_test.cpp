// A room lit by a lamp is dim by nature: it keeps its lamp's brightest specks near white, and the
// correction leaves it dim. Darkened by as much as an exposure fault worth correcting, the same room
// loses those specks too, and it comes back.

#include <cmath>

#include <gtest/gtest.h>

#include "engines/correction/coresettings.h"
#include "engines/correction/correctionengine.h"
#include "engines/correction/toneplan.h"
#include "tests/engines/enginetestsupport.h"

using namespace enginetest;

namespace {

// Dark walls and furniture with a fine ripple, lit by a small lamp whose glow falls off over the room;
// the lamp's brightest point sits `lampEv` below white. All of it moved by `evOffset` in linear light.
// The walls, the sofa and the lamp are a warm grey, a dull blue and a pale warm light unless given.
TestImage lampLitRoom(double lampEv, double evOffset, const double *wall = nullptr, const double *sofa = nullptr,
                      const double *lampColour = nullptr) {
  const double gain = std::exp2(evOffset);
  return makeImage(240, 160, 0, [&](int x, int y) {
    const double dx = x - 170.0, dy = y - 45.0;
    const double d2 = dx * dx + dy * dy;
    const double glow = std::exp(-d2 / (2.0 * 40.0 * 40.0));
    const double ripple = 0.5 + 0.5 * std::sin(x * 0.37) * std::cos(y * 0.23) + 0.15 * ((x + 3 * y) % 3 - 1);
    static const double kWall[3] = {0.30, 0.24, 0.18};
    static const double kSofa[3] = {0.10, 0.12, 0.20};
    const double *surface = y > 105 ? (sofa != nullptr ? sofa : kSofa) : (wall != nullptr ? wall : kWall);
    const double light = 0.03 + 0.4 * glow;
    double c[3];
    for (int k = 0; k < 3; ++k) {
      c[k] = surface[k] * light * (0.55 + 0.9 * ripple);
    }
    // The lamp: a small warm disc, brightest at its centre.
    if (d2 < 12.0) {
      const double top = std::exp2(-lampEv) * (1.0 - 0.5 * d2 / 12.0);
      static const double kLamp[3] = {1.0, 0.86, 0.62};
      const double *lamp = lampColour != nullptr ? lampColour : kLamp;
      for (int k = 0; k < 3; ++k) {
        c[k] = top * lamp[k];
      }
    }
    float out[3];
    for (int k = 0; k < 3; ++k) {
      out[k] = static_cast<float>(toSrgb(std::fmin(1.0, c[k] * gain)));
    }
    return Rgb{out[0], out[1], out[2]};
  });
}

vtlengine::CoreSettings presetSettings() {
  VTLCOREPARAM block = automaticWithTint();
  block.bUseFAE = 1;
  vtlengine::CoreSettings settings = vtlengine::readCoreSettings(reinterpret_cast<const std::uint8_t *>(&block));
  settings.biasMode = 0;
  return settings;
}

} // namespace

TEST(DimRoom, ARoomExposedForItsLampStaysDimWhileItsDarkenedCopyComesBack) {
  vtlengine::CorrectionEngine engine;
  const TestImage good = lampLitRoom(0.4, 0.0);
  ASSERT_LT(logKey(good), -5.0);
  const Corrected kept = correct(engine, good, automaticWithTint());
  ASSERT_EQ(kept.result, 0);
  EXPECT_LT(meanDeltaE(kept.image, good), 1.0) << "strength " << kept.block.iStrength;
  const TestImage darkened = lampLitRoom(0.4, -0.75);
  const Corrected back = correct(engine, darkened, automaticWithTint());
  ASSERT_EQ(back.result, 0);
  // Its lamp went down with the rest: the room's key comes most of the way back.
  EXPECT_LT(std::fabs(logKey(back.image) - logKey(good)), 0.5 * std::fabs(logKey(darkened) - logKey(good)))
      << "strength " << back.block.iStrength;
}

// Faces lit far above a dim room's key, in a photo that keeps its lamp near white, are the part it was
// exposed for: they pull nothing. In the darkened copy the same faces still pull it up.
TEST(DimRoom, FacesLitAboveADimRoomPullOnlyWhenTheLampWentDownToo) {
  vtlengine::CorrectionEngine engine;
  const vtlengine::CoreSettings settings = presetSettings();
  struct Case {
    double offset;
    bool pulls;
  };
  const Case cases[] = {{0.0, false}, {-0.75, true}};
  for (const Case &c : cases) {
    vtlengine::ProfileStats stats = profileStatsOf(engine, lampLitRoom(0.4, c.offset));
    stats.faceKeyValid = false;
    const float withoutFaces = vtlengine::naturalExposure(stats, settings, 0.0f);
    stats.faceKeyValid = true;
    stats.faceCoverage = 0.04f;
    stats.faceSkin = 0.95f;
    stats.faceLogKey = stats.logKey + 1.8;
    ASSERT_LT(stats.faceLogKey, -2.7);
    const float withFaces = vtlengine::naturalExposure(stats, settings, 0.0f);
    if (c.pulls) {
      EXPECT_GT(withFaces, withoutFaces + 0.1f) << c.offset;
    } else {
      EXPECT_LT(withFaces, 0.1f) << c.offset << ": without faces " << withoutFaces;
    }
  }
}

// A light that the cast estimate cannot confirm (a cool one, a green one) takes a warm lamp's red down but
// not its luminance: the lamp is still the light the room was exposed for, and the room stays dim. Darkened
// as well, the room lost its lamp's luminance too, and it still comes back.
TEST(DimRoom, ALightOverAWarmLampIsNoExposureFaultWhileADarkenedCopyUnderItComesBack) {
  vtlengine::CorrectionEngine engine;
  // Coloured walls and furniture, no grey surface: nothing shows the cast for sure.
  static const double kTerracotta[3] = {0.36, 0.15, 0.07};
  static const double kMoss[3] = {0.06, 0.16, 0.05};
  static const double kWarmLamp[3] = {1.0, 0.62, 0.30};
  struct Case {
    const char *name;
    double light[3];
  };
  const Case cases[] = {
      {"none", {1.0, 1.0, 1.0}}, {"mild cool", {std::sqrt(0.75), 1.0, std::sqrt(1.3)}}, {"green", {1.0, 1.15, 1.0}}};
  for (const Case &c : cases) {
    const TestImage cast = laidOver(lampLitRoom(0.3, 0.0, kTerracotta, kMoss, kWarmLamp), c.light);
    bool detected = true;
    const vtlengine::CastEstimate e = castEstimateOf(engine, cast, &detected);
    ASSERT_LT(vtlengine::castRemovalShare(e, 2), 0.2f) << c.name << ": the cast is left";
    const Corrected kept = correct(engine, cast, automaticWithTint());
    ASSERT_EQ(kept.result, 0);
    EXPECT_LT(std::fabs(logKey(kept.image) - logKey(cast)), 0.1) << c.name << ": strength " << kept.block.iStrength;
    const TestImage darkened = laidOver(lampLitRoom(0.3, -0.75, kTerracotta, kMoss, kWarmLamp), c.light);
    const Corrected back = correct(engine, darkened, automaticWithTint());
    ASSERT_EQ(back.result, 0);
    EXPECT_GT(logKey(back.image) - logKey(darkened), 0.5) << c.name << ": strength " << back.block.iStrength;
  }
}

// The tone steps act on the photo as the cast removal leaves it, so they decide from it as well: a cast
// laid over a photo whose whites had clipped takes one channel of them below white, and read before the
// removal those whites look like unclipped bright tones to bring down. Where no cast is taken back the
// tone decisions read the photo's own statistics.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>

#include <gtest/gtest.h>

#include "engines/common/pixelaccess.h"
#include "engines/correction/castback.h"
#include "engines/correction/coresettings.h"
#include "engines/correction/correctionengine.h"
#include "engines/correction/imageanalysis.h"
#include "engines/correction/tintestimate.h"
#include "engines/correction/toneplan.h"
#include "tests/engines/enginetestsupport.h"

using namespace enginetest;

namespace {

// A strip of wall lit past white across the top (its right half a pale sky short of white, when asked) above
// the shaded things, under a light of the given gains.
TestImage wallOverThings(const double light[3], bool skyRight = false) {
  return thingsBelow(light, [&](int x, int y, double t, double c[3]) {
    if (y >= 10) {
      return false;
    }
    static const double kSky[3] = {0.82, 0.88, 1.0};
    for (int k = 0; k < 3; ++k) {
      c[k] = skyRight && x >= 120 ? kSky[k] : 1.3 + 0.1 * t;
    }
    return true;
  });
}

std::unique_ptr<vtlengine::EngineProfile> profileOf(vtlengine::CorrectionEngine &engine, TestImage image) {
  vtlengine::ImageView view;
  vtlengine::makeImageView(image.bytes.data(), image.width, image.height, image.stride, image.format, &view);
  return std::unique_ptr<vtlengine::EngineProfile>(engine.analyse(&view));
}

// A lit face (skin whose red reaches white over its brightest part) at the left, a pale grey wall at the
// right, over the things of wallOverThings; the light laid over it as there.
TestImage faceBesideWall(const double light[3]) {
  const double norm = 0.2126 * light[0] + 0.7152 * light[1] + 0.0722 * light[2];
  const TestImage base = wallOverThings(light);
  return makeImage(240, 160, 0, [&](int x, int y) {
    double c[3];
    if (x >= 10 && x < 90 && y >= 30 && y < 150) {
      static const double kSkin[3] = {0.73, 0.41, 0.26};
      const double b = 0.6 + 0.9 * (y - 30) / 84.0;
      for (int k = 0; k < 3; ++k) {
        c[k] = kSkin[k] * b;
      }
    } else if (x >= 130 && x < 210 && y >= 30 && y < 150) {
      c[0] = c[1] = c[2] = 0.8;
    } else {
      return base.pixel(x, y);
    }
    for (int k = 0; k < 3; ++k) {
      c[k] = toSrgb(std::fmin(1.0, std::fmin(1.0, c[k]) * light[k] / norm));
    }
    return Rgb{static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2])};
  });
}

// The image as the analysis copy holds it, and its profile with a face found on the skin and one on the
// wall (when asked).
struct Analysed {
  vtlengine::RgbPlane plane;
  std::unique_ptr<vtlengine::EngineProfile> profile;
};

Analysed analysedWithFaces(vtlengine::CorrectionEngine &engine, const TestImage &image, bool wallFace) {
  Analysed a;
  a.profile = profileOf(engine, image);
  a.plane.width = image.width;
  a.plane.height = image.height;
  a.plane.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const Rgb c = image.pixel(x, y);
      float *p = a.plane.pixel(x, y);
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
    }
  }
  const int boxes[2][4] = {{0, 10, 100, 130}, {120, 10, 100, 130}};
  a.profile->faceCount = wallFace ? 2 : 1;
  for (int i = 0; i < a.profile->faceCount; ++i) {
    VTL_FAE_FACE &f = a.profile->faces[i];
    f = VTL_FAE_FACE{};
    std::copy(boxes[i], boxes[i] + 4, f.face);
    f.measureWidth = image.width;
    f.measureHeight = image.height;
  }
  return a;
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

TEST(CastBack, TheFacesAfterTheRemovalKeepTheirClippedSkinAndLeaveOutWhatShowsNoSkin) {
  vtlengine::CorrectionEngine engine;
  const double neutral[3] = {1.0, 1.0, 1.0};
  const double warm[3] = {1.3, 1.0, 0.7};
  Analysed good = analysedWithFaces(engine, faceBesideWall(neutral), false);
  vtlengine::measureFaces(good.plane, good.profile.get(), false);
  const float ownClipped = good.profile->stats.faceClipped;
  ASSERT_GT(ownClipped, 0.1f);
  ASSERT_LT(ownClipped, 0.4f);
  // The warm light clips the skin's red over more of the face; taken back, that red is known only to
  // lie above the removal's lower bound, under white. The skin's own colour puts it back at white where
  // the photo had it there.
  Analysed cast = analysedWithFaces(engine, faceBesideWall(warm), true);
  vtlengine::measureCastBack(cast.plane, cast.profile.get(), true);
  ASSERT_TRUE(cast.profile->castBack.valid);
  const vtlengine::ProfileStats &back = cast.profile->castBack.tones;
  EXPECT_NEAR(back.faceClipped, ownClipped, 0.08f);
  // The wall the light coloured shows no skin without it: it is no face of the photo's.
  EXPECT_GT(back.faceSkin, 0.8f);
}

TEST(CastBack, TheRemovalsGainLiftsNoBrightestSpeckTowardWhite) {
  // A cool light over a photo taken down by half a stop whose brightest strip is an orange lamp: nothing
  // clipped, and the brightest specks bright in red. Taking the cast back lifts that red; their exposure
  // is the photo's, and the tone reads their headroom as the photo has it.
  vtlengine::CorrectionEngine engine;
  const double cool[3] = {0.75, 1.0, 1.3};
  const double norm = 0.2126 * cool[0] + 0.7152 * cool[1] + 0.0722 * cool[2];
  const TestImage base = wallOverThings(cool);
  const TestImage image = makeImage(240, 160, 0, [&](int x, int y) {
    static const double kLamp[3] = {0.95, 0.5, 0.2};
    const Rgb c = base.pixel(x, y);
    double v[3] = {toLinear(c.r), toLinear(c.g), toLinear(c.b)};
    for (int k = 0; k < 3; ++k) {
      v[k] = toSrgb(0.7 * (y < 10 ? std::fmin(1.0, kLamp[k] * cool[k] / norm) : v[k]));
    }
    return Rgb{static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
  });
  const auto cast = profileOf(engine, image);
  ASSERT_TRUE(cast->castBack.valid);
  VTLCOREPARAM block = automaticWithTint();
  vtlengine::CoreSettings settings = vtlengine::readCoreSettings(reinterpret_cast<std::uint8_t *>(&block));
  settings.tintMode = 3;  // the mode that takes this lean back
  const vtlengine::ProfileStats after = vtlengine::statsAfterCastRemoval(*cast, settings);
  ASSERT_GT(vtlengine::castRemovalShare(vtlengine::estimateCast(cast->stats), settings.tintMode), 0.3f);
  EXPECT_LE(after.maxChannel.percentile(0.995f), cast->stats.maxChannel.percentile(0.995f) + 0.005f);
}

TEST(CastBack, TheBrightTexturesAndTheExposuresOwnMeasuresGiveTheToneMeasuresValues) {
  // Random colours over a few chunks of rows: bright speckles (textured and clipped), mid and bright tones
  // of every saturation; and a picture where too few pixels tell any of them.
  std::mt19937 random(5);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  struct Case {
    const char *name;
    int width, height;
    float brightShare;
  };
  const Case cases[] = {{"many", 61, 50, 0.4f}, {"one row", 90, 1, 0.5f}, {"too few", 12, 9, 0.0f}};
  for (const Case &c : cases) {
    vtlengine::RgbPlane plane;
    plane.width = c.width;
    plane.height = c.height;
    for (int i = 0; i < c.width * c.height; ++i) {
      const bool bright = unit(random) < c.brightShare;
      for (int k = 0; k < 3; ++k) {
        const float v = bright ? 0.85f + 0.16f * unit(random) : 0.2f + 0.5f * unit(random);
        plane.rgb.push_back(c.brightShare == 0.0f ? 0.1f : std::min(v, 1.0f));
      }
    }
    vtlengine::ProfileStats tones, texture;
    vtlengine::measureTones(plane, &tones, true);
    vtlengine::measureBrightTexture(plane, &texture, false);
    EXPECT_EQ(texture.brightStep, tones.brightStep) << c.name;
    EXPECT_EQ(texture.midSaturation, tones.midSaturation) << c.name;
    EXPECT_EQ(texture.brightSaturation, tones.brightSaturation) << c.name;
    // What the removal's statistics read of the exposure measure is the whole measure's, bit for bit.
    vtlengine::ProfileStats exposure;
    vtlengine::measureTones(plane, &exposure, false, true);
    EXPECT_EQ(exposure.luma.counts, tones.luma.counts) << c.name;
    EXPECT_EQ(exposure.maxChannel.counts, tones.maxChannel.counts) << c.name;
    EXPECT_EQ(exposure.minChannel.counts, tones.minChannel.counts) << c.name;
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(exposure.channels[k].counts, tones.channels[k].counts) << c.name;
    }
    EXPECT_EQ(exposure.logKey, tones.logKey) << c.name;
    EXPECT_EQ(exposure.clippedFraction, tones.clippedFraction) << c.name;
    EXPECT_EQ(exposure.skinFraction, tones.skinFraction) << c.name;
    if (c.brightShare > 0.0f && c.height > 1) {
      EXPECT_GT(tones.brightStep, 0.0f) << c.name;
      EXPECT_GT(tones.brightSaturation, 0.0f) << c.name;
    }
  }
}

TEST(CastBack, BrightColoursWhoseChannelTheCastClippedKeepTheirSaturationAfterTheRemoval) {
  // A sunlit blue sky runs smoothly into a glow clipped at white, above the shaded things, with a white
  // wall strip across the top. Its bright tones are more saturated than its mid-tones: the clipped glow is
  // the scene's own light, and the photo keeps its exposure. A cool light clips the sky's blue; taken
  // back, that blue is only a lower bound, and the sky would read paler than it is.
  vtlengine::CorrectionEngine engine;
  const auto scene = [](const double light[3]) {
    const double norm = 0.2126 * light[0] + 0.7152 * light[1] + 0.0722 * light[2];
    return makeImage(240, 160, 0, [&](int x, int y) {
      static const double kSky[3] = {0.35, 0.78, 1.0};
      static const double kSurfaces[4][3] = {
          {0.18, 0.3, 0.12}, {0.42, 0.25, 0.18}, {0.3, 0.3, 0.3}, {0.18, 0.24, 0.38}};
      const double t = std::fmin(1.0, std::fmax(0.0, 0.5 + 0.5 * std::sin(x * 0.29) * std::cos(y * 0.21)));
      const double s = 0.55 + 0.75 * x / 239.0;
      double c[3];
      for (int k = 0; k < 3; ++k) {
        c[k] = y < 8    ? 1.3
               : y < 60 ? kSky[k] * s * (k == 2 ? 1.0 - 0.3 * (y - 8) / 52.0 : 1.0) +
                              std::fmax(0.0, s - 0.95) * 2.0
                        : kSurfaces[(x / 60 + y / 50) % 4][k] * (0.3 + 1.2 * t);
        c[k] = toSrgb(std::fmin(1.0, std::fmin(1.0, c[k]) * light[k] / norm));
      }
      return Rgb{static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2])};
    });
  };
  const double neutral[3] = {1.0, 1.0, 1.0};
  const double cool[3] = {0.75, 1.0, 1.3};
  const TestImage good = scene(neutral);
  const TestImage cast = scene(cool);
  VTLCOREPARAM block = automaticWithTint();
  const vtlengine::CoreSettings settings =
      vtlengine::readCoreSettings(reinterpret_cast<std::uint8_t *>(&block));
  const vtlengine::ProfileStats own = profileStatsOf(engine, good);
  ASSERT_GT(vtlengine::exposureEvidence(own, 0.0f).ownLight, 0.8f);
  const auto profile = profileOf(engine, cast);
  ASSERT_TRUE(profile->castBack.valid);
  const vtlengine::CastEstimate estimate = vtlengine::estimateCast(profile->stats);
  ASSERT_GT(vtlengine::castRemovalShare(estimate, settings.tintMode) * settings.tintScale, 0.8f);
  const vtlengine::ProfileStats after = vtlengine::statsAfterCastRemoval(*profile, settings, estimate);
  EXPECT_GT(vtlengine::exposureEvidence(after, 0.0f).ownLight, 0.8f);
  const Corrected ownFix = correct(engine, good, automaticWithTint());
  const Corrected back = correct(engine, cast, automaticWithTint());
  ASSERT_EQ(ownFix.result, 0);
  ASSERT_EQ(back.result, 0);
  EXPECT_NEAR(vtlengine::planTone(after, settings).exposureEv, vtlengine::planTone(own, settings).exposureEv,
              0.1f);
  EXPECT_NEAR(logKey(back.image), logKey(ownFix.image), 0.1);
}

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engines/correction/correctionengine.h"
#include "engines/correction/coresettings.h"
#include "engines/correction/toneplan.h"
#include "tests/engines/enginetestsupport.h"

using namespace enginetest;

namespace {

VTLCOREPARAM exposureOnly(int strength) {
  VTLCOREPARAM p = neutralBlock();
  p.iStrength = strength;
  p.iBlackEnhancement = 12;
  return p;
}

// The picture under another illuminant: per-channel gains in linear light, clipped.
TestImage withCast(const TestImage &in, double r, double g, double b) {
  return makeImage(in.width, in.height, in.format, [&](int x, int y) {
    const Rgb c = in.pixel(x, y);
    auto gain = [](float e, double k) {
      return static_cast<float>(toSrgb(std::min(1.0, toLinear(e) * k)));
    };
    return Rgb{gain(c.r, r), gain(c.g, g), gain(c.b, b)};
  });
}

} // namespace

// The exposure strength over its whole range: the photo only ever gets brighter, and its key moves by
// the strength scale's share of the whole correction, also where a black point comes in with the
// exposure (a dark photo under a veil).
TEST(Exposure, TheStrengthMovesADarkPhotoMonotonicallyByItsScale) {
  const TestImage plain = makeScene(240, 160, 0, -1.5f);
  const TestImage darkVeiled = makeScene(240, 160, 0, -1.0f);
  const TestImage veiled = makeImage(darkVeiled.width, darkVeiled.height, 0, [&](int x, int y) {
    const Rgb c = darkVeiled.pixel(x, y);
    return Rgb{0.2f + 0.6f * c.r, 0.2f + 0.6f * c.g, 0.2f + 0.6f * c.b};
  });
  const struct {
    const char *name;
    const TestImage &photo;
  } photos[] = {{"dark", plain}, {"dark under a veil", veiled}};
  for (const auto &photo : photos) {
    vtlengine::CorrectionEngine engine;
    std::vector<Corrected> out;
    for (int strength = 0; strength <= 150; strength += 5) {
      out.push_back(correct(engine, photo.photo, exposureOnly(strength)));
      ASSERT_EQ(out.back().result, 0);
    }
    for (std::size_t i = 1; i < out.size(); ++i) {
      EXPECT_GE(meanLuma(out[i].image), meanLuma(out[i - 1].image) - 0.001)
          << photo.name << " at strength " << 5 * i;
    }
    const double before = logKey(out.front().image);
    const double whole = logKey(out[20].image) - before;
    ASSERT_GT(whole, 0.3) << photo.name << " needs a real amount";
    for (int strength : {10, 25, 50, 75, 125, 150}) {
      EXPECT_NEAR((logKey(out[strength / 5].image) - before) / whole, vtlengine::strengthFraction(strength), 0.03)
          << photo.name << " at strength " << strength;
    }
  }
}

TEST(Exposure, OneChannelClippedByACastIsNotTakenForOverexposure) {
  vtlengine::CorrectionEngine engine;
  VTLCOREPARAM p = neutralBlock();
  p.bUseAutomaticStrengthSelection = 1;
  p.eAggressiveness = 1;
  p.iMaxStrength = 100;
  // A cool cast clips the blue of the whole sky, four tenths of the picture.
  const TestImage cool = withCast(makeScene(240, 160, 0, 0.0f), 0.75, 1.03, 1.6);
  const Corrected coolOut = correct(engine, cool, p);
  ASSERT_EQ(coolOut.result, 0);
  EXPECT_GT(meanLuma(coolOut.image), meanLuma(cool) - 0.01) << "strength " << coolOut.block.iStrength;
  // Overexposure clips every channel of the sky: that photo is darkened.
  const TestImage bright = makeScene(240, 160, 0, 1.5f);
  const Corrected brightOut = correct(engine, bright, p);
  EXPECT_LT(meanLuma(brightOut.image), meanLuma(bright) - 0.03) << "strength " << brightOut.block.iStrength;
}

TEST(Exposure, UnderexposedPhotoBrightensWithStrength) {
  vtlengine::CorrectionEngine engine;
  const TestImage dark = makeScene(300, 200, 0, -1.5f);
  const Corrected at0 = correct(engine, dark, exposureOnly(0));
  const Corrected at100 = correct(engine, dark, exposureOnly(100));
  const Corrected at150 = correct(engine, dark, exposureOnly(150));
  ASSERT_EQ(at0.result, 0);
  EXPECT_EQ(at0.image.bytes, dark.bytes) << "strength 0 leaves the tone alone";
  const double before = meanLuma(dark);
  EXPECT_GT(meanLuma(at100.image), before + 0.08);
  EXPECT_GT(meanLuma(at150.image), meanLuma(at100.image) + 0.01);
  EXPECT_EQ(at100.block.iStrength, 100) << "a manual strength is reported back as used";
}

TEST(Exposure, BrighteningNeverClipsHighlightsThatWereNotClipped) {
  vtlengine::CorrectionEngine engine;
  const TestImage dark = makeScene(200, 150, 0, -0.5f);
  const Corrected out = correct(engine, dark, exposureOnly(150));
  int clippedBefore = 0, clippedAfter = 0;
  for (int y = 0; y < dark.height; ++y) {
    for (int x = 0; x < dark.width; ++x) {
      const Rgb a = dark.pixel(x, y), b = out.image.pixel(x, y);
      clippedBefore += std::max(a.r, std::max(a.g, a.b)) >= 1.0f;
      clippedAfter += std::max(b.r, std::max(b.g, b.b)) >= 1.0f;
    }
  }
  EXPECT_EQ(clippedBefore, 0);
  EXPECT_EQ(clippedAfter, 0);
}

TEST(Exposure, AutomaticStrengthStaysWithinTheCapAndIsWrittenBack) {
  vtlengine::CorrectionEngine engine;
  struct Case {
    float ev;
    int aggressiveness;
    int maxStrength;
  };
  const Case cases[] = {{-1.5f, 0, 50}, {-1.5f, 1, 100}, {-1.5f, 2, 150}, {-1.5f, 2, 30},
                        {0.0f, 0, 50},  {0.75f, 1, 100}, {-2.5f, 2, 0}};
  for (const Case &c : cases) {
    VTLCOREPARAM p = defaultBlock();
    p.eAggressiveness = c.aggressiveness;
    p.iMaxStrength = c.maxStrength;
    p.iStrength = 0;
    const Corrected out = correct(engine, makeScene(240, 160, 0, c.ev), p);
    ASSERT_EQ(out.result, 0);
    EXPECT_GE(out.block.iStrength, 0);
    EXPECT_LE(out.block.iStrength, c.maxStrength) << "ev " << c.ev << " aggressiveness " << c.aggressiveness;
  }
  VTLCOREPARAM p = defaultBlock();
  p.eAggressiveness = 2;
  p.iMaxStrength = 150;
  const int darkStrength = correct(engine, makeScene(240, 160, 0, -1.5f), p).block.iStrength;
  const int fineStrength = correct(engine, makeScene(240, 160, 0, 0.0f), p).block.iStrength;
  EXPECT_GT(darkStrength, fineStrength) << "a dark photo needs more than a good one";
  EXPECT_GT(darkStrength, 50);
}

TEST(Exposure, PreviewAndFullSizeGetTheSameStrengthAndLook) {
  vtlengine::CorrectionEngine engine;
  const TestImage full = makeScene(2400, 1600, 0, -1.2f);
  const TestImage preview = downscale(full, 1200, 800);
  VTLCOREPARAM p = defaultBlock();
  p.iMaxStrength = 150;
  p.eAggressiveness = 1;
  p.eContrastMode = 1;
  // The platform analyses one picture and applies its profile to both sizes; a fresh analysis of
  // each size must decide alike too.
  const Corrected fullOut = correct(engine, full, p);
  const Corrected previewOut = correct(engine, preview, p);
  EXPECT_EQ(fullOut.block.iStrength, previewOut.block.iStrength);
  EXPECT_GT(fullOut.block.iStrength, 0);
  const Corrected shared = correctWithProfileOf(engine, full, preview, p);
  EXPECT_EQ(shared.block.iStrength, fullOut.block.iStrength);
  EXPECT_LT(meanDeltaE(downscale(fullOut.image, 1200, 800), previewOut.image), 1.5);
}

TEST(Exposure, FacesInTheNaturalBandLetABrightenedPhotoComeDown) {
  vtlengine::CorrectionEngine engine;
  vtlengine::ProfileStats stats = profileStatsOf(engine, makeScene(240, 160, 0, 1.5f));
  VTLCOREPARAM block = automaticWithTint();
  block.bUseFAE = 1;
  vtlengine::CoreSettings settings = vtlengine::readCoreSettings(reinterpret_cast<const std::uint8_t *>(&block));
  settings.biasMode = 0;
  stats.faceKeyValid = false;
  const float withoutFaces = vtlengine::naturalExposure(stats, settings, 0.0f);
  ASSERT_LT(withoutFaces, -0.4f);
  stats.faceKeyValid = true;
  stats.faceCoverage = 0.05f;
  stats.faceSkin = 0.9f;
  // A face high in the natural band stays in it when the photo comes down: it asks for nothing.
  stats.faceLogKey = -1.4;
  EXPECT_NEAR(vtlengine::naturalExposure(stats, settings, 0.0f), withoutFaces, 0.05f);
  // A face at the bottom of the band keeps the darkening from taking it below.
  stats.faceLogKey = -2.5;
  EXPECT_GT(vtlengine::naturalExposure(stats, settings, 0.0f), withoutFaces + 0.1f);
}

// A dark face brightens a well-exposed photo only when the face is skin: a box found on a leaf or a
// wing pulls nothing.
TEST(Exposure, OnlyAFaceOfSkinPullsTheExposure) {
  vtlengine::CorrectionEngine engine;
  vtlengine::ProfileStats stats = profileStatsOf(engine, makeScene(240, 160, 0, 0.0f));
  VTLCOREPARAM block = automaticWithTint();
  block.bUseFAE = 1;
  vtlengine::CoreSettings settings =
      vtlengine::readCoreSettings(reinterpret_cast<const std::uint8_t *>(&block));
  settings.biasMode = 0;
  stats.faceKeyValid = false;
  const float withoutFaces = vtlengine::naturalExposure(stats, settings, 0.0f);
  stats.faceKeyValid = true;
  stats.faceCoverage = 0.05f;
  stats.faceLogKey = -5.0;
  struct Case {
    const char *name;
    float skin;
    bool pulls;
  };
  const Case cases[] = {{"skin", 0.9f, true}, {"leaf", 0.0f, false}, {"fur", 0.35f, false}};
  for (const Case &c : cases) {
    stats.faceSkin = c.skin;
    const float ev = vtlengine::naturalExposure(stats, settings, 0.0f);
    if (c.pulls) {
      EXPECT_GT(ev, withoutFaces + 0.3f) << c.name;
    } else {
      EXPECT_NEAR(ev, withoutFaces, 0.01f) << c.name;
    }
  }
}

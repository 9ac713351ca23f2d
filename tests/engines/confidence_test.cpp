// Each step of the automatic correction acts as far as its estimate is sure: an underexposed photo
// comes back by the same share whether it lost three quarters of a stop or a stop and a half, a cast
// goes wholly or not at all, a narrow dark scene gets no depth that only a veil asks for, and a noisy
// photo comes back no noisier than it was.

#include <algorithm>
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "engines/correction/coresettings.h"
#include "engines/correction/correctionengine.h"
#include "engines/correction/tintestimate.h"
#include "engines/correction/toneplan.h"
#include "tests/engines/enginetestsupport.h"

using namespace enginetest;

namespace {

TestImage exposed(const TestImage &in, double ev) {
  const double gain = std::exp2(ev);
  return makeImage(in.width, in.height, in.format, [&](int x, int y) {
    const Rgb c = in.pixel(x, y);
    auto g = [&](float e) { return static_cast<float>(toSrgb(std::min(1.0, toLinear(e) * gain))); };
    return Rgb{g(c.r), g(c.g), g(c.b)};
  });
}

// The noise of a picture: the spread of each pixel's green from the mean of its four neighbours.
double noiseOf(const TestImage &image) {
  double sum = 0.0;
  int n = 0;
  for (int y = 1; y < image.height - 1; ++y) {
    for (int x = 1; x < image.width - 1; ++x) {
      const double around = 0.25 * (image.pixel(x - 1, y).g + image.pixel(x + 1, y).g +
                                    image.pixel(x, y - 1).g + image.pixel(x, y + 1).g);
      const double d = image.pixel(x, y).g - around;
      sum += d * d;
      ++n;
    }
  }
  return std::sqrt(sum / n);
}

vtlengine::CoreSettings settingsOf(VTLCOREPARAM block) {
  return vtlengine::readCoreSettings(reinterpret_cast<const std::uint8_t *>(&block));
}

} // namespace

TEST(Confidence, AGoodPhotoCleanOrGrainyComesBackNearlyAsItWas) {
  vtlengine::CorrectionEngine engine;
  const TestImage clean = meadowScene();
  // Film grain: mostly shared by the channels, strongest in the mid-tones.
  std::mt19937 random(11);
  std::normal_distribution<float> gauss(0.0f, 1.0f);
  const TestImage grainy = makeImage(clean.width, clean.height, 0, [&](int x, int y) {
    const Rgb c = clean.pixel(x, y);
    const float l = 0.3f * c.r + 0.6f * c.g + 0.1f * c.b;
    const float sigma = 0.02f * (0.35f + 2.6f * l * (1.0f - l));
    const float shared = gauss(random);
    auto grain = [&](float v) {
      return std::clamp(v + sigma * (0.9f * shared + 0.45f * gauss(random)), 0.0f, 1.0f);
    };
    return Rgb{grain(c.r), grain(c.g), grain(c.b)};
  });
  for (const TestImage *good : {&clean, &grainy}) {
    const Corrected out = correct(engine, *good, automaticWithTint());
    ASSERT_EQ(out.result, 0);
    EXPECT_LT(meanDeltaE(out.image, *good), 1.0)
        << (good == &clean ? "clean" : "grainy") << ", strength " << out.block.iStrength;
  }
}

TEST(Confidence, UnderexposureComesBackByTheSameShareAtThreeQuartersAndAtOneAndAHalfStops) {
  vtlengine::CorrectionEngine engine;
  const TestImage good = meadowScene();
  double share[2];
  const double losses[2] = {-0.75, -1.5};
  for (int i = 0; i < 2; ++i) {
    const TestImage dim = exposed(good, losses[i]);
    const Corrected back = correct(engine, dim, automaticWithTint());
    ASSERT_EQ(back.result, 0);
    share[i] = (logKey(back.image) - logKey(dim)) / (logKey(good) - logKey(dim));
    EXPECT_GT(share[i], 0.8) << losses[i] << " EV, strength " << back.block.iStrength;
    EXPECT_LT(share[i], 1.1) << losses[i] << " EV, strength " << back.block.iStrength;
  }
  EXPECT_NEAR(share[0], share[1], 0.1);
}

TEST(Confidence, ACastGoesWhollyWhenTheEstimateIsSureAndNotAtAllWhenItIsInDoubt) {
  struct Case {
    float confidence;
    float low, high; // the share removed
  };
  const Case cases[] = {{0.0f, 0.0f, 0.0f}, {0.25f, 0.0f, 0.01f}, {0.8f, 0.99f, 1.0f}, {1.0f, 0.99f, 1.0f}};
  for (const Case &c : cases) {
    vtlengine::CastEstimate e;
    e.magnitude = 0.3f;
    e.confidence = c.confidence;
    const float share = vtlengine::castRemovalShare(e, 2);
    EXPECT_GE(share, c.low) << "confidence " << c.confidence;
    EXPECT_LE(share, c.high) << "confidence " << c.confidence;
  }
  // Through the engine: a grey wall under a warm light, a sure estimate, comes back neutral.
  vtlengine::CorrectionEngine engine;
  const TestImage wall = makeImage(240, 160, 0, [](int x, int y) {
    const double l = toLinear(0.12 + 0.68 * x / 240.0 + 0.03 * ((x / 7 + y / 5) % 3));
    return Rgb{static_cast<float>(toSrgb(std::min(1.0, l * 1.3))), static_cast<float>(toSrgb(l)),
               static_cast<float>(toSrgb(l / 1.3))};
  });
  const Corrected out = correct(engine, wall, automaticWithTint());
  ASSERT_EQ(out.result, 0);
  EXPECT_LT(meanChroma(out.image), 0.15 * meanChroma(wall));
}

TEST(Confidence, ANarrowDarkSceneGetsNoDepthButItsVeiledCopyDoes) {
  vtlengine::CorrectionEngine engine;
  // A forest at dusk: deep shade with true blacks up to a dim clearing, every tone in a narrow range.
  const TestImage forest = makeImage(240, 160, 0, [](int x, int y) {
    const float t = 0.5f + 0.5f * std::sin(x * 0.31f) * std::cos(y * 0.19f);
    return Rgb{0.02f + 0.16f * t, 0.03f + 0.2f * t, 0.02f + 0.14f * t};
  });
  const TestImage veiled = makeImage(240, 160, 0, [&](int x, int y) {
    const Rgb c = forest.pixel(x, y);
    return Rgb{0.5f * c.r + 0.25f, 0.5f * c.g + 0.25f, 0.5f * c.b + 0.25f};
  });
  const vtlengine::CoreSettings settings = settingsOf(automaticWithTint());
  EXPECT_EQ(vtlengine::planTone(profileStatsOf(engine, forest), settings).contrastAmount, 0.0f);
  EXPECT_GT(vtlengine::planTone(profileStatsOf(engine, veiled), settings).contrastAmount, 0.02f);
}

TEST(Confidence, ANoisyPhotoComesBackNoNoisier) {
  vtlengine::CorrectionEngine engine;
  // A soft scene from near black to near white, which sharpening would treat, under noise of eight
  // levels.
  std::mt19937 random(7);
  std::normal_distribution<float> gauss(0.0f, 8.0f / 255.0f);
  const TestImage noisy = makeImage(320, 240, 0, [&](int x, int y) {
    const float t = 0.5f + 0.46f * std::sin(x * 0.05f) * std::cos(y * 0.04f);
    const float n = gauss(random);
    return Rgb{std::clamp(0.9f * t + n, 0.0f, 1.0f), std::clamp(t + n, 0.0f, 1.0f),
               std::clamp(0.8f * t + n, 0.0f, 1.0f)};
  });
  // The preset, and the preset with the sharpening scale at its top.
  VTLCOREPARAM sharper = automaticWithTint();
  sharper.fSharpenScale = 2.0f;
  for (const VTLCOREPARAM &block : {automaticWithTint(), sharper}) {
    const Corrected out = correct(engine, noisy, block);
    ASSERT_EQ(out.result, 0);
    EXPECT_LE(noiseOf(out.image), 1.02 * noiseOf(noisy)) << "sharpening " << block.fSharpenScale;
  }
}

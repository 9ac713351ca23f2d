// The decisions of the automatic correction that must never regress: a good photo is left nearly as it
// was, a dim pale scene is never darkened, a dominant colour is kept, and nothing is pushed to clipping.

#include <cmath>
#include <utility>

#include <gtest/gtest.h>

#include "engines/common/cielab.h"
#include "engines/correction/correctionengine.h"
#include "engines/correction/tintestimate.h"
#include "tests/engines/enginetestsupport.h"

using namespace enginetest;

namespace {

// A textured picture of encoded colours around `base`, each channel moved by a fine pattern.
TestImage textured(int width, int height, Rgb base, float depth) {
  return makeImage(width, height, 0, [=](int x, int y) {
    const float t =
        depth * (std::sin(x * 0.37f) * std::cos(y * 0.23f) + 0.5f * std::sin((x + 2 * y) * 0.05f));
    return Rgb{std::fmin(1.0f, std::fmax(0.0f, base.r + t)), std::fmin(1.0f, std::fmax(0.0f, base.g + t)),
               std::fmin(1.0f, std::fmax(0.0f, base.b + t))};
  });
}

TestImage darkened(const TestImage &in, double ev) {
  const double gain = std::exp2(ev);
  return makeImage(in.width, in.height, in.format, [&](int x, int y) {
    const Rgb c = in.pixel(x, y);
    auto g = [&](float e) { return static_cast<float>(toSrgb(toLinear(e) * gain)); };
    return Rgb{g(c.r), g(c.g), g(c.b)};
  });
}

int clippedPixels(const TestImage &image) {
  int n = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const Rgb c = image.pixel(x, y);
      n += std::fmax(c.r, std::fmax(c.g, c.b)) >= 254.5f / 255.0f;
    }
  }
  return n;
}

// A surface of one linear colour, shaded by a pattern: light and shade scale all three channels alike.
TestImage shaded(int width, int height, Rgb linear, double low, double high) {
  return makeImage(width, height, 0, [=](int x, int y) {
    const double t = 0.5 + 0.5 * std::sin(x * 0.31) * std::cos(y * 0.19) + 0.1 * ((x + y) % 3 - 1);
    const double light = low + (high - low) * std::fmin(1.0, std::fmax(0.0, t));
    return Rgb{static_cast<float>(toSrgb(linear.r * light)), static_cast<float>(toSrgb(linear.g * light)),
               static_cast<float>(toSrgb(linear.b * light))};
  });
}

bool castDetected(vtlengine::CorrectionEngine &engine, TestImage image) {
  bool detected = false;
  castEstimateOf(engine, std::move(image), &detected);
  return detected;
}

vtlengine::CastEstimate estimate(vtlengine::CorrectionEngine &engine, TestImage image) {
  bool detected = false;
  return castEstimateOf(engine, std::move(image), &detected);
}

// A veil that halves the contrast: the same added to every encoded channel.
TestImage hazed(const TestImage &in) {
  return makeImage(in.width, in.height, in.format, [&](int x, int y) {
    const Rgb c = in.pixel(x, y);
    return Rgb{0.5f * c.r + 0.25f, 0.5f * c.g + 0.25f, 0.5f * c.b + 0.25f};
  });
}

} // namespace

TEST(NoHarm, TheCastIsMeasuredUnderAHazeVeilAsWithoutIt) {
  vtlengine::CorrectionEngine engine;
  // Grey surfaces from deep shade to bright light, under a neutral, a warm and a cool light.
  for (const double cast : {1.0, 1.3, 0.8}) {
    const double gains[3] = {cast, 1.0, 1.0 / cast};
    const double norm = 0.2126 * gains[0] + 0.7152 * gains[1] + 0.0722 * gains[2];
    const Rgb grey{static_cast<float>(0.9 * gains[0] / norm), static_cast<float>(0.9 * gains[1] / norm),
                   static_cast<float>(0.9 * gains[2] / norm)};
    const TestImage clear = shaded(240, 160, grey, 0.02, 0.95);
    const vtlengine::CastEstimate before = estimate(engine, clear);
    const vtlengine::CastEstimate veiled = estimate(engine, hazed(clear));
    if (cast == 1.0) {
      // No cast: the veil brings no tint removal.
      EXPECT_LT(vtlengine::castRemovalShare(veiled, 2), 0.05f);
      EXPECT_LT(veiled.magnitude, 0.03f);
    } else {
      // The veil pulls every colour towards neutral; the cast is read as the black point leaves it.
      EXPECT_NEAR(veiled.magnitude, before.magnitude, 0.35 * before.magnitude) << "cast " << cast;
    }
  }
}

TEST(NoHarm, ACastIsToldFromADominantColourByItsShadowsAndHighlights) {
  vtlengine::CorrectionEngine engine;
  struct Case {
    const char *name;
    TestImage image;
    bool cast;
  };
  const double warm[3] = {1.3, 1.0, 0.7};
  const double norm = 0.2126 * warm[0] + 0.7152 * warm[1] + 0.0722 * warm[2];
  const Rgb warmGrey{static_cast<float>(0.9 * warm[0] / norm), static_cast<float>(0.9 * warm[1] / norm),
                     static_cast<float>(0.9 * warm[2] / norm)};
  const Case cases[] = {
      // Grey surfaces from deep shade to bright light under a warm light: every tone is shifted alike.
      {"grey under a warm light", shaded(240, 160, warmGrey, 0.02, 0.95), true},
      {"grey", shaded(240, 160, {0.9f, 0.9f, 0.9f}, 0.02, 0.95), false},
      // A pale wooden floor: one light colour all over, no shadows to confirm a cast.
      {"pale wood", shaded(240, 160, {0.71f, 0.6f, 0.45f}, 0.75, 1.0), false},
      // Foliage and a sunset sky, shaded like grey surfaces but far from neutral.
      {"foliage", shaded(240, 160, {0.07f, 0.32f, 0.02f}, 0.1, 1.0), false},
      {"sunset", shaded(240, 160, {0.9f, 0.35f, 0.1f}, 0.1, 1.0), false},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(castDetected(engine, c.image), c.cast) << c.name;
    // The removal follows the same decision: the detected cast goes, the scene's colour stays.
    const Corrected out = correct(engine, c.image, automaticWithTint());
    ASSERT_EQ(out.result, 0);
    if (c.cast) {
      EXPECT_LT(meanChroma(out.image), 0.35 * meanChroma(c.image)) << c.name;
    } else {
      EXPECT_GT(meanChroma(out.image), 0.85 * meanChroma(c.image)) << c.name;
    }
  }
}

TEST(NoHarm, GoodPhotosComeBackNearlyAsTheyWere) {
  vtlengine::CorrectionEngine engine;
  TestImage portrait;
  ASSERT_TRUE(readJpeg(VTL_TEST_DATA_DIR "/astronaut-384.jpg", &portrait));
  // A well-exposed portrait and a well-exposed scene.
  const TestImage good[] = {portrait, makeScene(240, 160, 0, 0.0f)};
  for (int i = 0; i < 2; ++i) {
    const Corrected out = correct(engine, good[i], automaticWithTint());
    ASSERT_EQ(out.result, 0);
    EXPECT_LT(meanDeltaE(out.image, good[i]), 2.0) << "picture " << i << " strength " << out.block.iStrength;
  }
}

TEST(NoHarm, AnUnderexposedPaleSceneGetsBrighterNeverDarker) {
  vtlengine::CorrectionEngine engine;
  // A pale wooden floor: no dark tones at all, whites just short of white.
  const TestImage floor = textured(240, 160, {0.86f, 0.8f, 0.7f}, 0.05f);
  for (const double ev : {0.0, -0.75, -1.5}) {
    const TestImage input = darkened(floor, ev);
    const Corrected out = correct(engine, input, automaticWithTint());
    ASSERT_EQ(out.result, 0);
    EXPECT_GE(meanLuma(out.image), meanLuma(input) - 0.005) << "at " << ev << " EV";
  }
  // Well underexposed it is brought back most of the way.
  const TestImage dark = darkened(makeScene(240, 160, 0, 0.0f), -1.5);
  EXPECT_GT(meanLuma(correct(engine, dark, automaticWithTint()).image), meanLuma(dark) + 0.08);
}

namespace {

} // namespace

TEST(NoHarm, ADarkenedMidKeySceneComesBackAndANightSceneKeepsItsKey) {
  vtlengine::CorrectionEngine engine;
  const TestImage meadow = meadowScene();
  EXPECT_LT(meanDeltaE(correct(engine, meadow, automaticWithTint()).image, meadow), 2.0);
  // Darkened by three quarters of a stop, even its sail and glints sit well below white.
  const TestImage dim = darkened(meadow, -0.75);
  const Corrected back = correct(engine, dim, automaticWithTint());
  ASSERT_EQ(back.result, 0);
  EXPECT_GT(logKey(back.image), logKey(dim) + 0.5 * (logKey(meadow) - logKey(dim)))
      << "strength " << back.block.iStrength;
  EXPECT_LE(clippedPixels(back.image), clippedPixels(meadow));
  // A night sky over a dark shore with two lamps near white: it stays a night scene.
  const TestImage night = makeImage(240, 160, 0, [](int x, int y) {
    if ((x - 40) * (x - 40) + (y - 100) * (y - 100) < 9 || (x - 180) * (x - 180) + (y - 96) * (y - 96) < 9) {
      return Rgb{0.97f, 0.93f, 0.8f};
    }
    const float t = 0.5f + 0.5f * std::sin(x * 0.17f) * std::cos(y * 0.29f);
    return y < 90 ? Rgb{0.06f + 0.03f * t, 0.08f + 0.04f * t, 0.2f + 0.08f * t}
                  : Rgb{0.04f + 0.05f * t, 0.05f + 0.05f * t, 0.07f + 0.06f * t};
  });
  const Corrected nightOut = correct(engine, night, automaticWithTint());
  ASSERT_EQ(nightOut.result, 0);
  EXPECT_LT(logKey(nightOut.image), logKey(night) + 0.3) << "strength " << nightOut.block.iStrength;
}

TEST(NoHarm, ABrightenedSceneComesDownAndASnowSceneKeepsItsKey) {
  vtlengine::CorrectionEngine engine;
  // A mid-key meadow under a white sky strip: three quarters of a stop too bright, the sky and a
  // few sails clip in every channel.
  const TestImage meadow = makeImage(240, 160, 0, [](int x, int y) {
    const float t = 0.5f + 0.25f * std::sin(x * 0.21f) * std::cos(y * 0.13f);
    if (y < 8 || (x > 150 && x < 170 && y > 40 && y < 70)) {
      return Rgb{0.9f, 0.9f, 0.9f};
    }
    return Rgb{0.45f * t + 0.1f, 0.6f * t + 0.1f, 0.3f * t + 0.08f};
  });
  const TestImage bright = darkened(meadow, 0.75);
  const Corrected down = correct(engine, bright, automaticWithTint());
  ASSERT_EQ(down.result, 0);
  EXPECT_LT(logKey(down.image), logKey(bright) - 0.3) << "strength " << down.block.iStrength;
  // A snowfield in sunlight with glare that clips: it stays as bright as it is.
  const TestImage snow = makeImage(240, 160, 0, [](int x, int y) {
    if ((x / 12 + y / 9) % 31 == 0) {
      return Rgb{1.0f, 1.0f, 1.0f};
    }
    const float t = 0.5f + 0.5f * std::sin(x * 0.19f) * std::cos(y * 0.23f);
    return Rgb{0.8f + 0.12f * t, 0.82f + 0.12f * t, 0.86f + 0.1f * t};
  });
  const Corrected snowOut = correct(engine, snow, automaticWithTint());
  ASSERT_EQ(snowOut.result, 0);
  EXPECT_GT(logKey(snowOut.image), logKey(snow) - 0.1) << "strength " << snowOut.block.iStrength;
}

TEST(NoHarm, APhotoFilledWithOneSaturatedColourKeepsIt) {
  vtlengine::CorrectionEngine engine;
  // A meadow, a sunset and open water: the colour is the scene's, not a cast.
  const Rgb colours[] = {{0.3f, 0.6f, 0.15f}, {0.95f, 0.5f, 0.2f}, {0.1f, 0.35f, 0.7f}};
  for (const Rgb &colour : colours) {
    const TestImage image = textured(200, 140, colour, 0.06f);
    const Corrected out = correct(engine, image, automaticWithTint());
    ASSERT_EQ(out.result, 0);
    EXPECT_GT(meanChroma(out.image), 0.85 * meanChroma(image))
        << colour.r << " " << colour.g << " " << colour.b;
  }
}

TEST(NoHarm, AGreyWallUnderACastComesBackNeutral) {
  vtlengine::CorrectionEngine engine;
  // A grey wall from its shaded end to its lit one, under a warm and under a cool light: the cast
  // moves the shadows and the highlights alike.
  for (const double cast : {1.3, 0.77}) {
    const TestImage wall = makeImage(240, 160, 0, [=](int x, int y) {
      const double l = toLinear(0.12 + 0.68 * x / 240.0 + 0.03 * ((x / 7 + y / 5) % 3));
      return Rgb{static_cast<float>(toSrgb(std::min(1.0, l * cast))), static_cast<float>(toSrgb(l)),
                 static_cast<float>(toSrgb(std::min(1.0, l / cast)))};
    });
    const Corrected out = correct(engine, wall, automaticWithTint());
    ASSERT_EQ(out.result, 0);
    EXPECT_GT(meanChroma(wall), 8.0);
    EXPECT_LT(meanChroma(out.image), 0.35 * meanChroma(wall)) << "cast " << cast;
  }
}

TEST(NoHarm, NoCorrectionClipsHighlightsThatWereNotClipped) {
  vtlengine::CorrectionEngine engine;
  VTLCOREPARAM strongest = automaticWithTint();
  strongest.eAggressiveness = 2;
  strongest.iMaxStrength = 150;
  strongest.iContrast = 100;
  for (const double ev : {0.0, -0.75, -1.5}) {
    const TestImage input = darkened(makeScene(240, 160, 0, 0.0f), ev - 0.1);
    for (const VTLCOREPARAM &block : {automaticWithTint(), strongest}) {
      const Corrected out = correct(engine, input, block);
      ASSERT_EQ(out.result, 0);
      EXPECT_LE(clippedPixels(out.image), clippedPixels(input)) << "at " << ev << " EV";
    }
  }
}

TEST(NoHarm, ABlackPointNeverCrushesTheWeakestChannelOfAColouredScene) {
  vtlengine::CorrectionEngine engine;
  // A misty blue scene under a warm light: a floor above black and dim whites, as a veil leaves
  // them, but the red channel's floor lies well below the luma's.
  const double gains[3] = {1.3, 1.0, 0.7};
  const double norm = 0.2126 * gains[0] + 0.7152 * gains[1] + 0.0722 * gains[2];
  const TestImage scene = makeImage(240, 160, 0, [&](int x, int y) {
    const float t = 0.5f + 0.5f * std::sin(x * 0.21f) * std::cos(y * 0.17f);
    const float c[3] = {0.15f + 0.3f * t, 0.25f + 0.4f * t, 0.35f + 0.62f * t};
    float out[3];
    for (int k = 0; k < 3; ++k) {
      out[k] = static_cast<float>(toSrgb(std::min(1.0, toLinear(c[k]) * gains[k] / norm)));
    }
    return Rgb{out[0], out[1], out[2]};
  });
  const Corrected out = correct(engine, scene, automaticWithTint());
  ASSERT_EQ(out.result, 0);
  int crushed = 0;
  for (int y = 0; y < scene.height; ++y) {
    for (int x = 0; x < scene.width; ++x) {
      const Rgb a = scene.pixel(x, y);
      const Rgb b = out.image.pixel(x, y);
      crushed += (a.r > 0.1f && b.r < 1.5f / 255.0f) || (a.g > 0.1f && b.g < 1.5f / 255.0f) ||
                 (a.b > 0.1f && b.b < 1.5f / 255.0f);
    }
  }
  EXPECT_LT(crushed, scene.width * scene.height / 50);
}

namespace {

// A mid-key meadow with a white sail (all channels near white) and yellow flowers (red and green
// near white, blue low): nothing clips, but brightening clips the sail in every channel and the
// flowers in two.
TestImage flowerMeadow() {
  return makeImage(240, 160, 0, [](int x, int y) {
    const float t = 0.5f + 0.25f * std::sin(x * 0.21f) * std::cos(y * 0.13f);
    if (x > 150 && x < 165 && y > 40 && y < 80) {
      return Rgb{0.9f - 0.02f * t, 0.9f - 0.02f * t, 0.89f - 0.02f * t};
    }
    if ((x / 10 + y / 8) % 7 == 0 && y > 90) {
      return Rgb{0.9f - 0.03f * t, 0.87f - 0.03f * t, 0.35f * t};
    }
    return Rgb{0.45f * t + 0.1f, 0.6f * t + 0.1f, 0.3f * t + 0.08f};
  });
}

} // namespace

TEST(NoHarm, WhitesAndColoursClippedTogetherBringABrightenedSceneDown) {
  vtlengine::CorrectionEngine engine;
  const TestImage meadow = flowerMeadow();
  ASSERT_EQ(clippedPixels(meadow), 0);
  const TestImage bright = darkened(meadow, 0.75);
  const Corrected down = correct(engine, bright, automaticWithTint());
  ASSERT_EQ(down.result, 0);
  EXPECT_LT(logKey(down.image), logKey(bright) - 0.45) << "strength " << down.block.iStrength;
  // The good photo, and the same photo under a warm or a cool light, keep their key: a cast clips
  // one channel of the flowers and takes the sail's weakest one below white.
  for (const double cast : {1.0, 1.3, 0.77}) {
    const double norm = 0.2126 * cast + 0.7152 + 0.0722 / cast;
    const TestImage lit = makeImage(meadow.width, meadow.height, 0, [&](int x, int y) {
      const Rgb c = meadow.pixel(x, y);
      auto gain = [](float e, double k) {
        return static_cast<float>(toSrgb(std::min(1.0, toLinear(e) * k)));
      };
      return Rgb{gain(c.r, cast / norm), gain(c.g, 1.0 / norm), gain(c.b, 1.0 / (cast * norm))};
    });
    const Corrected out = correct(engine, lit, automaticWithTint());
    ASSERT_EQ(out.result, 0);
    EXPECT_GT(logKey(out.image), logKey(lit) - 0.1) << "cast " << cast << " strength " << out.block.iStrength;
  }
}

TEST(NoHarm, ABlueDuskKeepsItsKeyAndItsDarkenedCopyComesBackWithoutOvershoot) {
  vtlengine::CorrectionEngine engine;
  // A dusk: a blue sky, the brightest part, about a stop short of white in blue and two stops in
  // luminance, over dark ground.
  const TestImage dusk = makeImage(240, 160, 0, [](int x, int y) {
    const float t = 0.5f + 0.5f * std::sin(x * 0.17f) * std::cos(y * 0.29f);
    if (y < 64) {
      const float high = 1.0f - y / 64.0f;
      return Rgb{0.2f + 0.03f * t, 0.5f + 0.05f * high, 0.68f + 0.07f * high};
    }
    return Rgb{0.1f + 0.05f * t, 0.12f + 0.05f * t, 0.18f + 0.06f * t};
  });
  const Corrected out = correct(engine, dusk, automaticWithTint());
  ASSERT_EQ(out.result, 0);
  EXPECT_LT(logKey(out.image), logKey(dusk) + 0.15) << "strength " << out.block.iStrength;
  const TestImage dim = darkened(dusk, -0.75);
  const Corrected back = correct(engine, dim, automaticWithTint());
  ASSERT_EQ(back.result, 0);
  EXPECT_GT(logKey(back.image), logKey(dim) + 0.35) << "strength " << back.block.iStrength;
  EXPECT_LT(logKey(back.image), logKey(dusk) + 0.25) << "strength " << back.block.iStrength;
}

TEST(NoHarm, ADarkSceneWithANarrowHistogramKeepsItsLook) {
  vtlengine::CorrectionEngine engine;
  // A forest path at dusk: every tone between deep shade and a dim clearing and a strip of bright sky
  // through the trees, its histogram as narrow as a flat photo's though nothing veils it.
  const TestImage forest = shaded(240, 160, {0.3f, 0.36f, 0.26f}, 0.006, 0.25);
  const TestImage dusk = makeImage(240, 160, 0, [&](int x, int y) {
    const float sky = 0.8f + 0.1f * std::sin(y * 0.5f);
    return x < 5 ? Rgb{sky, sky, sky + 0.05f} : forest.pixel(x, y);
  });
  const Corrected out = correct(engine, dusk, automaticWithTint());
  ASSERT_EQ(out.result, 0);
  EXPECT_LT(meanDeltaE(out.image, dusk), 1.0) << "strength " << out.block.iStrength;
}

// A portrait in sunlight whose white shirt clips in every channel keeps its exposure: its skin reaches white
// only in specks of its texture. Pushed past white, its lit skin turns white whole and it comes down.

#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "engines/correction/correctionengine.h"
#include "engines/correction/facewhitepatch.h"
#include "tests/engines/enginetestsupport.h"

using namespace enginetest;

namespace {

// A fixed pseudo-random value in -1..1 for each pixel: the fine relief of skin, cloth and leaves.
double relief(int x, int y) {
  std::uint32_t h = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return static_cast<double>(h & 0xffffu) / 32767.5 - 1.0;
}

// The portrait in the middle between dark leaves, in a white shirt with shaded folds below the face, in
// sunlight from one side that shows the skin's relief up to white, at an exposure offset (EV, linear light,
// clipped at white).
TestImage sunlitPortraitInShirt(const TestImage &portrait, double ev) {
  const int side = 96;
  const double gain = std::exp2(ev);
  return makeImage(portrait.width + 2 * side, portrait.height, 0, [&](int x, int y) {
    double c[3];
    const int px = x - side;
    if (px < 0 || px >= portrait.width) {
      const double leaf = 0.035 * (1.0 + 0.6 * relief(x, y));
      c[0] = 0.6 * leaf;
      c[1] = leaf;
      c[2] = 0.4 * leaf;
    } else if (y > 250 && px > 140 && px < 250) {
      // Brighter than skin in the same light: white whole but for its folds.
      const double fold = 0.5 + 0.5 * std::cos(px * 0.12) * std::cos(y * 0.05);
      c[0] = c[1] = c[2] = 0.6 + 1.2 * fold;
    } else {
      const Rgb p = portrait.pixel(px, y);
      const double lit = (0.8 + 1.35 * px / portrait.width) * (1.0 + 0.35 * relief(x, y));
      // The grey backdrop is a wall in shade.
      const bool grey = std::fmax(p.r, std::fmax(p.g, p.b)) - std::fmin(p.r, std::fmin(p.g, p.b)) < 0.12;
      const double light = grey && p.g > 0.5 ? 0.3 * lit : lit;
      c[0] = light * toLinear(p.r);
      c[1] = light * toLinear(p.g);
      c[2] = light * toLinear(p.b);
    }
    return Rgb{static_cast<float>(toSrgb(std::fmin(1.0, gain * c[0]))),
               static_cast<float>(toSrgb(std::fmin(1.0, gain * c[1]))),
               static_cast<float>(toSrgb(std::fmin(1.0, gain * c[2])))};
  });
}

} // namespace

TEST(SunlitFaces, APortraitInSunlightKeepsItsExposureThoughItsWhiteShirtClipsAndComesDownPushed) {
  TestImage portrait;
  ASSERT_TRUE(readJpeg(VTL_TEST_DATA_DIR "/astronaut-384.jpg", &portrait));
  vtlengine::CorrectionEngine engine;
  const TestImage good = sunlitPortraitInShirt(portrait, 0.0);
  const vtlengine::ProfileStats stats = profileStatsOf(engine, good);
  ASSERT_TRUE(stats.faceKeyValid) << "the portrait's face is found";
  // The shirt clips in every channel over a share that marks a push, and the face reaches white in places.
  ASSERT_GT(stats.minChannel.fractionAbove(0.985f), 0.02f);
  ASSERT_GT(stats.clippedFraction, 0.055f);
  ASSERT_GT(stats.faceClipped, 0.2f);
  EXPECT_LT(stats.faceWhitePatch, 0.74f) << "sunlit skin is white only in specks";
  const Corrected kept = correct(engine, good, automaticWithTint());
  ASSERT_EQ(kept.result, 0);
  EXPECT_LT(meanDeltaE(kept.image, good), 1.0) << "strength " << kept.block.iStrength;
  EXPECT_NEAR(logKey(kept.image), logKey(good), 0.1);

  const TestImage pushed = sunlitPortraitInShirt(portrait, 0.75);
  EXPECT_GT(profileStatsOf(engine, pushed).faceWhitePatch, 0.82f) << "a push whitens the lit skin whole";
  const Corrected back = correct(engine, pushed, automaticWithTint());
  ASSERT_EQ(back.result, 0);
  EXPECT_LT(meanDeltaE(back.image, good), 0.5 * meanDeltaE(pushed, good)) << "strength " << back.block.iStrength;
}

TEST(SunlitFaces, SkinWhiteInSpecksHasNoWhitePatchWhereSkinWhiteWholeHasOne) {
  // The same share at white (a quarter of a 40 x 40 face) scattered over the face or in one block.
  vtlengine::RgbPlane specks, block;
  for (vtlengine::RgbPlane *plane : {&specks, &block}) {
    plane->width = plane->height = 40;
    plane->rgb.assign(40 * 40 * 3, 0.7f);
  }
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) {
      if (relief(x, y) > 0.5) {
        specks.pixel(x, y)[0] = 1.0f;
      }
      if (x < 20 && y < 20) {
        block.pixel(x, y)[1] = 1.0f;
      }
    }
  }
  EXPECT_LT(vtlengine::largestWhitePatch(specks, 0, 0, 40, 40, 0.985f), 0.5f);
  EXPECT_FLOAT_EQ(vtlengine::largestWhitePatch(block, 0, 0, 40, 40, 0.985f), 1.0f);
  // A rectangle off the copy or empty has nothing at white.
  EXPECT_FLOAT_EQ(vtlengine::largestWhitePatch(block, 50, 50, 60, 60, 0.985f), 0.0f);
  EXPECT_FLOAT_EQ(vtlengine::largestWhitePatch(block, 10, 10, 10, 30, 0.985f), 0.0f);
}

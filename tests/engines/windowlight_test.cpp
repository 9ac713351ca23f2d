// A portrait in a room beside a window whose light clips keeps its exposure: the people and the room are
// lit normally, and the window is the scene's own light. A copy of it brightened past white comes down.

#include <cmath>

#include <gtest/gtest.h>

#include "engines/correction/correctionengine.h"
#include "tests/engines/enginetestsupport.h"

using namespace enginetest;

namespace {

// The portrait at -0.5 EV (a face lit well, its highlights short of white) on the left, and on the right a
// warm grey wall, shaded and with a fine relief, holding a window of clipped white behind dark slats (about
// a tenth of the picture clipped), all at an exposure offset (EV, linear light, clipped at white).
TestImage roomWithWindow(const TestImage &portrait, double ev) {
  const double gain = std::exp2(ev);
  const double wall[3] = {0.3, 0.26, 0.21};
  const int width = portrait.width * 3 / 2;
  return makeImage(width, portrait.height, 0, [&](int x, int y) {
    double c[3];
    if (x < portrait.width) {
      const Rgb p = portrait.pixel(x, y);
      c[0] = 0.7 * toLinear(p.r);
      c[1] = 0.7 * toLinear(p.g);
      c[2] = 0.7 * toLinear(p.b);
    } else {
      const bool window = x > portrait.width + 30 && x < width - 30 && y > 60 && y < 260;
      if (window && y % 12 >= 3) {
        c[0] = c[1] = c[2] = 1.4;
      } else if (window) {
        c[0] = c[1] = c[2] = 0.12;
      } else {
        const double shade = 0.7 + 0.3 * y / portrait.height + 0.06 * std::sin(x * 1.3) * std::cos(y * 0.9);
        for (int k = 0; k < 3; ++k) {
          c[k] = wall[k] * shade;
        }
      }
    }
    return Rgb{static_cast<float>(toSrgb(std::fmin(1.0, gain * c[0]))),
               static_cast<float>(toSrgb(std::fmin(1.0, gain * c[1]))),
               static_cast<float>(toSrgb(std::fmin(1.0, gain * c[2])))};
  });
}

double clippedShare(const TestImage &image) {
  int clipped = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const Rgb c = image.pixel(x, y);
      clipped += std::fmin(c.r, std::fmin(c.g, c.b)) >= 254.5f / 255.0f;
    }
  }
  return static_cast<double>(clipped) / (image.width * image.height);
}

} // namespace

TEST(WindowLight, APortraitBesideAClippedWindowKeepsItsExposureAndItsBrightenedCopyComesDown) {
  TestImage portrait;
  ASSERT_TRUE(readJpeg(VTL_TEST_DATA_DIR "/astronaut-384.jpg", &portrait));
  vtlengine::CorrectionEngine engine;
  const TestImage good = roomWithWindow(portrait, 0.0);
  const TestImage pushed = roomWithWindow(portrait, 0.75);
  // As much clipped white as a brightened photo has: the clipping alone cannot tell them apart.
  ASSERT_GT(clippedShare(good), 0.08);
  const vtlengine::ProfileStats stats = profileStatsOf(engine, good);
  ASSERT_TRUE(stats.faceKeyValid) << "the portrait's face is found";
  const Corrected kept = correct(engine, good, automaticWithTint());
  ASSERT_EQ(kept.result, 0);
  EXPECT_NEAR(logKey(kept.image), logKey(good), 0.1) << "strength " << kept.block.iStrength;
  EXPECT_LT(meanDeltaE(kept.image, good), 1.0);
  const Corrected back = correct(engine, pushed, automaticWithTint());
  ASSERT_EQ(back.result, 0);
  EXPECT_LT(logKey(back.image), logKey(pushed) - 0.4) << "strength " << back.block.iStrength;
  EXPECT_LT(meanDeltaE(back.image, good), 0.5 * meanDeltaE(pushed, good));
}

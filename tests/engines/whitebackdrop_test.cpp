// Things shot against a white backdrop keep their white: a wide area clipped in every channel beside
// subjects of a normal key is the backdrop, not a push past white.

#include <cmath>

#include <gtest/gtest.h>

#include "engines/correction/correctionengine.h"
#include "tests/engines/enginetestsupport.h"

using namespace enginetest;

namespace {

// Shaded sweets of six colours on a white backdrop that covers about seven tenths of the picture.
TestImage sweetsOnWhite() {
  const double colours[6][3] = {{0.75, 0.05, 0.04}, {0.05, 0.45, 0.08}, {0.06, 0.12, 0.7},
                                {0.8, 0.35, 0.02}, {0.35, 0.08, 0.02}, {0.7, 0.6, 0.03}};
  return makeImage(240, 200, 0, [&](int x, int y) {
    for (int i = 0; i < 12; ++i) {
      const double cx = 30.0 + 60.0 * (i % 4) + 6.0 * (i / 4), cy = 40.0 + 60.0 * (i / 4);
      const double dx = x - cx, dy = y - cy;
      const double r = std::sqrt(dx * dx + dy * dy);
      if (r < 19.0) {
        // Lit from the upper left, darker towards the far side.
        const double shade = 0.45 + 0.55 * std::fmax(0.0, 1.0 - (dx + dy + 19.0) / 50.0);
        const double *c = colours[i % 6];
        float out[3];
        for (int k = 0; k < 3; ++k) {
          out[k] = static_cast<float>(toSrgb(std::fmin(1.0, shade * c[k])));
        }
        return Rgb{out[0], out[1], out[2]};
      }
    }
    return Rgb{1.0f, 1.0f, 1.0f};
  });
}

double meanBackdrop(const TestImage &image, const TestImage &reference) {
  double sum = 0.0;
  int n = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const Rgb r = reference.pixel(x, y);
      if (r.r >= 1.0f && r.g >= 1.0f && r.b >= 1.0f) {
        const Rgb c = image.pixel(x, y);
        sum += (c.r + c.g + c.b) / 3.0;
        ++n;
      }
    }
  }
  return n > 0 ? sum / n : 0.0;
}

} // namespace

TEST(WhiteBackdrop, SweetsOnWhiteKeepTheirWhiteAndTheirExposure) {
  vtlengine::CorrectionEngine engine;
  const TestImage good = sweetsOnWhite();
  const Corrected kept = correct(engine, good, automaticWithTint());
  ASSERT_EQ(kept.result, 0);
  EXPECT_GT(meanBackdrop(kept.image, good), 250.0 / 255.0);
  EXPECT_LT(meanDeltaE(kept.image, good), 1.0) << "strength " << kept.block.iStrength;
}

// Things shot against a white backdrop keep their white: a wide area clipped in every channel beside
// subjects of a normal key is the backdrop, not a push past white.

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "engines/correction/correctionengine.h"
#include "tests/engines/enginetestsupport.h"

using namespace enginetest;

namespace {

// Shaded sweets of six colours on a white backdrop that covers about seven tenths of the picture.
TestImage sweetsOnWhite() {
  const double colours[6][3] = {{0.75, 0.05, 0.04}, {0.05, 0.45, 0.08}, {0.06, 0.12, 0.7},
                                {0.8, 0.35, 0.02},  {0.35, 0.08, 0.02}, {0.7, 0.6, 0.03}};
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

// A film-like print of a picture: blacks a little lifted, whites a little short of white, and grain that
// clumps over neighbouring pixels, strongest in the mid-tones.
TestImage filmPrint(const TestImage &in) {
  const int w = in.width, h = in.height;
  std::mt19937 random(7);
  std::normal_distribution<float> gauss(0.0f, 1.0f);
  std::vector<float> field(static_cast<std::size_t>(w) * h);
  for (float &f : field) {
    f = gauss(random);
  }
  auto clumped = [&](int x, int y) {
    float s = 0.0f;
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const int sx = std::clamp(x + dx, 0, w - 1), sy = std::clamp(y + dy, 0, h - 1);
        s += (dx == 0 ? 2.0f : 1.0f) * (dy == 0 ? 2.0f : 1.0f) * field[static_cast<std::size_t>(sy) * w + sx];
      }
    }
    return s / 6.0f;
  };
  return makeImage(w, h, in.format, [&](int x, int y) {
    const Rgb p = in.pixel(x, y);
    const double c[3] = {0.02 + 0.96 * p.r, 0.02 + 0.96 * p.g, 0.02 + 0.96 * p.b};
    const double luma = 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
    const double grain = 0.02 * (0.35 + 2.6 * luma * (1.0 - luma)) * clumped(x, y);
    return Rgb{static_cast<float>(c[0] + grain), static_cast<float>(c[1] + grain),
               static_cast<float>(c[2] + grain)};
  });
}

// The picture under a light of the given gains per channel (linear), clipped at white.
TestImage underLight(const TestImage &in, const double gains[3]) {
  return makeImage(in.width, in.height, in.format, [&](int x, int y) {
    const Rgb p = in.pixel(x, y);
    const double c[3] = {p.r, p.g, p.b};
    float out[3];
    for (int k = 0; k < 3; ++k) {
      out[k] = static_cast<float>(toSrgb(std::fmin(1.0, toLinear(c[k]) * gains[k])));
    }
    return Rgb{out[0], out[1], out[2]};
  });
}

// The mean over the reference's white of what a pixel gives.
template <typename Of> double overBackdrop(const TestImage &image, const TestImage &reference, Of of) {
  double sum = 0.0;
  int n = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const Rgb r = reference.pixel(x, y);
      if (r.r >= 1.0f && r.g >= 1.0f && r.b >= 1.0f) {
        sum += of(image.pixel(x, y));
        ++n;
      }
    }
  }
  return n > 0 ? sum / n : 0.0;
}

// The strongest channel's mean over the reference's white.
double meanBackdropTop(const TestImage &image, const TestImage &reference) {
  return overBackdrop(image, reference, [](const Rgb &c) { return std::fmax(c.r, std::fmax(c.g, c.b)); });
}

double meanBackdrop(const TestImage &image, const TestImage &reference) {
  return overBackdrop(image, reference, [](const Rgb &c) { return (c.r + c.g + c.b) / 3.0; });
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

// A print's shoulder keeps the backdrop short of white and its grain breaks it up: the backdrop is
// still the photo's own white, not a push past white.
TEST(WhiteBackdrop, AFilmPrintOfSweetsOnWhiteKeepsItsOwnWhite) {
  vtlengine::CorrectionEngine engine;
  const TestImage clean = sweetsOnWhite();
  const TestImage print = filmPrint(clean);
  const Corrected kept = correct(engine, print, automaticWithTint());
  ASSERT_EQ(kept.result, 0);
  EXPECT_GT(meanBackdrop(kept.image, clean), meanBackdrop(print, clean) - 0.01);
  EXPECT_LT(meanDeltaE(kept.image, print), 1.0) << "strength " << kept.block.iStrength;
}

// A cast takes the backdrop's weaker channels below white but leaves it even in each: still a backdrop,
// and the exposure stays. Whatever the cast removal makes of it, the backdrop's strongest channel keeps
// near white.
TEST(WhiteBackdrop, SweetsOnWhiteUnderACastKeepTheirExposure) {
  vtlengine::CorrectionEngine engine;
  const TestImage clean = sweetsOnWhite();
  const double lights[][3] = {{1.3, 1.0, 0.7}, {0.75, 0.95, 1.35}};
  for (const auto &light : lights) {
    const TestImage cast = underLight(clean, light);
    const Corrected kept = correct(engine, cast, automaticWithTint());
    ASSERT_EQ(kept.result, 0);
    EXPECT_GT(meanBackdropTop(kept.image, clean), 0.95)
        << light[0] << " " << light[2] << ": strength " << kept.block.iStrength;
  }
}

// Darkened by a stop and a half, the backdrop is the brightest thing in the picture, far below white:
// a white backdrop moved down with the rest, however bright a key it gives. It comes back near white.
TEST(WhiteBackdrop, DarkenedSweetsOnWhiteComeBack) {
  vtlengine::CorrectionEngine engine;
  const TestImage clean = sweetsOnWhite();
  const double gain[3] = {std::exp2(-1.5), std::exp2(-1.5), std::exp2(-1.5)};
  const TestImage darkened = underLight(clean, gain);
  const Corrected back = correct(engine, darkened, automaticWithTint());
  ASSERT_EQ(back.result, 0);
  EXPECT_GT(meanBackdrop(back.image, clean), 0.9) << "strength " << back.block.iStrength;
  EXPECT_LT(meanDeltaE(back.image, clean), 0.4 * meanDeltaE(darkened, clean));
}

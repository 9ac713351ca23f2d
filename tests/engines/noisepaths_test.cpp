// The noise filter's instruction paths, called directly: every path gives the scalar loops' bytes.

#include <cstring>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "engines/noise/noisefilter.h"
#include "engines/noise/noiseprofile.h"
#include "tests/engines/enginetestsupport.h"

using namespace enginetest;

namespace {

// A scene with edges and gradients under Gaussian noise, alpha patterned.
TestImage noisyScene(int width, int height, int format, unsigned seed) {
  std::mt19937 random(seed);
  std::normal_distribution<float> gauss(0.0f, 8.0f / 255.0f);
  return makeImage(width, height, format, [&](int x, int y) {
    const float base = (x / 5 + y / 7) % 2 == 0 ? 0.3f : 0.6f;
    return Rgb{base + 0.2f * static_cast<float>(x) / width + gauss(random), base + gauss(random),
               0.8f - 0.4f * static_cast<float>(y) / height + gauss(random)};
  });
}

// Levels for the dark half of the bands and for the bright half.
vtlnoise::NoiseProfile levels(float luma, float chroma, float brightLuma) {
  vtlnoise::NoiseProfile profile;
  vtlnoise::emptyProfile(profile, 0, 0, 0);
  for (int b = 0; b < vtlnoise::kBands; ++b) {
    profile.sigma[0][b] = b < vtlnoise::kBands / 2 ? luma : brightLuma;
    profile.sigma[1][b] = chroma;
    profile.sigma[2][b] = chroma;
  }
  return profile;
}

vtlnoise::NoiseProfile levels(float luma, float chroma) { return levels(luma, chroma, luma); }

std::vector<std::uint8_t> filtered(const TestImage &picture, const vtlnoise::NoiseProfile &profile,
                                   vtlnoise::NoisePath path) {
  TestImage copy = picture;
  vtlengine::ImageView view;
  EXPECT_TRUE(
      vtlengine::makeImageView(copy.bytes.data(), copy.width, copy.height, copy.stride, copy.format, &view));
  vtlnoise::FilterSettings settings;
  settings.strength = 80;
  settings.path = path;
  vtlnoise::filterNoise(view, profile, settings);
  return copy.bytes;
}

TEST(NoisePaths, EveryPathGivesTheScalarBytesAtEverySizeAndFormat) {
  struct Case {
    int width, height, format;
  };
  // Widths that end mid-vector, a row of one pixel, and a width across two column chunks; 8 and 16 bits,
  // with and without alpha.
  const Case cases[] = {{1, 1, 0},   {7, 3, 1},   {37, 41, 2}, {1030, 36, 0},
                        {45, 70, 3}, {19, 33, 4}, {64, 9, 7}};
  // Noise everywhere, and luma noise in the dark bands only (blocks of bright pixels skip the search).
  const vtlnoise::NoiseProfile profiles[] = {levels(6.0f / 255.0f, 9.0f / 255.0f),
                                             levels(6.0f / 255.0f, 9.0f / 255.0f, 0.2f / 255.0f)};
  for (const vtlnoise::NoiseProfile &profile : profiles) {
    for (const Case &c : cases) {
      const TestImage picture =
          noisyScene(c.width, c.height, c.format, static_cast<unsigned>(c.width * 7 + c.format));
      const std::vector<std::uint8_t> scalar = filtered(picture, profile, vtlnoise::NoisePath::Scalar);
      if (c.width * c.height > 16) {
        EXPECT_NE(scalar, picture.bytes) << c.width << " x " << c.height << " format " << c.format;
      }
      for (vtlnoise::NoisePath path : {vtlnoise::NoisePath::Sse2, vtlnoise::NoisePath::Avx2}) {
        EXPECT_EQ(filtered(picture, profile, path), scalar)
            << c.width << " x " << c.height << " format " << c.format << " path " << static_cast<int>(path);
      }
    }
  }
}

TEST(NoisePaths, AProfileWithoutNoiseWorthASearchLeavesThePictureAsItIs) {
  const TestImage picture = noisyScene(50, 40, 0, 3);
  EXPECT_EQ(filtered(picture, levels(0.1f / 255.0f, 0.1f / 255.0f), vtlnoise::bestNoisePath()),
            picture.bytes);
  // Luma noise alone is still filtered.
  EXPECT_NE(filtered(picture, levels(6.0f / 255.0f, 0.0f), vtlnoise::bestNoisePath()), picture.bytes);
}

TEST(NoisePaths, LumaNoiseBelowHalfAnEightBitStepIsNotSearched) {
  // A dark noisy half beside a bright noisy half; the profile gives the bright bands a level below half
  // an 8-bit step and no colour noise, so only the dark half is smoothed.
  std::mt19937 random(5);
  std::normal_distribution<float> gauss(0.0f, 6.0f / 255.0f);
  const int width = 96, height = 40;
  for (int format : {0, 4}) {
    const TestImage picture = makeImage(width, height, format, [&](int x, int) {
      const float base = x < width / 2 ? 0.2f : 0.8f;
      const float grey = base + gauss(random);
      return Rgb{grey, grey, grey};
    });
    const std::vector<std::uint8_t> out =
        filtered(picture, levels(6.0f / 255.0f, 0.0f, 0.4f / 255.0f), vtlnoise::bestNoisePath());
    TestImage result = picture;
    result.bytes = out;
    int darkChanged = 0;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const Rgb before = picture.pixel(x, y), after = result.pixel(x, y);
        const bool same = before.r == after.r && before.g == after.g && before.b == after.b;
        // Beyond the search's reach from the dark half, and a block further.
        if (x >= width / 2 + 16 + 8) {
          EXPECT_TRUE(same) << x << ", " << y << " format " << format;
        } else if (x < width / 2 - 8 && !same) {
          ++darkChanged;
        }
      }
    }
    EXPECT_GT(darkChanged, (width / 2 - 8) * height / 2) << "format " << format;
  }
}

} // namespace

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

vtlnoise::NoiseProfile levels(float luma, float chroma) {
  vtlnoise::NoiseProfile profile;
  vtlnoise::emptyProfile(profile, 0, 0, 0);
  for (int b = 0; b < vtlnoise::kBands; ++b) {
    profile.sigma[0][b] = luma;
    profile.sigma[1][b] = chroma;
    profile.sigma[2][b] = chroma;
  }
  return profile;
}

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
  const vtlnoise::NoiseProfile profile = levels(6.0f / 255.0f, 9.0f / 255.0f);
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

TEST(NoisePaths, AProfileWithoutNoiseWorthASearchLeavesThePictureAsItIs) {
  const TestImage picture = noisyScene(50, 40, 0, 3);
  EXPECT_EQ(filtered(picture, levels(0.1f / 255.0f, 0.1f / 255.0f), vtlnoise::bestNoisePath()),
            picture.bytes);
  // Luma noise alone is still filtered.
  EXPECT_NE(filtered(picture, levels(6.0f / 255.0f, 0.0f), vtlnoise::bestNoisePath()), picture.bytes);
}

} // namespace

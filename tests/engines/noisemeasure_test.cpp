// The noise measurement's blocks: which are measured and which are left out as clipped.

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "engines/noise/noiseprofile.h"
#include "tests/engines/enginetestsupport.h"

using namespace enginetest;

namespace {

// One measured block (16 x 16 pixels and a border of 2): a noisy mid grey with `count` of the block's
// pixels given `value` in one channel (red, green or blue by `channel`).
TestImage oneBlock(int format, int count, float value, int channel) {
  std::mt19937 random(7);
  std::normal_distribution<float> gauss(0.0f, 4.0f / 255.0f);
  return makeImage(20, 20, format, [&](int x, int y) {
    Rgb c{0.5f + gauss(random), 0.45f + gauss(random), 0.55f + gauss(random)};
    const bool inside = x >= 2 && x < 18 && y >= 2 && y < 18;
    if (inside && (y - 2) * 16 + (x - 2) < count) {
      (channel == 0 ? c.r : channel == 1 ? c.g : c.b) = value;
    }
    return c;
  });
}

int measuredBlocks(TestImage &picture) {
  vtlengine::ImageView view;
  EXPECT_TRUE(vtlengine::makeImageView(picture.bytes.data(), picture.width, picture.height, picture.stride,
                                       picture.format, &view));
  vtlnoise::NoiseProfile profile;
  vtlnoise::measureNoise(view, 0, profile);
  return profile.blocks;
}

TEST(NoiseMeasure, ABlockIsLeftOutOnceOverATenthOfItsPixelsAreClippedInAnyChannelAndFormat) {
  // Sample values at both sides of the clipping limits (half a step of 8 bits from black and white), as
  // 8-bit bytes and as 16-bit samples.
  struct Case {
    int value8, value16;
    bool clipped;
  };
  const Case cases[] = {{0, 0, true},       {0, 128, true},     {1, 129, false},
                        {255, 65535, true}, {255, 65407, true}, {254, 65406, false}};
  for (int format = 0; format < 8; ++format) {
    for (const Case &c : cases) {
      const float value = is16(format) ? c.value16 / 65535.0f : c.value8 / 255.0f;
      for (int channel = 0; channel < 3; ++channel) {
        // 25 of 256 pixels clipped still measure; 26 do not.
        TestImage few = oneBlock(format, 25, value, channel);
        EXPECT_EQ(measuredBlocks(few), 1)
            << "format " << format << " value " << value << " channel " << channel;
        TestImage more = oneBlock(format, 26, value, channel);
        EXPECT_EQ(measuredBlocks(more), c.clipped ? 0 : 1)
            << "format " << format << " value " << value << " channel " << channel;
      }
    }
  }
}

TEST(NoiseMeasure, EachBlocksLevelsAreItsOwnWhateverBlocksAreMeasuredBesideIt) {
  // A row of seven blocks of different grain, the third with most of its own pixels white, against each
  // block's read area alone: the row's pooled level is the lower quarter point of the six measured blocks'
  // levels, each as its area alone gives it.
  std::mt19937 random(11);
  std::normal_distribution<float> gauss(0.0f, 1.0f);
  const int width = 7 * 16 + 4;
  // The grains' order shifted by `shift` blocks, so that each place in the row holds the quarter point once.
  const auto makeRow = [&](int shift) {
    std::vector<Rgb> pixels;
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < width; ++x) {
        const float sigma = (2.0f + 1.5f * static_cast<float>(((x / 16 + shift) * 5) % 7)) / 255.0f;
        const bool white =
            x >= 36 && x < 48 && y >= 2 && y < 18; // the third block's pixels no neighbour reads
        pixels.push_back(white ? Rgb{1.0f, 1.0f, 1.0f}
                               : Rgb{0.45f + sigma * gauss(random), 0.5f + sigma * gauss(random),
                                     0.4f + sigma * gauss(random)});
      }
    }
    return pixels;
  };
  const auto measure = [](TestImage &picture) {
    vtlengine::ImageView view;
    EXPECT_TRUE(vtlengine::makeImageView(picture.bytes.data(), picture.width, picture.height, picture.stride,
                                         picture.format, &view));
    vtlnoise::NoiseProfile profile;
    vtlnoise::measureNoise(view, 0, profile);
    return profile;
  };
  for (int format : {0, 1, 4, 7}) {
    for (int shift = 0; shift < 7; ++shift) {
      const std::vector<Rgb> pixels = makeRow(shift);
      TestImage row = makeImage(width, 20, format, [&](int x, int y) { return pixels[y * width + x]; });
      const vtlnoise::NoiseProfile pooled = measure(row);
      EXPECT_EQ(pooled.blocks, 6) << "format " << format;
      std::vector<float> levels[vtlnoise::kChannels];
      for (int block = 0; block < 7; ++block) {
        TestImage alone =
            makeImage(20, 20, format, [&](int x, int y) { return pixels[y * width + 16 * block + x]; });
        const vtlnoise::NoiseProfile own = measure(alone);
        ASSERT_EQ(own.blocks, block == 2 ? 0 : 1) << "format " << format << " block " << block;
        for (int c = 0; c < vtlnoise::kChannels && block != 2; ++c) {
          levels[c].push_back(own.overall[c]);
        }
      }
      for (int c = 0; c < vtlnoise::kChannels; ++c) {
        std::sort(levels[c].begin(), levels[c].end());
        EXPECT_LT(levels[c].front(), levels[c].back()) << "format " << format;
        EXPECT_EQ(pooled.overall[c], levels[c][1])
            << "format " << format << " shift " << shift << " channel " << c;
      }
    }
  }
}

} // namespace

namespace {

// A finely textured scene without noise, like fur or gravel: smoothly interpolated random values on a
// lattice of `cell` pixels in luma and in colour, over a slow shading. `gain` scales the red, green and blue
// channels (a cast) and `sigma` adds white noise (0..255 units) to every channel.
TestImage texturedScene(float cell, Rgb gain, float sigma, int format = 0) {
  constexpr int kSize = 256;
  const int lattice = static_cast<int>(kSize / cell) + 3;
  std::mt19937 random(23);
  std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
  std::vector<float> tone(static_cast<std::size_t>(lattice * lattice)), hue(tone.size());
  for (std::size_t i = 0; i < tone.size(); ++i) {
    tone[i] = uniform(random);
    hue[i] = uniform(random);
  }
  const auto smooth = [&](const std::vector<float> &field, int x, int y) {
    const float fx = x / cell, fy = y / cell;
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    float tx = fx - ix, ty = fy - iy;
    tx = tx * tx * (3.0f - 2.0f * tx);
    ty = ty * ty * (3.0f - 2.0f * ty);
    const auto at = [&](int i, int j) { return field[static_cast<std::size_t>(j * lattice + i)]; };
    return (1 - ty) * ((1 - tx) * at(ix, iy) + tx * at(ix + 1, iy)) +
           ty * ((1 - tx) * at(ix, iy + 1) + tx * at(ix + 1, iy + 1));
  };
  std::normal_distribution<float> gauss(0.0f, sigma / 255.0f);
  return makeImage(kSize, kSize, format, [&](int x, int y) {
    const float shade = 0.45f + 0.1f * std::sin(x * 0.02f) * std::cos(y * 0.03f);
    const float t = 0.25f * smooth(tone, x, y), h = 0.08f * smooth(hue, x, y);
    const auto channel = [&](float v, float g) { return std::clamp(v * g + gauss(random), 0.02f, 0.98f); };
    return Rgb{channel(shade + t + h, gain.r), channel(shade + t, gain.g), channel(shade + t - h, gain.b)};
  });
}

vtlnoise::NoiseProfile measured(TestImage &picture, int mode) {
  vtlengine::ImageView view;
  EXPECT_TRUE(vtlengine::makeImageView(picture.bytes.data(), picture.width, picture.height, picture.stride,
                                       picture.format, &view));
  vtlnoise::NoiseProfile profile;
  vtlnoise::measureNoise(view, mode, profile);
  return profile;
}

} // namespace

TEST(NoiseMeasure, AFinelyTexturedCleanSceneIsNotNoiseEvenUnderACastButTheSameSceneWithNoiseIs) {
  const Rgb neutral{1.0f, 1.0f, 1.0f};
  const Rgb casts[] = {{1.25f, 1.0f, 0.75f}, {0.75f, 1.0f, 1.3f}, {0.85f, 1.15f, 0.85f}};
  for (float cell : {2.0f, 3.0f, 5.0f}) {
    for (int mode : {vtlnoise::kModeStandard, vtlnoise::kModeSensitive}) {
      TestImage clean = texturedScene(cell, neutral, 0.0f);
      const vtlnoise::NoiseProfile plain = measured(clean, mode);
      EXPECT_EQ(plain.worthRemoving, 0) << "cell " << cell << " mode " << mode << " luma "
                                        << plain.overall[0] * 255 << " chroma " << plain.overall[1] * 255;
      for (const Rgb &gain : casts) {
        TestImage cast = texturedScene(cell, gain, 0.0f);
        const vtlnoise::NoiseProfile profile = measured(cast, mode);
        EXPECT_EQ(profile.worthRemoving, 0) << "cell " << cell << " mode " << mode << " gain " << gain.r
                                            << " " << gain.b << " luma " << profile.overall[0] * 255;
      }
    }
    // The same scene with white noise of 8 in every channel is found in either mode.
    TestImage noisy = texturedScene(cell, neutral, 8.0f);
    EXPECT_EQ(measured(noisy, vtlnoise::kModeStandard).worthRemoving, 1) << "cell " << cell;
  }
}

// The noise measurement's blocks: which are measured and which are left out as clipped.

#include <algorithm>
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

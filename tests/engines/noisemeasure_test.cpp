// The noise measurement's blocks: which are measured and which are left out as clipped.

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
  const Case cases[] = {{0, 0, true},     {0, 128, true},      {1, 129, false},
                        {255, 65535, true}, {255, 65407, true}, {254, 65406, false}};
  for (int format = 0; format < 8; ++format) {
    for (const Case &c : cases) {
      const float value = is16(format) ? c.value16 / 65535.0f : c.value8 / 255.0f;
      for (int channel = 0; channel < 3; ++channel) {
        // 25 of 256 pixels clipped still measure; 26 do not.
        TestImage few = oneBlock(format, 25, value, channel);
        EXPECT_EQ(measuredBlocks(few), 1) << "format " << format << " value " << value << " channel " << channel;
        TestImage more = oneBlock(format, 26, value, channel);
        EXPECT_EQ(measuredBlocks(more), c.clipped ? 0 : 1)
            << "format " << format << " value " << value << " channel " << channel;
      }
    }
  }
}

} // namespace

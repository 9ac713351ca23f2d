/*
 * Checks the text that identifies an image by its size and a 64-bit hash, and the rule for when
 * two such texts mean the same image. gridImage paints known greys on an 8 x 8 grid of sample
 * points and noise elsewhere. The hash has one bit per sample, row by row from the top bit down,
 * set when the sample is brighter than the one before it. The match test needs no image and
 * compares texts built by a local helper.
 */
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "platform/base/imagebuffer.h"
#include "platform/base/imagedescriptor.h"
#include "platform/io/imagefingerprint.h"

namespace {

// Grey value of the sample in column i, row j of the 8 x 8 grid.
using SampleRule = std::function<unsigned(int i, int j)>;

// An image whose sampled pixels carry the rule's grey values (all three channels) and whose other
// pixels are noise, so that sampling anywhere else changes the hash.
ImageBuffer gridImage(int width, int height, int bits, int channels, const SampleRule &rule) {
  ImageBuffer image;
  EXPECT_TRUE(image.allocateImage(width, height, bits, channels));
  std::mt19937 random(7);
  // Steps are whole numbers, so 20 x 30 is sampled every 2 columns and 3 rows. A side below 9
  // gives step 0, which has to be ruled out before the modulo below.
  const int columnStep = width / 9;
  const int rowStep = height / 9;
  const int bytesPerSample = bits / 8;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool sampled = columnStep > 0 && rowStep > 0 && x % columnStep == 0 && y % rowStep == 0 &&
                           x < 8 * columnStep && y < 8 * rowStep;
      for (int c = 0; c < channels; ++c) {
        std::uint8_t *sample = image.row(y) + (x * channels + c) * bytesPerSample;
        // Drawn for sampled pixels too, so the noise is the same whatever the rule. A fourth
        // channel keeps its noise, so a hash that read alpha would change.
        unsigned value = random() % 256;
        if (sampled && c < 3) {
          value = rule(x / columnStep, y / rowStep);
        }
        if (bits == 16) {
          const std::uint16_t wide = static_cast<std::uint16_t>(value * 256);
          std::memcpy(sample, &wide, 2);
        } else {
          *sample = static_cast<std::uint8_t>(value);
        }
      }
    }
  }
  return image;
}

std::string fingerprintOf(ImageBuffer &image) {
  return imageFingerprint(describeImage(image));
}

std::string text(unsigned width, unsigned height, unsigned long long hash) {
  char buffer[40];
  // The hash is padded to 16 places with spaces, not zeros, so 0x3 gives 15 spaces and a 3. The
  // text is 32 characters plus the terminator.
  std::snprintf(buffer, sizeof buffer, "%08x%08x%16llx", width, height, hash);
  return buffer;
}

struct HashCase {
  const char *name;
  int width, height, bits, channels;
  SampleRule rule;
  const char *expected;
};

TEST(SessionFingerprint, HashesTheGridInSampleOrder) {
  const SampleRule rising = [](int i, int j) { return static_cast<unsigned>(1 + i + 8 * j); };
  const SampleRule falling = [](int i, int j) { return static_cast<unsigned>(200 - i - 8 * j); };
  const SampleRule lastOnly = [](int i, int j) { return i == 7 && j == 7 ? 1u : 0u; };
  const SampleRule black = [](int, int) { return 0u; };
  // Each row starts below where the previous row ended.
  const SampleRule rowStarts = [](int i, int) { return i == 0 ? 5u : 100u + i; };
  // The first sample is compared with zero, so 1 sets its bit and black does not. rowStarts gives
  // ff, then 7f for later rows, as 5 is below the 107 that ended the row before. A side below 9
  // leaves the hash at zero but keeps the size.
  const HashCase cases[] = {
      {"rising 9x9", 9, 9, 8, 3, rising, "0000000900000009ffffffffffffffff"},
      {"rising with steps 2 and 3", 20, 30, 8, 3, rising, "000000140000001effffffffffffffff"},
      {"rising with alpha", 37, 45, 8, 4, rising, "000000250000002dffffffffffffffff"},
      {"rising 16-bit", 27, 18, 16, 3, rising, "0000001b00000012ffffffffffffffff"},
      {"falling sets the first bit only", 9, 9, 8, 3, falling, "00000009000000098000000000000000"},
      {"previous sample runs across rows", 18, 18, 8, 3, rowStarts, "0000001200000012ff7f7f7f7f7f7f7f"},
      {"last sample only, space padded", 9, 9, 8, 3, lastOnly, "0000000900000009               1"},
      {"black", 90, 9, 16, 4, black, "0000005a00000009               0"},
      {"narrower than 9", 8, 100, 8, 3, rising, "0000000800000064               0"},
      {"lower than 9", 300, 8, 16, 3, rising, "0000012c00000008               0"},
  };
  for (const HashCase &c : cases) {
    ImageBuffer image = gridImage(c.width, c.height, c.bits, c.channels, c.rule);
    EXPECT_EQ(fingerprintOf(image), c.expected) << c.name;
  }
}

TEST(SessionFingerprint, ReadsTheThreeChannelsOfEachPixel) {
  // Only the third channel carries the rise; the grey value is the mean of all three.
  ImageBuffer image;
  ASSERT_TRUE(image.allocateImage(9, 9, 8, 3));
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      // The factor 3 makes the mean 1 + x + 8 * y, the rising pattern above, and the largest
      // value, 192, fits a byte. The other two channels are not written here and have to start at
      // zero.
      image.row(y)[x * 3 + 2] = static_cast<std::uint8_t>(3 * (1 + x + 8 * y));
    }
  }
  EXPECT_EQ(fingerprintOf(image), "0000000900000009ffffffffffffffff");
}

TEST(SessionFingerprint, MatchRule) {
  // Has only 15 significant digits, so base itself contains one padding space, which the
  // comparison has to accept.
  const unsigned long long hash = 0x0123456789abcdefULL;
  const std::string base = text(640, 480, hash);
  struct MatchCase {
    const char *name;
    std::string other;
    bool same;
  } cases[] = {
      {"identical", base, true},
      {"one bit", text(640, 480, hash ^ 0x1), true},
      {"two bits", text(640, 480, hash ^ 0x8000000000000001ULL), true},
      {"three bits", text(640, 480, hash ^ 0x8000000000010001ULL), false},
      {"width differs", text(641, 480, hash), false},
      {"height differs", text(640, 240, hash), false},
      {"space padded hash", text(640, 480, 0x3), false},
      {"short text", base.substr(0, 31), false},
      {"long text", base + "0", false},
      {"not hexadecimal", "zz" + base.substr(2), false},
  };
  for (const MatchCase &c : cases) {
    EXPECT_EQ(sameImageFingerprint(base, c.other), c.same) << c.name;
    EXPECT_EQ(sameImageFingerprint(c.other, base), c.same) << c.name;
  }
  const std::string padded = text(9, 9, 0x1);
  EXPECT_TRUE(sameImageFingerprint(padded, text(9, 9, 0x2)));
  EXPECT_TRUE(sameImageFingerprint(kEmptyFingerprint, kEmptyFingerprint));
}

} // namespace

// The corrector's own row conversions must give readRgb's and writeRgb's values in every format.

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "engines/common/pixelaccess.h"
#include "engines/correction/imagecorrectorrows.h"

namespace {

// The view is made over the storage of bytes, so the two must live together. Moving a Picture
// keeps that storage; a copy's view would still refer to the original's bytes.
struct Picture {
  std::vector<std::uint8_t> bytes;
  vtlengine::ImageView view;
};

// A one-row picture whose samples run through every byte value, with padding after the row.
Picture makeRow(int width, int format) {
  Picture p;
  vtlengine::PixelFormat f;
  vtlengine::pixelFormatFromCode(format, &f);
  // The five spare bytes belong to no pixel, so a write that runs past the row's end changes them
  // and is caught when whole buffers are compared.
  const int stride = width * f.bytesPerPixel + 5;
  p.bytes.resize(static_cast<std::size_t>(stride));
  // 37 shares no factor with 256, so values start 11, 48, 85 and none repeats within 256 bytes.
  for (std::size_t i = 0; i < p.bytes.size(); ++i)
    p.bytes[i] = static_cast<std::uint8_t>((i * 37 + 11) % 256);
  vtlengine::makeImageView(p.bytes.data(), width, 1, stride, format, &p.view);
  return p;
}

} // namespace

TEST(CorrectedRows, ReadAndWriteGiveThePixelAccessValues) {
  // Values around each rounding edge, outside 0..1 and not numbers at all.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<float> edges = {-0.5f, 0.0f, 0.5f / 255.0f, 0.5f / 255.0f + 1e-6f, 0.25f, 0.5f,
                                    127.5f / 255.0f, 254.5f / 255.0f, 1.0f, 1.5f, nan};
  for (int format : {0, 1, 2, 5, 3, 7}) {
    for (int width : {1, 5, 16, 37}) {
      // makeRow is deterministic, so both pictures start with identical bytes.
      Picture ours = makeRow(width, format);
      Picture theirs = makeRow(width, format);
      std::vector<float> expected(3 * static_cast<std::size_t>(width)), got(expected.size());
      std::vector<std::uint8_t> room(expected.size());
      vtlengine::readRgb(theirs.view, 0, 0, width, expected.data());
      vtlengine::readCorrectedRow(ours.view, 0, got.data(), room.data());
      EXPECT_EQ(got, expected) << "format " << format << ", width " << width;

      std::vector<float> values(expected.size());
      // Every third sample, the red one, takes an edge value and the others take steps of 1/96.
      // With eleven edges, a row needs eleven pixels to reach the NaN at the end, which widths 16
      // and 37 do.
      for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = i % 3 == 0 ? edges[(i / 3) % edges.size()] : static_cast<float>(i % 97) / 96.0f;
      vtlengine::writeRgb(theirs.view, 0, 0, width, values.data());

      // The row written from its red, green and blue apart: alpha and padding stay, colours match.
      Picture apart = makeRow(width, format);
      std::vector<float> red, green, blue, room3(values.size());
      for (std::size_t x = 0; x < values.size() / 3; ++x) {
        red.push_back(values[3 * x]);
        green.push_back(values[3 * x + 1]);
        blue.push_back(values[3 * x + 2]);
      }
      vtlengine::writeCorrectedRowApart(apart.view, 0, red.data(), green.data(), blue.data(), room3.data(),
                                        room.data());
      // Comparing all bytes also covers alpha and padding, which both writers must leave as
      // makeRow set them.
      EXPECT_EQ(apart.bytes, theirs.bytes) << "format " << format << ", width " << width << ", colours apart";
    }
  }
}

TEST(CorrectedRows, LevelsAreLookedUpPerSampleInThePixelsOrder) {
  std::vector<float> levels(256);
  // Each level is distinct and exact in a float, so byte 10 must give precisely 20.25. A wrong
  // index or a swapped channel cannot pass by rounding.
  for (int k = 0; k < 256; ++k)
    levels[static_cast<std::size_t>(k)] = static_cast<float>(k) * 2.0f + 0.25f;
  for (int format : {0, 1, 2, 5}) {
    Picture row = makeRow(19, format);
    std::vector<float> plain(3 * 19);
    vtlengine::readRgb(row.view, 0, 0, 19, plain.data());
    // Recovers the stored byte from readRgb's 0..1 value, so the expected order of channels is
    // readRgb's in every format.
    const auto level = [&](std::size_t i) { return levels[static_cast<std::size_t>(std::lround(plain[i] * 255.0f))]; };
    std::vector<float> red(19), green(19), blue(19);
    vtlengine::readRowThroughLevelsApart(row.view, 0, levels.data(), red.data(), green.data(), blue.data());
    for (std::size_t x = 0; x < 19; ++x) {
      EXPECT_EQ(red[x], level(3 * x)) << "format " << format << ", column " << x;
      EXPECT_EQ(green[x], level(3 * x + 1)) << "format " << format << ", column " << x;
      EXPECT_EQ(blue[x], level(3 * x + 2)) << "format " << format << ", column " << x;
    }
  }
}

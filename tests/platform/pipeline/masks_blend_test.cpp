// Banded blends of one picture into another, by a percentage or through a mask.
#include <gtest/gtest.h>

#include <vector>

#include "platform/pipeline/imageblend.h"

namespace {

// A test picture that owns its bytes. Copying it copies the pixels, so a blend into the copy
// leaves the original as it was.
struct Picture {
  // Rows are padded to a multiple of four bytes: five pixels of three bytes take 15 and get a
  // stride of 16.
  Picture(int w, int h, int bytesPerPixel) : width(w), height(h), stride((w * bytesPerPixel + 3) / 4 * 4) {
    pixels.assign(static_cast<std::size_t>(stride) * static_cast<std::size_t>(h), 0);
    pixelStep = bytesPerPixel;
  }
  // The descriptor holds pointers into pixels, so the Picture must outlive it and its vector must
  // not be resized meanwhile.
  ImageDescriptor descriptor(bool sixteenBit = false) {
    ImageDescriptor d;
    d.depth = sixteenBit ? 1 : 0;
    d.width = width;
    d.height = height;
    d.stride = stride;
    d.pixelStep = pixelStep;
    d.channels[0] = pixels.data();
    d.channels[1] = pixels.data() + 1;
    d.channels[2] = pixels.data() + 2;
    return d;
  }
  int width, height, stride, pixelStep;
  std::vector<std::uint8_t> pixels;
};

} // namespace

TEST(ImageBlend, BandsOfThePicture) {
  struct Case {
    int height;
    int count;
    int rows;
    int lastRows;
  };
  // Rows that do not divide evenly go into a short last band: for 2047 rows, seven bands of 292
  // cover 2044 and the eighth has the remaining 3.
  for (const Case &c : {Case{255, 1, 255, 255}, Case{511, 1, 511, 511}, Case{512, 2, 256, 256},
                        Case{2047, 8, 292, 3}, Case{2048, 8, 256, 256}, Case{3000, 8, 375, 375}}) {
    const std::vector<BlendBand> bands = blendBands(c.height);
    ASSERT_EQ(static_cast<int>(bands.size()), c.count) << c.height;
    EXPECT_EQ(bands.front().firstRow, 0);
    // lastRow belongs to the band, hence the added 1.
    EXPECT_EQ(bands.front().lastRow - bands.front().firstRow + 1, c.rows) << c.height;
    EXPECT_EQ(bands.back().lastRow - bands.back().firstRow + 1, c.lastRows) << c.height;
    EXPECT_EQ(bands.back().lastRow, c.height - 1);
    for (std::size_t i = 1; i < bands.size(); ++i) {
      // The bands must join without gap or overlap, otherwise rows would be skipped or blended
      // twice.
      EXPECT_EQ(bands[i].firstRow, bands[i - 1].lastRow + 1);
    }
  }
}

TEST(ImageBlend, PercentMixesWithoutMask) {
  // A picture tall enough for several threads: every row must come out right.
  Picture source(5, 1100, 3), target(5, 1100, 3);
  for (std::size_t i = 0; i < source.pixels.size(); ++i) {
    source.pixels[i] = 200;
    target.pixels[i] = 100;
  }
  // Looks at the picture's samples only and skips the padding byte at the end of each row.
  auto everySample = [](const Picture &picture, int want) {
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width * 3; ++x) {
        ASSERT_EQ(picture.pixels[static_cast<std::size_t>(y * picture.stride + x)], want) << y;
      }
    }
  };
  Picture copy = target;
  // Without a mask the percentage is the share the target keeps: 100 leaves it unchanged and 0
  // replaces it with the source. The first call changes nothing, so the copy needs no restoring
  // before the second.
  blendImages(source.descriptor(), copy.descriptor(), 100, nullptr, false);
  everySample(copy, 100);
  blendImages(source.descriptor(), copy.descriptor(), 0, nullptr, false);
  everySample(copy, 200);
  copy = target;
  // 30 percent of 255 is 76.5, cut to 76, and 179 * 100 / 255 is cut to 70. Each sample becomes
  // (14000 + 3000) / 100 = 170.
  blendImages(source.descriptor(), copy.descriptor(), 30, nullptr, false);
  // share of the source: (255 - 76) * 100 / 255 = 70 percent.
  everySample(copy, (70 * 200 + 100 * 30) / 100);
}

TEST(ImageBlend, MaskSharesInvertedAndAlpha) {
  // Five pixels a row: wide enough that a stride of four bytes a pixel means alpha.
  Picture source(5, 600, 4), target(5, 600, 4);
  for (std::size_t i = 0; i < source.pixels.size(); ++i) {
    source.pixels[i] = 250;
    // The fourth byte differs from the source's 250, so writing to alpha would show.
    target.pixels[i] = (i % 4 == 3) ? 7 : 50;
  }
  MaskRaster mask(5, 600, 0);
  for (int y = 0; y < 600; ++y) {
    mask.at(0, y) = 255;
    mask.at(1, y) = 128;
    mask.at(2, y) = 0;
  }
  for (bool inverted : {false, true}) {
    Picture result = target;
    // With a mask, 100 percent no longer protects the target: the mask decides the source's share,
    // so 255 gives the source alone and 0 the target alone. Inverting swaps the two.
    blendImages(source.descriptor(), result.descriptor(), 100, &mask, inverted);
    for (int y = 0; y < 600; y += 37) {
      const std::uint8_t *row = result.pixels.data() + y * result.stride;
      EXPECT_EQ(row[0], inverted ? 50 : 250);
      // 128 gives the source 50 percent, inverted (127) 49 percent.
      EXPECT_EQ(row[4], inverted ? (49 * 250 + 51 * 50) / 100 : (50 * 250 + 50 * 50) / 100);
      // Bytes 0, 4 and 8 are the first samples of the pixels under mask values 255, 128 and 0.
      // Bytes 3 and 11 are alpha.
      EXPECT_EQ(row[8], inverted ? 250 : 50);
      EXPECT_EQ(row[3], 7);
      EXPECT_EQ(row[11], 7);
    }
  }
}

TEST(ImageBlend, SixteenBitSamples) {
  Picture source(2, 4, 6), target(2, 4, 6);
  auto *s = reinterpret_cast<std::uint16_t *>(source.pixels.data());
  auto *t = reinterpret_cast<std::uint16_t *>(target.pixels.data());
  for (std::size_t i = 0; i < source.pixels.size() / 2; ++i) {
    // Values beyond 255 show that whole 16-bit samples are blended, not single bytes.
    s[i] = 60000;
    t[i] = 1000;
  }
  MaskRaster mask(2, 4, 255);
  blendImages(source.descriptor(true), target.descriptor(true), 100, &mask, false);
  EXPECT_EQ(t[0], 60000);
  // Index 5 is the last sample of the first row, the third channel of its second pixel.
  EXPECT_EQ(t[5], 60000);
}

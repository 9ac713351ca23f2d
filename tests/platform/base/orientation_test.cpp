/*
 * Checks that images are turned upright in place, and that crop frames and rectangles follow the
 * same geometry. Most tests build a small image whose pixels hold their own coordinates, pass it
 * through orientationMatrices, and let expectUpright compare every pixel with the source position
 * that the separate oracle uprightSource gives. The remaining tests use tables of worked numbers
 * for quarter turns and crop regions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/base/imagebuffer.h"
#include "platform/base/orientation.h"
#include "tests/platform/fixtures/orientation_oracle.h"

namespace {

// Every pixel holds its own source coordinates, so any misplaced pixel is found.
// The block is large enough for either orientation, as the reader sizes its blocks.
ImageBuffer numberedImage(int width, int height, int bits, int channels) {
  ImageBuffer image;
  const int bpp = bits * channels;
  // For 5x3 at 24 bits the upright image takes 3 rows of 16 bytes, 48 in all, and the turned one 5
  // rows of 12, so 60 bytes are taken. allocate() is given only a byte count, which is why the
  // geometry is filled in by hand below.
  EXPECT_TRUE(image.allocate(std::max(static_cast<std::size_t>(dibStride(width, bpp)) * height,
                                      static_cast<std::size_t>(dibStride(height, bpp)) * width)));
  image.bitsPerChannel = bits;
  image.channels = channels;
  image.width = width;
  image.height = height;
  image.stride = dibStride(width, bpp);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t *p = image.row(y) + x * image.bytesPerPixel();
      // Even bytes hold x and odd bytes y, so both must stay below 256 to be told apart.
      for (int b = 0; b < image.bytesPerPixel(); ++b)
        p[b] = static_cast<std::uint8_t>(b % 2 == 0 ? x : y);
    }
  return image;
}

void expectUpright(const ImageBuffer &image, int code, int w, int h) {
  // Codes 5 to 8 swap the axes, so a 5x3 image must come out 3x5 with a stride of 12 instead of 16
  // at 24 bits.
  const bool exchanged = code >= 5 && code <= 8;
  ASSERT_EQ(image.width, exchanged ? h : w);
  ASSERT_EQ(image.height, exchanged ? w : h);
  ASSERT_EQ(image.stride, dibStride(image.width, image.bitsPerPixel()));
  for (int dy = 0; dy < image.height; ++dy)
    for (int dx = 0; dx < image.width; ++dx) {
      int sx = 0, sy = 0;
      // The oracle goes backwards, from a destination pixel to its source, and takes the size
      // before the turn.
      uprightSource(code, w, h, dx, dy, sx, sy);
      const std::uint8_t *p = image.row(dy) + dx * image.bytesPerPixel();
      for (int b = 0; b < image.bytesPerPixel(); ++b)
        ASSERT_EQ(p[b], b % 2 == 0 ? sx : sy)
            << "code " << code << " at " << dx << "," << dy << " byte " << b;
    }
}

} // namespace

TEST(OrientationMatrices, TurnsEachExifCodeUpright) {
  struct Layout {
    int bits, channels;
  };
  // Codes 0 and 9 lie outside EXIF's range of 1 to 8; the call must still succeed and keep the 5x3
  // size.
  for (const Layout layout : {Layout{8, 3}, Layout{8, 4}, Layout{16, 3}, Layout{16, 4}})
    for (int code = 0; code <= 9; ++code) {
      ImageBuffer image = numberedImage(5, 3, layout.bits, layout.channels);
      ASSERT_TRUE(orientationMatrices(code, nullptr, image, nullptr));
      expectUpright(image, code, 5, 3);
    }
}

TEST(OrientationMatrices, NegativeCodesUndoTheirTransform) {
  for (int code = 1; code <= 8; ++code) {
    ImageBuffer image = numberedImage(5, 3, 8, 3);
    ASSERT_TRUE(orientationMatrices(code, nullptr, image, nullptr));
    // The undo starts from the turned image, which is 3x5 for codes 5 to 8, and needs the block to
    // hold both shapes.
    ASSERT_TRUE(orientationMatrices(-code, nullptr, image, nullptr));
    expectUpright(image, 1, 5, 3);
  }
  // -3 is a half turn like 3, -8 a quarter turn clockwise like 6.
  for (const auto &pair : {std::pair<int, int>{-3, 3}, {-8, 6}, {-2, 2}, {-5, 5}, {-7, 7}}) {
    ImageBuffer a = numberedImage(5, 3, 8, 3);
    ImageBuffer b = numberedImage(5, 3, 8, 3);
    orientationMatrices(pair.first, nullptr, a, nullptr);
    orientationMatrices(pair.second, nullptr, b, nullptr);
    ASSERT_EQ(a.width, b.width);
    // Only the pixel bytes are compared, 15 of the 16 in a 5-pixel row, since padding carries no
    // meaning.
    for (int y = 0; y < a.height; ++y)
      ASSERT_EQ(0, std::memcmp(a.row(y), b.row(y), static_cast<std::size_t>(a.width) * 3)) << pair.first;
  }
}

TEST(OrientationMatrices, CropFrameMirrorsThenTurns) {
  CropFrame crop;
  crop.flipH = true;
  crop.rotation = 90.0f;
  ImageBuffer image = numberedImage(5, 3, 8, 3);
  ASSERT_TRUE(orientationMatrices(1, &crop, image, nullptr));
  // Mirror then a clockwise quarter turn is the transverse: the top-left pixel ends bottom-right.
  expectUpright(image, 7, 5, 3);

  for (const float rotation : {360.0f, 0.0f}) {
    CropFrame whole;
    whole.rotation = rotation;
    ImageBuffer same = numberedImage(5, 3, 8, 3);
    ASSERT_TRUE(orientationMatrices(1, &whole, same, nullptr));
    expectUpright(same, 1, 5, 3);
  }
  CropFrame back;
  back.rotation = -90.0f;
  ImageBuffer turned = numberedImage(5, 3, 8, 3);
  ASSERT_TRUE(orientationMatrices(1, &back, turned, nullptr));
  expectUpright(turned, 8, 5, 3);
}

TEST(OrientationMatrices, CarriesTheRectangleAlong) {
  ImageBuffer image;
  // The size is set without allocating, so the turn itself has to fail while the rectangle can
  // still be worked out.
  image.width = 4000;
  image.height = 3000;
  RectF rect{100, 200, 300, 400};
  // No pixels: the block is too small, but the rectangle is updated first.
  EXPECT_FALSE(orientationMatrices(6, nullptr, image, &rect));
  EXPECT_EQ(image.width, 4000);
  // Turned clockwise, the new x is the distance from the old bottom edge, 3000 - 200 - 400 = 2400,
  // and the new y is the old x.
  EXPECT_FLOAT_EQ(rect.x, 2400);
  EXPECT_FLOAT_EQ(rect.y, 100);
  EXPECT_FLOAT_EQ(rect.width, 400);
  EXPECT_FLOAT_EQ(rect.height, 300);
}

TEST(OrientationMatrices, RectangleCoversTheSameContentForEveryCode) {
  const int w = 8, h = 6;
  for (int code = 1; code <= 8; ++code) {
    ImageBuffer image = numberedImage(w, h, 8, 3);
    // Covers x from 2 to 4 and y from 1 to 2, the ranges that the first two bytes of each pixel
    // are tested against below.
    RectF rect{2, 1, 3, 2};
    ASSERT_TRUE(orientationMatrices(code, nullptr, image, &rect));
    // Every pixel inside the carried rectangle came from inside the original one.
    for (int y = static_cast<int>(rect.y); y < static_cast<int>(rect.y + rect.height); ++y)
      for (int x = static_cast<int>(rect.x); x < static_cast<int>(rect.x + rect.width); ++x) {
        const std::uint8_t *p = image.row(y) + x * 3;
        EXPECT_TRUE(p[0] >= 2 && p[0] < 5 && p[1] >= 1 && p[1] < 3)
            << "code " << code << " at " << x << "," << y;
      }
  }
}

TEST(OrientationMatrices, RefusesABlockTooSmallAndLeavesTheImage) {
  ImageBuffer image;
  ASSERT_TRUE(image.allocateImage(5, 2, 8, 3)); // 2 rows of 16 bytes; turned it needs 5 rows of 8
  // A byte that is not zero makes a partly done turn visible; in an all-zero block, moved pixels
  // would leave no trace. The block has 32 bytes and the turned image would need 40.
  image.row(1)[4] = 9;
  ImageBuffer original = image.clone();
  EXPECT_FALSE(orientationMatrices(6, nullptr, image, nullptr));
  EXPECT_EQ(image.width, 5);
  EXPECT_EQ(image.stride, 16);
  EXPECT_EQ(0, std::memcmp(image.pixels, original.pixels, original.byteSize));
}

TEST(QuarterTurns, CountsTurnsOfTheRotation) {
  struct Case {
    float rotation;
    int turns;
  };
  // Partial turns are dropped and negative ones wrap round, so -90 gives 3. Positive full circles
  // give 4 rather than 0, while -360 gives 0. 1.0e9 degrees hold 11111111 whole quarter turns,
  // which leave 3 after full circles.
  for (const Case c : {Case{0, 0},
                       {89.9f, 0},
                       {90, 1},
                       {-90, 3},
                       {180, 2},
                       {360, 4},
                       {450, 1},
                       {720, 4},
                       {-360, 0},
                       {1.0e9f, 3}})
    EXPECT_EQ(quarterTurns(CropFrame{false, false, c.rotation, 0.5f, 0.5f, 1, 1}), c.turns) << c.rotation;
}

TEST(CropRegion, GivesPixelsOfTheFrameClippedToTheImage) {
  struct Case {
    CropFrame crop;
    PixelRect expected;
  };
  // The frame is given by its centre and size as fractions of the image. With centre 0.9 and size
  // 0.5 the x range is 3600 - 1000 = 2600 to 4600, cut at 4000 to a width of 1400. The last case
  // shows that flips and rotation do not change the region.
  const Case cases[] = {
      {CropFrame{}, {0, 0, 4000, 3000}},
      {CropFrame{false, false, 0, 0.25f, 0.5f, 0.5f, 0.5f}, {0, 750, 2000, 1500}},
      {CropFrame{false, false, 0, 0.9f, 0.9f, 0.5f, 0.5f}, {2600, 1950, 1400, 1050}},
      {CropFrame{true, true, 37, 0.25f, 0.5f, 0.5f, 0.5f}, {0, 750, 2000, 1500}},
  };
  for (const Case &c : cases) {
    const PixelRect r = cropRegion(c.crop, 4000, 3000);
    EXPECT_EQ(r.x, c.expected.x);
    EXPECT_EQ(r.y, c.expected.y);
    EXPECT_EQ(r.width, c.expected.width);
    EXPECT_EQ(r.height, c.expected.height);
  }
}

/*
 * Checks the padding, zero fill, ownership and size limits of an image block. The ownership tests
 * write one byte near the end, move or clone the image, and read the byte back through each owner.
 */
#include <gtest/gtest.h>

#include "platform/base/imagebuffer.h"

TEST(DibStride, PadsRowsToFourBytes) {
  struct Case {
    int width;
    int bits;
    int stride;
  };
  // Rows round up to whole 32-bit words: 3 pixels of 48 bits take 18 bytes and are stored as 20.
  const Case cases[] = {{1, 24, 4}, {2, 24, 8},  {3, 24, 12}, {5, 24, 16},
                        {1, 48, 8}, {3, 48, 20}, {7, 32, 28}, {0, 24, 0}};
  for (const Case &c : cases)
    EXPECT_EQ(dibStride(c.width, c.bits), c.stride) << c.width << "x" << c.bits;
}

TEST(ImageBuffer, AllocatesZeroFilledAndMovesOwnership) {
  ImageBuffer image;
  ASSERT_TRUE(image.allocateImage(5, 3, 16, 3));
  EXPECT_EQ(image.stride, 32);
  EXPECT_EQ(image.byteSize, 96u);
  for (std::size_t i = 0; i < image.byteSize; ++i)
    ASSERT_EQ(image.pixels[i], 0);
  image.row(2)[0] = 7;
  ImageBuffer moved = std::move(image);
  EXPECT_FALSE(image.hasPixels());
  EXPECT_EQ(moved.row(2)[0], 7);
  ImageBuffer copy = moved.clone();
  copy.row(2)[0] = 9;
  EXPECT_EQ(moved.row(2)[0], 7);
  EXPECT_EQ(copy.width, 5);
}

TEST(ImageBuffer, RefusesImpossibleSizes) {
  ImageBuffer image;
  EXPECT_FALSE(image.allocateImage(0, 10, 8, 3));
  EXPECT_FALSE(image.allocateImage(10, 10, 12, 3));
  // A row of 2^30 pixels at 64 bits needs 2^33 bytes, more than a 32-bit stride can hold.
  EXPECT_FALSE(image.allocateImage(1 << 30, 1, 16, 4));
  EXPECT_FALSE(image.hasPixels());
}

TEST(ImageBuffer, LargeBlocksAreZeroedAndSurviveMovesAndCopies) {
  ImageBuffer image;
  ASSERT_TRUE(image.allocateImage(2000, 1000, 8, 3));
  ASSERT_GE(image.byteSize, std::size_t(4) << 20);
  for (std::size_t i = 0; i < image.byteSize; i += 4093)
    ASSERT_EQ(image.pixels[i], 0);
  // The very last byte: 2000 pixels of 3 bytes fill a 6000-byte row without padding.
  image.row(999)[5999] = 42;
  ImageBuffer copy = image.clone();
  ImageBuffer moved = std::move(image);
  EXPECT_EQ(moved.row(999)[5999], 42);
  EXPECT_EQ(copy.row(999)[5999], 42);
  ASSERT_TRUE(moved.allocate(100));
  EXPECT_EQ(moved.pixels[99], 0);
  EXPECT_EQ(copy.row(999)[5999], 42);
}

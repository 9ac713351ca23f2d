/*
 * Checks the kit's ways of copying an image into a newly allocated one: resizing to a given size,
 * reducing to a longest side, and cropping. Sources carry a position-dependent byte pattern, so a
 * test can work out which source byte a target byte must show and compare the two. Targets come
 * from a counting allocator and sources from the built-in one, so the live count covers just the
 * code under test. Odd sizes get special attention because chroma planes are then not exactly half
 * the luma.
 */
#include <gtest/gtest.h>

#include "faceengine/kit/imagecopy.h"
#include "faceengine/kit/nearestscale.h"
#include "tests/faceengine/kit/kitimages.h"

namespace {

// Source position for target position k, using a 16.16 step that is rounded down before it is
// multiplied. The order matters: for 48 rows to 10 the step is 314572, and row 5 gives 1572860 >>
// 16 = 23, where 5 * 48 / 10 would give 24. Rounding down also keeps the result below `from` for
// every k below `to`.
std::uint32_t sampled(std::uint32_t k, std::uint32_t from, std::uint32_t to) {
  return std::uint32_t((std::uint64_t(k) * ((std::uint64_t(from) << 16) / to)) >> 16);
}

TEST(ImageResizeTest, GreyHalfTakesEverySecondPixel) {
  BeautyImage source = makePatternImage(64, 48, BeautyFormat_Gray);
  CountingAllocator allocator;
  BeautyImage target = {};
  ASSERT_EQ(Beauty_ImageResize(allocator.get(), &source, 32, 24, &target), FaceStatus_Ok);
  // Halving both sides makes the step exactly 2.0, so no rounding enters here.
  for (std::uint32_t j = 0; j < 24; ++j)
    for (std::uint32_t k = 0; k < 32; ++k)
      ASSERT_EQ(byteAt(target, 0, k, j), kitPattern(0, 2 * k, 2 * j));
  Beauty_ImageFree(allocator.get(), &target);
  freeImage(&source);
}

TEST(ImageResizeTest, ScalesWheneverEitherSideDiffers) {
  BeautyImage source = makePatternImage(64, 48, BeautyFormat_Gray);
  CountingAllocator allocator;
  struct Case {
    std::uint32_t width;
    std::uint32_t height;
  };
  // Same width, lower; and larger on both sides.
  for (Case c : {Case{64, 10}, Case{100, 100}, Case{64, 48}}) {
    BeautyImage target = {};
    // For 64x10 the columns have step 1.0 and pass straight through while the rows are still
    // sampled. 64x48 is the source size, so both steps are 1.0 and the result must equal the
    // source.
    ASSERT_EQ(Beauty_ImageResize(allocator.get(), &source, c.width, c.height, &target), FaceStatus_Ok);
    EXPECT_EQ(target.width, c.width);
    EXPECT_EQ(target.height, c.height);
    for (std::uint32_t j = 0; j < c.height; ++j)
      for (std::uint32_t k = 0; k < c.width; ++k)
        ASSERT_EQ(byteAt(target, 0, k, j), kitPattern(0, sampled(k, 64, c.width), sampled(j, 48, c.height)))
            << c.width << "x" << c.height << " at " << k << "," << j;
    Beauty_ImageFree(allocator.get(), &target);
  }
  EXPECT_EQ(allocator.live(), 0);
  freeImage(&source);
}

TEST(ImageResizeTest, PlanarChromaFollowsTheLuma) {
  BeautyImage source = makePatternImage(64, 48, BeautyFormat_Planar420);
  CountingAllocator allocator;
  BeautyImage target = {};
  ASSERT_EQ(Beauty_ImageResize(allocator.get(), &source, 32, 24, &target), FaceStatus_Ok);
  // Both chroma planes go from 32x24 to 16x12. The pattern differs between planes, so swapped
  // chroma planes would fail below.
  EXPECT_EQ(target.planes[1].stride, 16);
  for (int c = 1; c <= 2; ++c)
    for (std::uint32_t j = 0; j < 12; ++j)
      for (std::uint32_t k = 0; k < 16; ++k)
        ASSERT_EQ(byteAt(target, c, k, j), kitPattern(c, 2 * k, 2 * j));
  Beauty_ImageFree(allocator.get(), &target);
  freeImage(&source);
}

TEST(ImageResizeTest, PackedAndPairedFormatsKeepTheirByteOrder) {
  CountingAllocator allocator;
  BeautyImage packed = makePatternImage(8, 4, BeautyFormat_Packed4);
  BeautyImage target = {};
  // A pixel has four bytes, so target pixel k shows source pixel 2k, which starts at byte 8k. The
  // four bytes must move together and in order.
  ASSERT_EQ(Beauty_ImageResize(allocator.get(), &packed, 4, 2, &target), FaceStatus_Ok);
  for (std::uint32_t j = 0; j < 2; ++j)
    for (std::uint32_t k = 0; k < 4; ++k)
      for (std::uint32_t b = 0; b < 4; ++b)
        ASSERT_EQ(byteAt(target, 0, 4 * k + b, j), kitPattern(0, 8 * k + b, 2 * j));
  Beauty_ImageFree(allocator.get(), &target);
  freeImage(&packed);

  BeautyImage paired = makePatternImage(8, 8, BeautyFormat_SemiPlanar420Swapped);
  // The chroma plane shrinks from four pairs across to two. Target pair k takes both bytes of
  // source pair 2k, at 4k and 4k + 1; sampling single bytes would mix the two components.
  ASSERT_EQ(Beauty_ImageResize(allocator.get(), &paired, 4, 4, &target), FaceStatus_Ok);
  for (std::uint32_t j = 0; j < 2; ++j)
    for (std::uint32_t k = 0; k < 2; ++k) {
      EXPECT_EQ(byteAt(target, 1, 2 * k, j), kitPattern(1, 4 * k, 2 * j));
      EXPECT_EQ(byteAt(target, 1, 2 * k + 1, j), kitPattern(1, 4 * k + 1, 2 * j));
    }
  Beauty_ImageFree(allocator.get(), &target);
  freeImage(&paired);

  BeautyImage yuyv = makePatternImage(8, 2, BeautyFormat_CbYCrY);
  ASSERT_EQ(Beauty_ImageResize(allocator.get(), &yuyv, 4, 2, &target), FaceStatus_Ok);
  // A group of four bytes holds two pixels, with luma at the odd offsets. For k = 1 the target
  // bytes 4 to 7 show source bytes 8, 9, 10 and 13: the second luma comes from source pixel 6,
  // while both chroma bytes come from the group of pixel 4.
  for (std::uint32_t k = 0; k < 2; ++k) {
    // Target pixels 2k and 2k + 1 show source pixels 4k and 4k + 2; chroma of the group of 4k.
    EXPECT_EQ(byteAt(target, 0, 4 * k + 1, 0), kitPattern(0, 2 * (4 * k) + 1, 0));
    EXPECT_EQ(byteAt(target, 0, 4 * k + 3, 0), kitPattern(0, 2 * (4 * k + 2) + 1, 0));
    EXPECT_EQ(byteAt(target, 0, 4 * k, 0), kitPattern(0, 8 * k, 0));
    EXPECT_EQ(byteAt(target, 0, 4 * k + 2, 0), kitPattern(0, 8 * k + 2, 0));
  }
  Beauty_ImageFree(allocator.get(), &target);
  freeImage(&yuyv);
  EXPECT_EQ(allocator.live(), 0);
}

TEST(ImageResizeTest, AFormatWithoutAScalingRuleIsRefused) {
  BeautyImage source = makePatternImage(8, 8, BeautyFormat_Rgba32);
  CountingAllocator allocator;
  BeautyImage target = {};
  // The refusal must leave no block behind and the target still empty.
  EXPECT_EQ(Beauty_ImageResize(allocator.get(), &source, 4, 4, &target), FaceStatus_Unsupported);
  EXPECT_EQ(allocator.live(), 0);
  EXPECT_EQ(target.format, 0u);
  // The exact copy needs no rule.
  ASSERT_EQ(Beauty_ImageResize(allocator.get(), &source, 8, 8, &target), FaceStatus_Ok);
  // Byte 31 of row 7 is the last byte of the image: eight pixels of four bytes make a 32-byte row.
  EXPECT_EQ(byteAt(target, 0, 31, 7), kitPattern(0, 31, 7));
  Beauty_ImageFree(allocator.get(), &target);
  freeImage(&source);
}

TEST(ImageResizeTest, OddSizesWriteEveryByteOfTheirPlanes) {
  // The test allocator fills new blocks; any byte left at the filling was never written.
  struct Case {
    BeautyPixelFormat format;
    std::uint32_t fromWidth, fromHeight, toWidth, toHeight;
  };
  // The cases mix shrinking, enlarging from a single pixel, reducing a side to one, and one copy
  // at the same size. Odd targets matter most, since a chroma plane rounded up has a last column
  // or row that a loop over half the width would leave out.
  const Case cases[] = {
      {0x30200001, 5, 3, 3, 2}, {0x30200001, 1, 1, 5, 3},    {0x30200001, 1001, 3, 333, 1},
      {0x30200001, 5, 3, 5, 3}, {0x30100001, 5, 3, 3, 3},    {0x30100002, 1001, 5, 7, 3},
      {0x20200001, 5, 3, 3, 2}, {0x20000001, 5, 3, 3, 2},    {0x20000002, 1001, 2, 5, 1},
      {0x10200001, 5, 3, 2, 7}, {0x10000001, 1001, 3, 9, 2}, {0x40000001, 1, 1, 3, 3},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.format << std::dec << " " << c.fromWidth << "x"
                                    << c.fromHeight << " to " << c.toWidth << "x" << c.toHeight);
    BeautyImage source = makePatternImage(c.fromWidth, c.fromHeight, c.format);
    CountingAllocator allocator;
    BeautyImage target = {};
    ASSERT_EQ(Beauty_ImageResize(allocator.get(), &source, c.toWidth, c.toHeight, &target), FaceStatus_Ok);
    // Just the bytes named by the layout are checked. Padding between the end of a row and the
    // stride may keep the filling.
    for (int p = 0; p < Beauty_FormatPlaneCount(c.format); ++p) {
      std::uint32_t rowBytes = 0;
      std::uint32_t rows = 0;
      Beauty_PlaneLayout(c.format, c.toWidth, c.toHeight, p, &rowBytes, &rows);
      for (std::uint32_t y = 0; y < rows; ++y)
        for (std::uint32_t x = 0; x < rowBytes; ++x)
          ASSERT_NE(byteAt(target, p, x, y), FaceTestAllocator_Filling)
              << "plane " << p << " at " << x << "," << y;
    }
    Beauty_ImageFree(allocator.get(), &target);
    freeImage(&source);
  }
}

TEST(ImageResizeTest, BadArgumentsAndAllocationFailures) {
  CountingAllocator allocator;
  BeautyImage target = {};
  BeautyImage empty = {};
  // The zeroed image has no format, no size and no planes.
  EXPECT_EQ(Beauty_ImageResize(allocator.get(), &empty, 4, 4, &target), FaceStatus_BadArgument);
  BeautyImage source = makePatternImage(9, 7, BeautyFormat_Planar420);
  EXPECT_EQ(Beauty_ImageResize(allocator.get(), &source, 0, 4, &target), FaceStatus_BadArgument);
  // Chroma rows shorter than the layout are refused rather than read past.
  BeautyImage shortRows = source;
  // Nine luma columns need five chroma bytes per row, so a stride of 4 is one too short. shortRows
  // is a shallow copy that shares its planes with source, and must not be freed itself.
  shortRows.planes[1].stride = 4;
  EXPECT_EQ(Beauty_ImageResize(allocator.get(), &shortRows, 4, 4, &target), FaceStatus_BadArgument);
  EXPECT_EQ(allocator.live(), 0);
  // The source is 9x7, so width 4 changes both sides while width 9 changes just the height.
  // Failures are tried for both.
  for (std::uint32_t width : {4u, 9u})
    expectEveryAllocationFailure(
        [&](FaceAllocator *a) { return Beauty_ImageResize(a, &source, width, 3, &target); },
        [&](FaceAllocator *a) { Beauty_ImageFree(a, &target); });
  freeImage(&source);
}

TEST(ScaleToMaxSideTest, LongestSideLimits) {
  CountingAllocator allocator;
  BeautyImage target = {};
  BeautyImage wide = makePatternImage(4000, 3000, BeautyFormat_Gray);
  // The longer side becomes 320 and the other follows in proportion: 3000 * 320 / 4000 = 240.
  ASSERT_EQ(Beauty_ImageScaleToMaxSide(allocator.get(), &wide, 320, &target), FaceStatus_Ok);
  EXPECT_EQ(target.width, 320u);
  EXPECT_EQ(target.height, 240u);
  Beauty_ImageFree(allocator.get(), &target);
  freeImage(&wide);

  BeautyImage tall = makePatternImage(3001, 4001, BeautyFormat_Planar420);
  ASSERT_EQ(Beauty_ImageScaleToMaxSide(allocator.get(), &tall, 1280, &target), FaceStatus_Ok);
  // 3001 * 1280 / 4001 is 960.08, which is cut to 960.
  EXPECT_EQ(target.width, 960u);
  EXPECT_EQ(target.height, 1280u);
  Beauty_ImageFree(allocator.get(), &target);
  freeImage(&tall);

  BeautyImage odd = makePatternImage(5, 3, BeautyFormat_Planar420);
  // The longest side already equals the limit, so the image is copied byte for byte and keeps its
  // odd sides.
  ASSERT_EQ(Beauty_ImageScaleToMaxSide(allocator.get(), &odd, 5, &target), FaceStatus_Ok);
  EXPECT_EQ(target.width, 5u);
  EXPECT_EQ(target.height, 3u);
  for (int p = 0; p < 3; ++p) {
    std::uint32_t rowBytes = 0;
    std::uint32_t rows = 0;
    Beauty_PlaneLayout(odd.format, 5, 3, p, &rowBytes, &rows);
    for (std::uint32_t y = 0; y < rows; ++y)
      for (std::uint32_t x = 0; x < rowBytes; ++x)
        ASSERT_EQ(byteAt(target, p, x, y), byteAt(odd, p, x, y));
  }
  Beauty_ImageFree(allocator.get(), &target);
  // A 4:2:0 copy keeps even sides when it reduces.
  ASSERT_EQ(Beauty_ImageScaleToMaxSide(allocator.get(), &odd, 3, &target), FaceStatus_Ok);
  // A width of 3 and a height of 1.8 become 4 and 2. Evening goes upwards, so the result can be
  // one pixel over the limit, and a caller must not size a buffer from the limit alone.
  EXPECT_EQ(target.width, 4u);
  EXPECT_EQ(target.height, 2u);
  Beauty_ImageFree(allocator.get(), &target);
  EXPECT_EQ(Beauty_ImageScaleToMaxSide(allocator.get(), &odd, 0, &target), FaceStatus_BadArgument);

  // A limit of 3 takes the reducing path and 5 the plain copy, so allocation failures are tried on
  // both.
  for (std::uint32_t maxSide : {3u, 5u})
    expectEveryAllocationFailure(
        [&](FaceAllocator *a) { return Beauty_ImageScaleToMaxSide(a, &odd, maxSide, &target); },
        [&](FaceAllocator *a) { Beauty_ImageFree(a, &target); });
  // A very thin image keeps one pixel across.
  BeautyImage thin = makePatternImage(1, 100, BeautyFormat_Gray);
  ASSERT_EQ(Beauty_ImageScaleToMaxSide(allocator.get(), &thin, 50, &target), FaceStatus_Ok);
  // In proportion the width would be 1 * 50 / 100, which is 0 in whole numbers.
  EXPECT_EQ(target.width, 1u);
  EXPECT_EQ(target.height, 50u);
  Beauty_ImageFree(allocator.get(), &target);
  freeImage(&thin);
  freeImage(&odd);
  EXPECT_EQ(allocator.live(), 0);
}

// The grey of a reduced copy can be made from the luma plane alone: at the size Beauty_SizeForMaxSide
// gives, the plane scaled as a grey image holds the bytes of the 4:2:0 copy's luma, even sides included.
TEST(ScaleToMaxSideTest, LumaPlaneAloneGivesTheCopysLuma) {
  CountingAllocator allocator;
  struct Case {
    std::uint32_t width, height, maxSide;
  };
  // 5x3 with limit 3 brings in the evening up to 4x2. In the last case the limit is above the
  // longest side, so no reduction is called for.
  for (const Case c : {Case{3001, 4001, 1280}, Case{641, 427, 320}, Case{5, 3, 3}, Case{64, 48, 100}}) {
    BeautyImage source = makePatternImage(c.width, c.height, BeautyFormat_Planar420);
    BeautyImage copy = {};
    ASSERT_EQ(Beauty_ImageScaleToMaxSide(allocator.get(), &source, c.maxSide, &copy), FaceStatus_Ok);
    std::uint32_t width = 0, height = 0;
    // The size has to come from the same rule as the copy. A size worked out separately could miss
    // the evening, and then the sampling step would differ too.
    Beauty_SizeForMaxSide(&source, c.maxSide, &width, &height);
    ASSERT_EQ(width, copy.width);
    ASSERT_EQ(height, copy.height);
    BeautyImage luma = {};
    luma.format = BeautyFormat_Gray;
    luma.width = source.width;
    luma.height = source.height;
    // luma borrows the source's plane and owns nothing, so it is not freed; the plane goes with
    // source below.
    luma.planes[0] = source.planes[0];
    BeautyImage gray = {};
    ASSERT_EQ(Beauty_ImageAllocGray(allocator.get(), &gray, width, height), FaceStatus_Ok);
    // The rectangle covers the whole luma plane, with the true source size rather than an evened
    // one.
    ASSERT_TRUE(Beauty_NearestScale(NearestSource{&luma, 0, 0, source.width, source.height}, &gray));
    for (std::uint32_t y = 0; y < height; ++y)
      for (std::uint32_t x = 0; x < width; ++x)
        ASSERT_EQ(byteAt(gray, 0, x, y), byteAt(copy, 0, x, y))
            << c.width << "x" << c.height << " at " << x << "," << y;
    Beauty_ImageFree(allocator.get(), &gray);
    Beauty_ImageFree(allocator.get(), &copy);
    freeImage(&source);
  }
  EXPECT_EQ(allocator.live(), 0);
}

// One format and the rectangle expected after the asked one has been aligned to that format's
// chroma grid.
struct CropCase {
  const char *name;
  BeautyPixelFormat format;
  BeautyRect copied;
};

TEST(ImageCropCopyTest, CropsAlignToTheChromaGrid) {
  const BeautyRect asked = {5, 7, 11, 9};
  // With 4:2:0 the position and the size are each rounded down to even numbers on their own: 5, 7,
  // 11, 9 becomes 4, 6, 10, 8. The copy therefore ends at column 14 although 16 was asked for.
  // 4:2:2 halves chroma only across, so y and height stay as they were.
  const CropCase cases[] = {{"planar 4:2:0", 0x30200001, {4, 6, 10, 8}},
                            {"packed 4:2:2", 0x20000001, {4, 7, 10, 9}},
                            {"grey", 0x40000001, {5, 7, 11, 9}},
                            {"planar 4:4:4", 0x10200001, {5, 7, 11, 9}},
                            {"semi-planar 4:2:0", 0x30100001, {4, 6, 10, 8}},
                            {"packed three bytes", 0x10000001, {5, 7, 11, 9}}};
  for (const CropCase &c : cases) {
    SCOPED_TRACE(c.name);
    BeautyImage source = makePatternImage(32, 24, c.format);
    CountingAllocator allocator;
    BeautyImage target = {};
    ASSERT_EQ(Beauty_ImageCropCopy(allocator.get(), &asked, &source, &target), FaceStatus_Ok);
    EXPECT_EQ(target.width, std::uint32_t(c.copied.width));
    EXPECT_EQ(target.height, std::uint32_t(c.copied.height));
    // Oracle: each plane's bytes at the rectangle's place in the source layout.
    for (int p = 0; p < Beauty_FormatPlaneCount(c.format); ++p) {
      std::uint32_t rowBytes = 0;
      std::uint32_t rows = 0;
      Beauty_PlaneLayout(c.format, target.width, target.height, p, &rowBytes, &rows);
      std::uint32_t fullRow = 0;
      std::uint32_t fullRows = 0;
      Beauty_PlaneLayout(c.format, 32, 24, p, &fullRow, &fullRows);
      // Scales the pixel position to bytes by the ratio of the plane's full row to the image
      // width. For x = 4 that is 4 * 16 / 32 = 2 in a 4:2:0 chroma plane and 4 * 64 / 32 = 8 in a
      // packed 4:2:2 row.
      std::uint32_t byteX = std::uint32_t(c.copied.x) * fullRow / 32;
      std::uint32_t rowY = std::uint32_t(c.copied.y) * fullRows / 24;
      for (std::uint32_t y = 0; y < rows; ++y)
        for (std::uint32_t x = 0; x < rowBytes; ++x)
          ASSERT_EQ(byteAt(target, p, x, y), byteAt(source, p, byteX + x, rowY + y)) << "plane " << p;
    }
    Beauty_ImageFree(allocator.get(), &target);
    EXPECT_EQ(allocator.live(), 0);
    freeImage(&source);
  }
}

TEST(ImageCropCopyTest, OddSourcesCropInsideTheirPlanes) {
  struct Case {
    BeautyPixelFormat format;
    std::uint32_t width, height;
  };
  const Case cases[] = {{0x30200001, 5, 3}, {0x30200001, 1001, 3}, {0x30100001, 5, 3}, {0x20200001, 1001, 2},
                        {0x20000002, 5, 3}, {0x10000001, 1, 1},    {0x40000001, 1, 1}, {0x10200001, 1001, 1}};
  for (const Case &c : cases) {
    BeautyImage source = makePatternImage(c.width, c.height, c.format);
    // The whole image, its last pixel, and its right part. For 5x3 these are {0, 0, 5, 3}, {4, 2,
    // 1, 1} and {2, 0, 3, 3}, so the last two touch the right edge, where a chroma column rounded
    // up is easiest to overrun.
    const BeautyRect rects[] = {
        {0, 0, std::int32_t(c.width), std::int32_t(c.height)},
        {std::int32_t(c.width) - 1, std::int32_t(c.height) - 1, 1, 1},
        {std::int32_t(c.width / 2), 0, std::int32_t(c.width - c.width / 2), std::int32_t(c.height)}};
    for (const BeautyRect &r : rects) {
      CountingAllocator allocator;
      BeautyImage target = {};
      FaceEngineStatus status = Beauty_ImageCropCopy(allocator.get(), &r, &source, &target);
      // A rectangle aligned to nothing by the chroma grid is refused; any other is copied.
      EXPECT_TRUE(status == FaceStatus_Ok || status == FaceStatus_BadArgument) << std::hex << c.format;
      // Freed whatever the status, so a refused crop must leave the target in a state that can be
      // freed.
      Beauty_ImageFree(allocator.get(), &target);
      EXPECT_EQ(allocator.live(), 0);
    }
    freeImage(&source);
  }
}

TEST(ImageCropCopyTest, BadRectanglesAndFormats) {
  BeautyImage source = makePatternImage(32, 24, BeautyFormat_Planar420);
  CountingAllocator allocator;
  BeautyImage target = {};
  // In order: one column too far right (22 + 11 = 33 of 32), one row too low (20 + 5 = 25 of 24),
  // a negative position, an empty width and a negative height.
  const BeautyRect bad[] = {{22, 0, 11, 4}, {0, 20, 4, 5}, {-1, 0, 4, 4}, {0, 0, 0, 4}, {0, 0, 4, -2}};
  for (const BeautyRect &r : bad)
    EXPECT_EQ(Beauty_ImageCropCopy(allocator.get(), &r, &source, &target), FaceStatus_BadArgument)
        << r.x << "," << r.y << " " << r.width << "x" << r.height;
  // A null rectangle is an error here. It does not stand for the whole image, as it does for
  // Beauty_ExtractPlaneRegion.
  EXPECT_EQ(Beauty_ImageCropCopy(allocator.get(), nullptr, &source, &target), FaceStatus_BadArgument);
  // Aligned away to nothing.
  BeautyRect single = {3, 3, 1, 1};
  // A width and height of 1 round down to 0 on the 4:2:0 grid, which leaves nothing to copy.
  EXPECT_EQ(Beauty_ImageCropCopy(allocator.get(), &single, &source, &target), FaceStatus_BadArgument);
  BeautyImage packed = makePatternImage(8, 8, BeautyFormat_Packed4);
  BeautyRect r = {0, 0, 4, 4};
  // The rectangle is valid, so the format is the reason for the refusal. Packed4 can be resized
  // but not cropped.
  EXPECT_EQ(Beauty_ImageCropCopy(allocator.get(), &r, &packed, &target), FaceStatus_Unsupported);
  EXPECT_EQ(allocator.live(), 0);
  expectEveryAllocationFailure(
      [&](FaceAllocator *a) { return Beauty_ImageCropCopy(a, &r, &source, &target); },
      [&](FaceAllocator *a) { Beauty_ImageFree(a, &target); });
  freeImage(&packed);
  freeImage(&source);
}

} // namespace

/*
 * Checks scaling and extraction from a region image, which is a part of a larger picture together
 * with the position of its top left corner. Rectangles are given in the larger picture's
 * coordinates, so the origin has to be subtracted before pixels are read. Scaling writes into a
 * target the caller keeps, whatever the outcome. Extraction takes over the target on failure and
 * frees it, and the tests check both rules through the target's bytes and the allocator's live
 * count.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "faceengine/kit/boxfilter.h"
#include "faceengine/kit/regionimage.h"
#include "tests/faceengine/kit/kitimages.h"

namespace {

// The part shares the planes of image and owns nothing; free the original image, not the part.
BeautyRegionImage partOf(const BeautyImage &image, std::int32_t originX = 0, std::int32_t originY = 0) {
  BeautyRegionImage part = {};
  part.image = image;
  part.originX = originX;
  part.originY = originY;
  return part;
}

TEST(ScaleRegionTest, OddOriginStartsHalfAChromaSampleIn) {
  BeautyImage source = makePatternImage(32, 32, BeautyFormat_Planar420);
  BeautyRegionImage part = partOf(source);
  CountingAllocator allocator;
  BeautyImage target = {};
  ASSERT_EQ(Beauty_ImageAlloc(allocator.get(), &target, 4, 4, BeautyFormat_Planar420), FaceStatus_Ok);
  // Nine pixels across four give a step of 9 * 65536 / 4 = 147456, and the same ratio holds for
  // the halved chroma. The odd corner (3, 5) lies at (1.5, 2.5) in the chroma planes: the whole
  // part picks the first sample and the half is carried as the phase.
  BeautyRect rect = {3, 5, 9, 9};
  ASSERT_EQ(Beauty_ScaleRegionToImage(&part, &rect, &target), FaceStatus_Ok);
  // Step 147456 (2.25), phase 32768: chroma columns 1 + 0 and 1 + 2, rows 2 + 0 and 2 + 2.
  for (int c = 1; c <= 2; ++c)
    for (std::uint32_t j = 0; j < 2; ++j)
      for (std::uint32_t k = 0; k < 2; ++k)
        EXPECT_EQ(byteAt(target, c, k, j), kitPattern(c, 1 + 2 * k, 2 + 2 * j)) << c << ": " << k << "," << j;
  // Luma columns 3 + 0, 2, 4, 6.
  for (std::uint32_t k = 0; k < 4; ++k)
    EXPECT_EQ(byteAt(target, 0, k, 0), kitPattern(0, 3 + (k * 147456 >> 16), 5));
  Beauty_ImageFree(allocator.get(), &target);
  freeImage(&source);
}

TEST(ScaleRegionTest, RectanglesAreInTheLargerImagesCoordinates) {
  BeautyImage source = makePatternImage(16, 16, BeautyFormat_Gray);
  BeautyRegionImage part = partOf(source, 10, 20);
  CountingAllocator allocator;
  BeautyImage target = {};
  ASSERT_EQ(Beauty_ImageAllocGray(allocator.get(), &target, 2, 2), FaceStatus_Ok);
  // With the origin at (10, 20) the rectangle starts at (2, 2) inside the part. Four pixels become
  // two, so the second sample lies two further on, at (4, 4).
  BeautyRect rect = {12, 22, 4, 4};
  ASSERT_EQ(Beauty_ScaleRegionToImage(&part, &rect, &target), FaceStatus_Ok);
  EXPECT_EQ(byteAt(target, 0, 0, 0), kitPattern(0, 2, 2));
  EXPECT_EQ(byteAt(target, 0, 1, 1), kitPattern(0, 4, 4));
  Beauty_ImageFree(allocator.get(), &target);
  freeImage(&source);
}

TEST(ScaleRegionTest, RefusesWhatItCannotReadOrWrite) {
  BeautyImage source = makePatternImage(16, 16, BeautyFormat_Planar420);
  BeautyRegionImage part = partOf(source, 4, 4);
  CountingAllocator allocator;
  BeautyImage target = {};
  ASSERT_EQ(Beauty_ImageAlloc(allocator.get(), &target, 4, 4, BeautyFormat_Planar420), FaceStatus_Ok);
  // A marker in the luma of the target, so that the refused calls below show any write.
  std::memset(target.planes[0].data, 9, 16);
  // The part covers columns 4 to 19. The rectangles start one column too early, end at 21, end at
  // 22, and have no width.
  const BeautyRect bad[] = {{3, 4, 4, 4}, {4, 4, 17, 4}, {14, 4, 8, 8}, {4, 4, 0, 4}};
  for (const BeautyRect &r : bad)
    EXPECT_EQ(Beauty_ScaleRegionToImage(&part, &r, &target), FaceStatus_BadArgument) << r.x << "," << r.width;
  BeautyImage grey = {};
  ASSERT_EQ(Beauty_ImageAllocGray(allocator.get(), &grey, 4, 4), FaceStatus_Ok);
  BeautyRect inside = {4, 4, 8, 8};
  EXPECT_EQ(Beauty_ScaleRegionToImage(&part, &inside, &grey), FaceStatus_BadArgument) << "format differs";
  // Direct calls to the two format-specific functions must refuse as well: the first for a
  // rectangle outside the part, the second because a planar image is not semi-planar. The
  // unchanged marker is what shows it.
  Beauty_ScaleRegionPlanar(&part, &bad[2], &target);
  Beauty_ScaleRegionSemiPlanar(&part, &inside, &target);
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(target.planes[0].data[i], 9);

  BeautyImage rgb = makePatternImage(8, 8, BeautyFormat_Rgb24);
  BeautyRegionImage rgbPart = partOf(rgb);
  BeautyImage rgbTarget = {};
  ASSERT_EQ(Beauty_ImageAlloc(allocator.get(), &rgbTarget, 4, 4, BeautyFormat_Rgb24), FaceStatus_Ok);
  BeautyRect r = {0, 0, 8, 8};
  EXPECT_EQ(Beauty_ScaleRegionToImage(&rgbPart, &r, &rgbTarget), FaceStatus_Unsupported);
  EXPECT_EQ(rgbTarget.planes[0].data[0], FaceTestAllocator_Filling) << "target untouched";
  Beauty_ImageFree(allocator.get(), &rgbTarget);
  Beauty_ImageFree(allocator.get(), &grey);
  Beauty_ImageFree(allocator.get(), &target);
  freeImage(&rgb);
  freeImage(&source);
}

TEST(ScaleRegionTest, OddRectanglesOfOddPartsStayInside) {
  for (BeautyPixelFormat format :
       {0x30200001u, 0x30100001u, 0x20200001u, 0x20000001u, 0x20000002u, 0x10200001u}) {
    BeautyImage source = makePatternImage(9, 7, format);
    BeautyRegionImage part = partOf(source);
    // Odd corners, the last pixel alone, the whole part, and an odd piece from the middle. With
    // 9x7 the chroma planes of the 4:2:0 formats are 5x4, so their last samples cover just one
    // luma column or row.
    for (BeautyRect rect :
         {BeautyRect{1, 1, 8, 6}, BeautyRect{8, 6, 1, 1}, BeautyRect{0, 0, 9, 7}, BeautyRect{3, 3, 5, 3}}) {
      // Targets range from a single pixel to 20x20, larger than the source, where neighbouring
      // target pixels repeat a source pixel.
      for (std::uint32_t size : {1u, 3u, 5u, 20u}) {
        CountingAllocator allocator;
        BeautyImage target = {};
        ASSERT_EQ(Beauty_ImageAlloc(allocator.get(), &target, size, size, format), FaceStatus_Ok);
        // Unlike the crop, a 1x1 rectangle is accepted for 4:2:0 formats too. The test looks at
        // the status and not at the pixels.
        EXPECT_EQ(Beauty_ScaleRegionToImage(&part, &rect, &target), FaceStatus_Ok);
        Beauty_ImageFree(allocator.get(), &target);
      }
    }
    freeImage(&source);
  }
}

TEST(ScaleRegionTest, RandomPartsRectanglesAndTargetsStayInside) {
  // Parts with odd origins and sizes, scaled down and up; AddressSanitizer watches every read.
  const BeautyPixelFormat formats[] = {0x30200001, 0x30100001, 0x30100002, 0x20200001, 0x20000001,
                                       0x20000002, 0x10200001, 0x10000001, 0x40000001};
  // The fixed seed repeats the same numbers on each run. Where one call draws twice, the compiler
  // chooses which argument gets the first number, so a trial's sizes can differ between compilers.
  std::mt19937 random(5);
  for (int trial = 0; trial < 300; ++trial) {
    // The 9 is the length of the list above and has to change with it.
    BeautyPixelFormat format = formats[random() % 9];
    std::uint32_t w = 1 + random() % 23;
    std::uint32_t h = 1 + random() % 17;
    BeautyImage source = makePatternImage(w, h, format);
    BeautyRegionImage part = partOf(source, std::int32_t(random() % 7), std::int32_t(random() % 7));
    BeautyRect rect;
    rect.x = part.originX + std::int32_t(random() % w);
    rect.y = part.originY + std::int32_t(random() % h);
    // The size is drawn from what is left to the right of and below the corner. With w = 10 and
    // the corner 7 columns in, 3 remain and the width is 1 to 3. The corner lies inside the part,
    // so the divisor is at least 1.
    rect.width = 1 + std::int32_t(random() % (w - std::uint32_t(rect.x - part.originX)));
    rect.height = 1 + std::int32_t(random() % (h - std::uint32_t(rect.y - part.originY)));
    CountingAllocator allocator;
    BeautyImage target = {};
    ASSERT_EQ(Beauty_ImageAlloc(allocator.get(), &target, 1 + random() % 40, 1 + random() % 40, format),
              FaceStatus_Ok);
    EXPECT_EQ(Beauty_ScaleRegionToImage(&part, &rect, &target), FaceStatus_Ok) << "trial " << trial;
    Beauty_ImageFree(allocator.get(), &target);
    freeImage(&source);
  }
}

TEST(ExtractBoundRegionTest, LumaCopyAndItsSmoothing) {
  BeautyImage source = makePatternImage(40, 30, BeautyFormat_Planar420);
  BeautyRegionImage bound = partOf(source);
  BeautyRect rect = {7, 5, 21, 13};
  // Windows 0 and 1 must give the plain luma copy; 5 must give the smoothed one.
  for (std::int32_t window : {0, 1, 5}) {
    CountingAllocator allocator;
    BeautyImage target = {};
    // The target has the size of the rectangle, so no scaling takes part and each pixel can be
    // compared directly.
    ASSERT_EQ(Beauty_ImageAllocGray(allocator.get(), &target, 21, 13), FaceStatus_Ok);
    ASSERT_EQ(Beauty_ExtractBoundRegion(allocator.get(), &bound, &rect, window, &target), FaceStatus_Ok);
    std::vector<std::uint8_t> expected(21 * 13);
    for (std::uint32_t y = 0; y < 13; ++y)
      for (std::uint32_t x = 0; x < 21; ++x)
        expected[y * 21 + x] = kitPattern(0, 7 + x, 5 + y);
    if (window > 1) {
      BeautyImage oracle = {BeautyFormat_Gray, 21, 13, {{21, expected.data()}, {}, {}, {}}};
      // The smoothing equals four passes of the box filter, each run over the result of the one
      // before. The oracle works in place on the expected bytes, so another number of passes would
      // show in the comparison.
      for (int pass = 0; pass < 4; ++pass)
        Beauty_BoxFilter(allocator.get(), &oracle, nullptr, window);
    }
    EXPECT_EQ(std::memcmp(target.planes[0].data, expected.data(), expected.size()), 0) << "window " << window;
    Beauty_ImageFree(allocator.get(), &target);
    EXPECT_EQ(allocator.live(), 0);
  }
  freeImage(&source);
}

TEST(ExtractBoundRegionTest, PackedLumaAndFailuresReleaseTheTarget) {
  BeautyImage packed = makePatternImage(10, 4, BeautyFormat_CbYCrY);
  BeautyRegionImage bound = partOf(packed);
  BeautyRect rect = {3, 1, 5, 2};
  CountingAllocator allocator;
  BeautyImage target = {};
  ASSERT_EQ(Beauty_ImageAllocGray(allocator.get(), &target, 5, 2), FaceStatus_Ok);
  ASSERT_EQ(Beauty_ExtractBoundRegion(allocator.get(), &bound, &rect, 0, &target), FaceStatus_Ok);
  // Luma sits at the odd bytes of this packed format: target column 0 shows source column 3, at
  // byte 2 * 3 + 1 = 7. Row 1 of the target is row 2 of the source.
  for (std::uint32_t x = 0; x < 5; ++x)
    EXPECT_EQ(byteAt(target, 0, x, 1), kitPattern(0, 2 * (3 + x) + 1, 2));

  BeautyRect outside = {8, 1, 5, 2};
  // Columns 8 to 12 do not fit in a width of 10. The target from the successful call above is
  // still allocated at this point; the failure frees it and clears its format, so the test does
  // not free it again.
  EXPECT_EQ(Beauty_ExtractBoundRegion(allocator.get(), &bound, &outside, 0, &target), FaceStatus_BadArgument);
  EXPECT_EQ(target.format, 0u);
  EXPECT_EQ(allocator.live(), 0);

  BeautyImage grey = makePatternImage(10, 4, BeautyFormat_Gray);
  BeautyRegionImage greyBound = partOf(grey);
  ASSERT_EQ(Beauty_ImageAllocGray(allocator.get(), &target, 5, 2), FaceStatus_Ok);
  // A grey source is refused here although the scaling functions accept one. The target is freed
  // for this status as well.
  EXPECT_EQ(Beauty_ExtractBoundRegion(allocator.get(), &greyBound, &rect, 0, &target),
            FaceStatus_Unsupported);
  EXPECT_EQ(allocator.live(), 0);

  BeautyImage planar = makePatternImage(40, 30, BeautyFormat_Planar420);
  BeautyRegionImage planarBound = partOf(planar);
  BeautyRect area = {0, 0, 30, 20};
  // The caller's target is allocated before the failing allocation and freed by the failure.
  expectEveryAllocationFailure(
      [&](FaceAllocator *a) {
        // The first failure point is the target itself, and its status is passed on. Later ones
        // fall inside the extraction, which frees the target. The release below then frees it once
        // more, which works because the failure has left it empty.
        FaceEngineStatus status = Beauty_ImageAllocGray(a, &target, 30, 20);
        return status != FaceStatus_Ok ? status
                                       : Beauty_ExtractBoundRegion(a, &planarBound, &area, 5, &target);
      },
      [&](FaceAllocator *a) { Beauty_ImageFree(a, &target); });
  freeImage(&planar);
  freeImage(&grey);
  freeImage(&packed);
}

} // namespace

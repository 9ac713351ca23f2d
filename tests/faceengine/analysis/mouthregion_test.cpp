/*
 * Checks the steps that read a mouth out of a picture: stretching a line of rows to another width,
 * correlating a column with a small kernel, cutting luma and Cr grids around a centre, and marking
 * the opening between the lips in a mask. The inputs are small arrays painted by formula, so the
 * expected numbers can be worked out by hand. Outputs often start from a marker such as -5 or 7
 * that no right answer contains, which shows cells that were left alone. The opening tests also
 * expect no live blocks at the end, on failure as on success.
 */
#include "faceengine/analysis/mouthregion.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/faceengine/analysis/analysistestkit.h"

namespace {

// The target length is the length of want, so the two sizes alone decide whether a case stretches,
// shrinks or copies.
struct ResampleCase {
  std::vector<std::int32_t> src;
  std::vector<std::int32_t> want;
};

class Resample : public ::testing::TestWithParam<ResampleCase> {};

TEST_P(Resample, StretchesShrinksOrCopies) {
  const ResampleCase &c = GetParam();
  std::vector<std::int32_t> dst(c.want.size(), -1);
  Beauty_ResampleIntArray(c.src.data(), static_cast<std::int32_t>(c.src.size()), dst.data(),
                          static_cast<std::int32_t>(dst.size()));
  EXPECT_EQ(dst, c.want);
}

// Doubling four entries carries the last segment on past its end in half steps, 40, 60, 80 and
// then 100, rather than holding at 80. Halving six entries takes those at indexes 0, 2 and 4 as
// they are, 10, 40 and 160, without averaging.
INSTANTIATE_TEST_SUITE_P(Arrays, Resample,
                         ::testing::Values(ResampleCase{{10, 20, 40, 80}, {10, 10, 20, 20, 40, 60, 80, 100}},
                                           ResampleCase{{10, 20, 40, 80, 160, 320}, {10, 40, 160}},
                                           ResampleCase{{3, 1, 4}, {3, 1, 4}},
                                           // A single entry has no segment: it is repeated.
                                           ResampleCase{{7}, {7, 7, 7}}));

TEST(ColumnCorrelate, NineRowsUseTheOneTapKernel) {
  // Column 0 stays flat and would correlate to 0, so a profile of sixes also proves that column 1
  // was the one read.
  std::vector<std::uint8_t> data(9 * 2, 128);
  for (int y = 0; y < 9; ++y)
    data[static_cast<std::size_t>(y * 2 + 1)] = static_cast<std::uint8_t>(128 + 3 * y);
  // The reach grows with the height, and nine rows are the fewest that give 1: eight would give 19
  // / 20 = 0. A reach of 1 needs the 2 * 1 + 1 = 3 kernel entries.
  const std::int32_t r = (9 + 11) / 20, kernel[3] = {-1, 0, 1};
  ASSERT_EQ(r, 1);
  std::vector<std::int32_t> profile(9, -5);
  Beauty_ColumnCorrelate(data.data(), 2, 9, 1, kernel, 3, profile.data());
  // Each inner row gives 3 * (y + 1) - 3 * (y - 1) = 6. Rows 0 and 8 lack a neighbour on one side
  // and are not written, so they keep their -5.
  EXPECT_EQ(profile, (std::vector<std::int32_t>{-5, 6, 6, 6, 6, 6, 6, 6, -5}));
}

// A mouth record over a grid: mouth line at row 5, lips at rows 2 and 8, corners at the given columns.
struct MouthRecord {
  MouthRecord(std::int32_t width, std::int32_t faceWidth, std::int32_t left, std::int32_t right)
      : upper(static_cast<std::size_t>(width), 2), lower(static_cast<std::size_t>(width), 8),
        line(static_cast<std::size_t>(width), 5) {
    // The record only points into the vectors of this object, which own the lines. Use it in place
    // while the object lives, and do not pass its lines to Beauty_Free; a copied object would
    // still point at the first one's vectors.
    mouth.upperLip = upper.data();
    mouth.lowerLip = lower.data();
    mouth.mouthLine = line.data();
    mouth.gridWidth = width;
    mouth.faceWidth = faceWidth;
    mouth.leftCorner = left;
    mouth.rightCorner = right;
    mouth.done = 1;
  }
  std::vector<std::int32_t> upper, lower, line;
  BeautyMouthAnalysis mouth{};
};

TEST(MouthOpening, BrightOpeningBetweenRedLipsIsTeeth) {
  TestLibrary t;
  const std::int32_t w = 12, h = 11, size[2] = {w, h}, faceWidth = 40;
  std::vector<std::uint8_t> luma(w * h, 60), chroma(w * h, 128);
  for (std::int32_t x = 0; x < w; ++x) {
    // Red lips fill rows 1-3 and 7-9; rows 4-6 between them are bright and neutral, and the
    // record's mouth line at row 5 runs through their middle.
    for (std::int32_t y : {1, 2, 3, 7, 8, 9})
      chroma[static_cast<std::size_t>(y * w + x)] = 170;
    for (std::int32_t y = 4; y <= 6; ++y)
      luma[static_cast<std::size_t>(y * w + x)] = 200;
  }
  MouthRecord record(w, faceWidth, 1, 10);
  std::vector<std::uint8_t> mask(w * h, 7);
  std::vector<std::int32_t> upper(w, -1), lower(w, -1);
  EXPECT_EQ(Beauty_FindMouthOpening(&t.library.allocator, &faceWidth, size, luma.data(), chroma.data(),
                                    &record.mouth, mask.data(), upper.data(), lower.data()),
            FaceStatus_Ok);
  for (std::int32_t x = 0; x < w; ++x) {
    EXPECT_LE(upper[x], 5);
    EXPECT_GE(lower[x], 5);
  }
  std::int32_t marked = 0;
  // The mask started as sevens, so a pixel that was never written fails the check for 0 or 1. As
  // the rest are 0 or 1, their sum is the number of marked pixels, out of 36 in the opening.
  for (std::int32_t i = 0; i < w * h; ++i) {
    EXPECT_TRUE(mask[static_cast<std::size_t>(i)] == 0 || mask[static_cast<std::size_t>(i)] == 1);
    marked += mask[static_cast<std::size_t>(i)];
    if (mask[static_cast<std::size_t>(i)]) {
      EXPECT_EQ(luma[static_cast<std::size_t>(i)], 200) << "only the bright opening is teeth";
    }
  }
  EXPECT_GT(marked, 8);
  EXPECT_EQ(t.test.liveBlocks.load(), 0);
}

TEST(MouthOpening, DegenerateRecordsFindNothing) {
  TestLibrary t;
  const std::int32_t w = 6, h = 9, size[2] = {w, h};
  // Luma and chroma are flat, so no lip edge exists and the results depend on the record alone.
  std::vector<std::uint8_t> luma(w * h, 200), chroma(w * h, 128), mask(w * h, 7);
  const std::int32_t faceWidth = 30;
  // A record without a face width would divide by zero; corners far outside the grid are clamped.
  MouthRecord noWidth(w, 0, 0, 5), outside(w, 30, -40, 400);
  EXPECT_EQ(Beauty_FindMouthOpening(&t.library.allocator, &faceWidth, size, luma.data(), chroma.data(),
                                    &noWidth.mouth, mask.data(), nullptr, nullptr),
            FaceStatus_NothingFound);
  EXPECT_EQ(mask, std::vector<std::uint8_t>(w * h, 0));
  // Finding nothing does not mean an empty mask here: the line's row is still marked, across the
  // full width because corners -40 and 400 clamp to columns 0 and 5. The call before left the mask
  // at zero, so these ones come from this call.
  EXPECT_EQ(Beauty_FindMouthOpening(&t.library.allocator, &faceWidth, size, luma.data(), chroma.data(),
                                    &outside.mouth, mask.data(), nullptr, nullptr),
            FaceStatus_NothingFound);
  for (std::int32_t i = 0; i < w * h; ++i)
    EXPECT_EQ(mask[static_cast<std::size_t>(i)], i / w == 5 ? 1 : 0) << "a closed mouth marks its line only";
  // The line outputs may be null, as in the calls above, but the mask may not.
  EXPECT_EQ(Beauty_FindMouthOpening(&t.library.allocator, &faceWidth, size, luma.data(), chroma.data(),
                                    &outside.mouth, nullptr, nullptr, nullptr),
            FaceStatus_BadArgument);
  EXPECT_EQ(t.test.liveBlocks.load(), 0);
}

TEST(MouthOpening, MissingScratchLeavesTheOutputs) {
  const std::int32_t w = 6, h = 9, size[2] = {w, h}, faceWidth = 30;
  std::vector<std::uint8_t> luma(w * h, 200), chroma(w * h, 128), mask(w * h, 7);
  MouthRecord record(w, 30, 0, 5);
  // Fails the first and then the second allocation; in the second round the block already obtained
  // must be released again.
  for (std::uint32_t failAt : {1u, 2u}) {
    TestLibrary t(failAt);
    std::vector<std::int32_t> upper(w, -1), lower(w, -1);
    EXPECT_EQ(Beauty_FindMouthOpening(&t.library.allocator, &faceWidth, size, luma.data(), chroma.data(),
                                      &record.mouth, mask.data(), upper.data(), lower.data()),
              FaceStatus_OutOfMemory);
    // The lip lines keep their -1, yet the mask is cleared even when memory runs out, so a caller
    // cannot count on its old contents.
    EXPECT_EQ(upper, std::vector<std::int32_t>(w, -1));
    EXPECT_EQ(mask, std::vector<std::uint8_t>(w * h, 0));
    EXPECT_EQ(t.test.liveBlocks.load(), 0);
  }
}

TEST(MouthRegion, PackedCbFirstTakesOddLumaAndTheVByte) {
  TestLibrary t;
  AnalysisPicture picture(BeautyFormat_CbYCrY, 16, 8);
  for (std::int32_t y = 0; y < 8; ++y)
    for (std::int32_t x = 0; x < 16; ++x) {
      // The largest luma is 10 * 15 + 7 = 157, so nothing wraps in a byte, and the tens tell the
      // column while the units tell the row.
      picture.setLuma(x, y, static_cast<std::uint8_t>(10 * x + y));
      picture.setCr(x, y, static_cast<std::uint8_t>(200 + y));
    }
  // Cb bytes hold a value that would show if they were read.
  for (std::size_t i = 0; i < picture.pixels.size(); i += 4)
    picture.pixels[i] = 3;
  const std::int32_t centre[2] = {4, 4}, size[2] = {4, 2};
  std::uint8_t *luma = nullptr, *chroma = nullptr;
  ASSERT_EQ(Beauty_AnalyseMouthRegion(&t.library.allocator, &picture.image, centre, size, 0, 1, &luma, &chroma),
            FaceStatus_Ok);
  // Grid (j, i) shows (centre.x + j - 2, centre.y + i - 1).
  EXPECT_EQ(luma[0], 10 * 2 + 3);
  // Index 5 in a grid 4 wide is row 1, column 1, which shows pixel (3, 4).
  EXPECT_EQ(luma[5], 10 * 3 + 4);
  EXPECT_EQ(chroma[0], 203);
  EXPECT_EQ(chroma[7], 204);
  // Both planes were allocated by the call and belong to the caller.
  Beauty_Free(t.allocator(), luma);
  Beauty_Free(t.allocator(), chroma);
}

TEST(MouthRegion, EmptyGridOrOutsideCentreFindsNothing) {
  TestLibrary t;
  AnalysisPicture picture(BeautyFormat_YCbYCr, 16, 8);
  // Column 16 is one past the last column of a picture 16 wide, the nearest centre that is outside
  // on the right.
  const std::int32_t centre[2] = {4, 4}, outside[2] = {16, 4}, empty[2] = {0, 5}, size[2] = {4, 2};
  std::uint8_t *luma = nullptr, *chroma = nullptr;
  EXPECT_EQ(Beauty_AnalyseMouthRegion(&t.library.allocator, &picture.image, centre, empty, 0, 1, &luma, &chroma),
            FaceStatus_NothingFound);
  EXPECT_EQ(Beauty_AnalyseMouthRegion(&t.library.allocator, &picture.image, outside, size, 0, 1, &luma, &chroma),
            FaceStatus_NothingFound);
  AnalysisPicture gray(BeautyFormat_Gray, 16, 8);
  EXPECT_EQ(Beauty_AnalyseMouthRegion(&t.library.allocator, &gray.image, centre, size, 0, 1, &luma, &chroma),
            FaceStatus_Unsupported);
  EXPECT_EQ(t.test.liveBlocks.load(), 0);
}

} // namespace

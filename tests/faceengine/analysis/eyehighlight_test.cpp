/*
 * Checks the search for a bright spot in an eye rectangle. The tests draw into a uniform picture,
 * call Beauty_FindEyeHighlight and look at the status and, where it matters, at the point, which
 * is preset to -1 so that an unwritten result can be told apart. The allocator's counters show
 * that the working memory is given back.
 */
#include "faceengine/analysis/eyehighlight.h"

#include <gtest/gtest.h>

#include "tests/faceengine/analysis/analysistestkit.h"

namespace {

struct HighlightCase {
  const char *name;
  BeautyPixelFormat format;
  std::uint8_t spot;
  FaceEngineStatus want;
};

class Highlight : public ::testing::TestWithParam<HighlightCase> {};

// A one-pixel spot at rectangle-relative (3, 4) of a rectangle at (100, 50).
TEST_P(Highlight, OnePixelSpot) {
  const HighlightCase &c = GetParam();
  TestLibrary t;
  AnalysisPicture picture(c.format, 140, 80, 90);
  picture.setLuma(103, 54, c.spot);
  // Chroma at white across the rectangle must not count as luma.
  for (std::int32_t y = 50; y < 70; ++y)
    for (std::int32_t x = 100; x < 120; ++x)
      picture.setCr(x, y, 255);
  const BeautyRect rect = {100, 50, 20, 20};
  BeautyPoint point = {-1, -1};
  EXPECT_EQ(Beauty_FindEyeHighlight(t.allocator(), &picture.image, &rect, &point), c.want);
  if (c.want == FaceStatus_Ok) {
    // The spot at (103, 54) is reported one further on both axes, and in picture coordinates, not
    // relative to the rectangle.
    EXPECT_EQ(point.x, 104);
    EXPECT_EQ(point.y, 55);
  } else {
    EXPECT_EQ(point.x, -1);
  }
  EXPECT_EQ(t.test.liveBlocks.load(), 0);
}

// The two planar cases mark the limit: luma 241 counts as a highlight, 240 does not.
INSTANTIATE_TEST_SUITE_P(Spots, Highlight,
                         ::testing::Values(HighlightCase{"planar", BeautyFormat_Planar420, 241, FaceStatus_Ok},
                                           HighlightCase{"dim", BeautyFormat_Planar420, 240, FaceStatus_Failed},
                                           HighlightCase{"ycbycr", BeautyFormat_YCbYCr, 250, FaceStatus_Ok},
                                           HighlightCase{"cbycry", BeautyFormat_CbYCrY, 250, FaceStatus_Ok}),
                         [](const ::testing::TestParamInfo<HighlightCase> &p) { return std::string(p.param.name); });

// Every pixel is above the limit here, so brightness alone does not make a spot.
TEST(Highlight, WhiteRectangleIsNoSpot) {
  TestLibrary t;
  AnalysisPicture picture(BeautyFormat_Planar420, 40, 40, 255);
  const BeautyRect rect = {5, 5, 10, 10};
  BeautyPoint point = {-1, -1};
  EXPECT_EQ(Beauty_FindEyeHighlight(t.allocator(), &picture.image, &rect, &point), FaceStatus_Failed);
}

TEST(Highlight, EqualSpotsTakeTheFirstRegion) {
  TestLibrary t;
  AnalysisPicture picture(BeautyFormat_Planar420, 40, 40, 80);
  // This spot is higher up but further right than the next one, so the result tells row order from
  // column order.
  picture.setLuma(12, 14, 250);
  picture.setLuma(4, 16, 250);
  const BeautyRect rect = {0, 0, 20, 20};
  BeautyPoint point = {-1, -1};
  ASSERT_EQ(Beauty_FindEyeHighlight(t.allocator(), &picture.image, &rect, &point), FaceStatus_Ok);
  // Regions are labelled row by row: the upper spot comes first.
  EXPECT_EQ(point.x, 13);
  EXPECT_EQ(point.y, 15);
}

TEST(Highlight, MissingTableIsOutOfMemory) {
  TestLibrary t(1);
  AnalysisPicture picture(BeautyFormat_Planar420, 20, 20, 80);
  const BeautyRect rect = {0, 0, 20, 20};
  BeautyPoint point{};
  EXPECT_EQ(Beauty_FindEyeHighlight(t.allocator(), &picture.image, &rect, &point), FaceStatus_OutOfMemory);
}

} // namespace

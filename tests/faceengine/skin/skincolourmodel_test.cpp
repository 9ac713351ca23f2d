#include <gtest/gtest.h>

#include "faceengine/skin/skincolourmodel.h"
#include "tests/faceengine/skin/skinfixture.h"

namespace {

TEST(SkinColourModel, NearestPowerOfTwoTakesTheSmallerOnTies) {
  struct Case {
    std::int32_t n, expected;
  };
  for (const Case &c : {Case{-5, 1}, Case{0, 1}, Case{1, 1}, Case{3, 2}, Case{5, 4}, Case{6, 4}, Case{7, 8},
                        Case{12, 8}, Case{13, 16}}) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(Beauty_NearestPowerOfTwo(c.n), c.expected);
  }
}

TEST(SkinColourModel, RectangleHelpersStayInsideTheImage) {
  BeautyRect r = {120, -4, 30, 10};
  Beauty_ClampRectToImage(&r, 100, 50);
  EXPECT_EQ(r.x, 99);
  EXPECT_EQ(r.y, 0);
  EXPECT_EQ(r.width, 1);
  EXPECT_EQ(r.height, 10);
  // A left offset past the edge stops at 0, and 4:2:0 never yields an odd value.
  const BeautyRect in = {3, 5, 21, 17};
  BeautyRect out;
  Beauty_OffsetRectClamped(&out, &in, -3, -9, 3, 9, 40, 25, BeautyFormat_Planar420);
  EXPECT_EQ(out.x, 0);
  EXPECT_EQ(out.y, 2);
  EXPECT_EQ(out.width, 38);
  EXPECT_EQ(out.height, 22);
  for (std::int32_t v : {out.x, out.y, out.width, out.height})
    EXPECT_EQ(v % 2, 0);
}

TEST(SkinColourModel, StatisticsLeaveOutGreyAndBlueAndMeasureTheRest) {
  // Left half grey, right half two skin colours in alternate rows.
  TestPhoto photo(BeautyFormat_Planar444, 16, 8, [](std::int32_t x, std::int32_t y) {
    if (x < 8)
      return Colour{200, 128, 128};
    return y % 2 ? Colour{140, 110, 150} : Colour{160, 114, 154};
  });
  std::int32_t means[3], cov[9];
  const BeautyRect grey = {0, 0, 8, 8};
  EXPECT_EQ(Beauty_SkinColourStats(&photo.image, &grey, means, cov), FaceStatus_NothingFound);
  const BeautyRect all = {0, 0, 16, 8};
  ASSERT_EQ(Beauty_SkinColourStats(&photo.image, &all, means, cov), FaceStatus_Ok);
  EXPECT_EQ(means[0], 150);
  EXPECT_EQ(means[1], 112);
  EXPECT_EQ(means[2], 152);
  // Variances 100, 4, 4; Y, Cb and Cr move together.
  EXPECT_EQ(cov[0], 100);
  EXPECT_EQ(cov[4], 4);
  EXPECT_EQ(cov[1], 20);
  EXPECT_EQ(cov[3], 20);
  const BeautyRect outside = {10, 0, 8, 8};
  EXPECT_EQ(Beauty_SkinColourStats(&photo.image, &outside, means, cov), FaceStatus_BadArgument);
}

// The mask painted from the default model: the model's own colour is full skin, a far colour none.
TEST(SkinColourModel, MaskFromTheDefaultModelMarksSkinColours) {
  TestPhoto photo(BeautyFormat_Planar420, 32, 16, [](std::int32_t x, std::int32_t) {
    return x < 16 ? Colour{130, 114, 147} : Colour{60, 200, 60};
  });
  SkinRig rig(&photo.image, {});
  rig.library.skin.workingImage = photo.image;
  ASSERT_EQ(Beauty_ImageAllocGray(rig.library.allocator, &rig.library.skin.skinMask, 16, 8), FaceStatus_Ok);
  std::fill_n(rig.library.skin.skinMask.planes[0].data, 16 * 8, 7);
  std::int64_t luma = 0, distance = 0;
  ASSERT_EQ(Beauty_EstimateSkinColour(&rig.library, nullptr, &luma, &distance), FaceStatus_Ok);
  EXPECT_EQ(luma, 130 * 4096);
  EXPECT_EQ(distance, 557 * 4096);
  const std::uint8_t *m = rig.library.skin.skinMask.planes[0].data;
  EXPECT_EQ(m[0], 255);
  // The farthest colour is at the largest distance and keeps what the mask held.
  EXPECT_EQ(m[15], 7);
  // A uniform image has no distance to scale by.
  TestPhoto flat(BeautyFormat_Planar420, 32, 16, [](std::int32_t, std::int32_t) {
    return Colour{130, 114, 147};
  });
  rig.library.skin.workingImage = flat.image;
  EXPECT_EQ(Beauty_EstimateSkinColour(&rig.library, nullptr, &luma, &distance), FaceStatus_NothingFound);
  rig.library.skin.workingImage = {};
  Beauty_ImageFree(rig.library.allocator, &rig.library.skin.skinMask);
  EXPECT_EQ(rig.liveBlocks(), 0);
}

// A face's own measurement: its skin is marked, the background is not, in every format alike.
TEST(SkinColourModel, FaceMeasurementMarksTheFaceInEveryFormat) {
  SkinScene scene;
  scene.skin = {{60, 40, 30, 36}};
  for (BeautyPixelFormat f : {BeautyFormat_Planar444, BeautyFormat_Planar422, BeautyFormat_Planar420,
                              BeautyFormat_SemiPlanar420, BeautyFormat_YCbYCr, BeautyFormat_CbYCrY}) {
    SCOPED_TRACE(f);
    TestPhoto photo(f, 120, 80, scene);
    SkinRig rig(&photo.image, {{30, 4, 60, 72}});
    rig.library.skin.workingImage = photo.image;
    ASSERT_EQ(Beauty_ImageAllocGray(rig.library.allocator, &rig.library.skin.skinMask, 60, 40),
              FaceStatus_Ok);
    std::fill_n(rig.library.skin.skinMask.planes[0].data, 60 * 40, 0);
    std::int64_t luma = 0, distance = 0;
    ASSERT_EQ(Beauty_EstimateSkinColour(&rig.library, &rig.work[0], &luma, &distance), FaceStatus_Ok);
    EXPECT_NEAR(static_cast<double>(luma) / 4096, 150, 2);
    EXPECT_NEAR(static_cast<double>(distance) / 4096, (110 - 128) * (110 - 128) + (155 - 128) * (155 - 128),
                80);
    const std::uint8_t *m = rig.library.skin.skinMask.planes[0].data;
    EXPECT_GT(m[20 * 60 + 30], 150);
    EXPECT_LT(m[2 * 60 + 2], 20);
    rig.library.skin.workingImage = {};
    Beauty_ImageFree(rig.library.allocator, &rig.library.skin.skinMask);
  }
}

} // namespace

/*
 * Checks the colour correction of a skin crop and the levels derived from it. Statistics give each
 * channel a ratio per brightness band, and these ratios become three gain curves of 256 entries,
 * red, green, then blue, where 1024 means no change. Beauty_SkinColourBalance covers the way from
 * image to curves in one call, and the level functions rate the result from 1 to 5, with 5 for
 * nothing to correct. Flat one-colour images keep the expected numbers exact. Ratios and curves
 * belong to the caller, who frees them with the allocator that made them.
 */
#include "faceengine/skinpass/colourbalance.h"

#include <gtest/gtest.h>

#include "faceengine/kit/facetestallocator.h"
#include "faceengine/skinpass/skinlevels.h"

namespace {

// The caller frees the planes with the built-in allocator. Rows are reached through the stride,
// which may be larger than 3 * w.
BeautyImage rgbImage(std::uint32_t w, std::uint32_t h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  BeautyImage image = {};
  EXPECT_EQ(Beauty_ImageAlloc(FaceAllocator_Builtin(), &image, w, h, BeautyFormat_Rgb24), 0);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      std::uint8_t *px = image.planes[0].data + y * image.planes[0].stride + 3 * x;
      px[0] = r;
      px[1] = g;
      px[2] = b;
    }
  return image;
}

TEST(BandColour, GrayCropGains) {
  FaceAllocator *allocator = FaceAllocator_Builtin();
  BeautyImage gray = rgbImage(50, 40, 128, 128, 128);
  SkinBandRatios *ratios = nullptr;
  ASSERT_EQ(Beauty_BandColourStats(allocator, &gray, &ratios), 0);
  // With a single grey value only one band holds pixels, band 3, and equal channels give it a
  // ratio of 1024.
  EXPECT_EQ(ratios->ratio[0][3], 1024);
  EXPECT_EQ(ratios->ratio[0][2], 1311);
  std::int32_t *curves = nullptr;
  ASSERT_EQ(Beauty_BandGainCurves(allocator, ratios, &curves), 0);
  // Building the curves also rewrites the ratios passed in. Red in band 3 was 1024, 287 below band
  // 2's 1311, and is pulled up to 154 below it, 1157; green keeps its 1024.
  EXPECT_EQ(ratios->ratio[0][3], 1311 - 154);
  EXPECT_EQ(ratios->ratio[1][3], 1024);
  // Band 3's knot sits at 150.
  EXPECT_EQ(curves[150], 1124);
  EXPECT_EQ(curves[256 + 150], 870);
  EXPECT_EQ(curves[512 + 150], 860);
  // The correction stays local: 43 levels to either side of 150, at 107 and 193, the red and blue
  // gains are back at 1024.
  for (int k : {0, 21, 64, 107, 193, 235, 255}) {
    EXPECT_EQ(curves[k], 1024) << k;
    EXPECT_EQ(curves[512 + k], 1024) << k;
  }
  Beauty_Free(allocator, curves);
  Beauty_Free(allocator, ratios);
  Beauty_ImageFree(allocator, &gray);
}

TEST(BandColour, JumpLimitsOnlyForRedInTheDarkBands) {
  SkinBandRatios ratios = {};
  for (int k = 0; k < 3; ++k)
    for (int b = 0; b < SkinBandCount; ++b)
      ratios.ratio[k][b] = 1000;
  // These three stand 300 above neighbours of 1000. The two red ones are cut to 1000 + 154; the
  // green one in band 1 keeps its 1300.
  ratios.ratio[0][3] = 1300;
  ratios.ratio[0][1] = 1300;
  ratios.ratio[1][1] = 1300;
  std::int32_t *curves = nullptr;
  ASSERT_EQ(Beauty_BandGainCurves(FaceAllocator_Builtin(), &ratios, &curves), 0);
  EXPECT_EQ(ratios.ratio[0][3], 1154);
  EXPECT_EQ(ratios.ratio[0][1], 1154);
  EXPECT_EQ(ratios.ratio[1][1], 1300);
  Beauty_Free(FaceAllocator_Builtin(), curves);
}

TEST(BandColour, BlackBandTakesItsTargets) {
  FaceAllocator *allocator = FaceAllocator_Builtin();
  BeautyImage black = rgbImage(20, 20, 0, 0, 0);
  SkinBandRatios *ratios = nullptr;
  ASSERT_EQ(Beauty_BandColourStats(allocator, &black, &ratios), 0);
  // Black has no brightness to divide by, so the ratios of its band must equal the target table.
  for (int k = 0; k < 3; ++k)
    EXPECT_EQ(ratios->ratio[k][0], kSkinTargetRatios[k][0]);
  Beauty_Free(allocator, ratios);
  Beauty_ImageFree(allocator, &black);
}

TEST(SkinColourBalance, StrongColourIsLeftAloneAndNeutral) {
  FaceAllocator *allocator = FaceAllocator_Builtin();
  BeautyImage red = rgbImage(30, 20, 255, 0, 0);
  std::int32_t *curves = nullptr;
  ASSERT_EQ(Beauty_SkinColourBalance(allocator, &red, &curves), 0);
  for (int i = 0; i < 768; ++i)
    ASSERT_EQ(curves[i], 1024) << i;
  // The image is passed by a writable pointer, so its first pixel is checked as well as the
  // curves.
  EXPECT_EQ(red.planes[0].data[0], 255);
  EXPECT_EQ(red.planes[0].data[1], 0);
  EXPECT_EQ(Beauty_SkinColourLevel(curves), 5);
  Beauty_Free(allocator, curves);
  Beauty_ImageFree(allocator, &red);
}

TEST(SkinColourBalance, PaleSkinIsCorrectedAndFaded) {
  FaceAllocator *allocator = FaceAllocator_Builtin();
  BeautyImage pale = rgbImage(40, 40, 150, 140, 140);
  std::int32_t *curves = nullptr;
  ASSERT_EQ(Beauty_SkinColourBalance(allocator, &pale, &curves), 0);
  for (int c = 0; c < 3; ++c) {
    // The gains return to neutral at black and from 230 up, so the correction ends in neither a
    // tinted shadow nor a tinted highlight.
    EXPECT_EQ(curves[256 * c], 1024);
    for (int k = 230; k < 256; ++k)
      ASSERT_EQ(curves[256 * c + k], 1024);
  }
  EXPECT_GT(curves[150], 1024);       // more red
  EXPECT_LT(curves[512 + 150], 1024); // less blue
  EXPECT_LT(Beauty_SkinColourLevel(curves), 5);
  Beauty_Free(allocator, curves);
  Beauty_ImageFree(allocator, &pale);
}

TEST(SkinColourBalance, Failures) {
  BeautyImage empty = {};
  std::int32_t *curves = nullptr;
  EXPECT_EQ(Beauty_SkinColourBalance(FaceAllocator_Builtin(), &empty, &curves), -6);
  BeautyImage pale = rgbImage(40, 40, 150, 140, 140);
  // The image comes from the built-in allocator, so failAt counts only the blocks of the balance
  // itself. All four rounds must fail, so the call has to take at least four blocks, release those
  // it got and leave the curves pointer null.
  for (std::uint32_t failAt = 1; failAt <= 4; ++failAt) {
    FaceTestAllocator test;
    FaceTestAllocator_Init(&test, failAt);
    EXPECT_EQ(Beauty_SkinColourBalance(FaceTestAllocator_Base(&test), &pale, &curves), 253);
    EXPECT_EQ(test.liveBlocks.load(), 0);
    EXPECT_EQ(curves, nullptr);
  }
  Beauty_ImageFree(FaceAllocator_Builtin(), &pale);
}

TEST(SkinLevels, ToneAndColourLevels) {
  std::uint8_t identity[256], lifted[256];
  for (int k = 0; k < 256; ++k) {
    identity[k] = std::uint8_t(k);
    // The sum in numbers: 248 levels rise by 8, which is 1984, and the last eight rise by 7 down
    // to 0, which adds 28.
    lifted[k] = std::uint8_t(std::min(255, k + 8)); // a lift sum of 2012: b = 2
  }
  struct Case {
    std::uint8_t faceLow, faceHigh, lowAnchor, highAnchor;
    const std::uint8_t *curve;
    std::uint8_t level;
  } cases[] = {
      {0, 255, 0, 255, identity, 5},   // c = 255, no lift
      {60, 200, 60, 200, identity, 4}, // c <= 220, no lift
      {0, 255, 0, 255, lifted, 4},
      {60, 200, 60, 200, lifted, 3},
  };
  // The two deductions add up: a narrow range costs one level and the lift another, so both
  // together give 3.
  for (const Case &c : cases) {
    FaceToneAnalysis tone = {const_cast<std::uint8_t *>(c.curve),
                             const_cast<std::uint8_t *>(c.curve),
                             c.lowAnchor,
                             c.highAnchor,
                             c.faceLow,
                             c.faceHigh,
                             0};
    EXPECT_EQ(Beauty_SkinToneLevel(tone), c.level) << int(c.faceLow);
  }
  std::int32_t curves[768];
  // The same offset on all 768 gains: 48 is a gain about 4.7 percent too high and already costs
  // two levels.
  for (std::int32_t deviation : {0, 48, 200}) {
    for (int i = 0; i < 768; ++i)
      curves[i] = 1024 + deviation;
    EXPECT_EQ(Beauty_SkinColourLevel(curves), deviation == 0 ? 5 : deviation == 48 ? 3 : 1);
  }
}

} // namespace

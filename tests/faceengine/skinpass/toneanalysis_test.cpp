/*
 * Pins down exact results of the tone analysis on synthetic bytes and flat pictures, where the
 * answer can be known in advance. The levels of a byte array come first, then the curves built
 * from a whole picture and a face copy, then the stretch table made from a curve and two levels.
 * Refused input is expected to return -4 and a failed allocation -3. Curves and tables belong to
 * the caller, so the tests hand them back to the allocator that made them.
 */
#include "faceengine/skinpass/toneanalysis.h"

#include <gtest/gtest.h>

#include <vector>

#include "faceengine/kit/facetestallocator.h"

namespace {

struct Levels {
  std::uint8_t low, high, middle;
};

// EXPECT_EQ doesn't stop the helper: after a failed call it still returns, and levels left at
// their initial zero match none of the expected values.
Levels levelsOf(const std::vector<std::uint8_t> &bytes) {
  Levels l = {};
  EXPECT_EQ(Beauty_ByteLevels(FaceAllocator_Builtin(), bytes.data(), std::uint32_t(bytes.size()), &l.low,
                              &l.high, &l.middle),
            0);
  return l;
}

// The caller owns the planes and must release them with Beauty_ImageFree.
BeautyImage rgbFilled(std::uint32_t w, std::uint32_t h, std::uint8_t value) {
  BeautyImage image = {};
  EXPECT_EQ(Beauty_ImageAlloc(FaceAllocator_Builtin(), &image, w, h, BeautyFormat_Rgb24), 0);
  // Rows start a stride apart, which may exceed w * 3, so whole strides are filled, padding
  // included.
  for (std::uint32_t y = 0; y < h; ++y)
    std::fill_n(image.planes[0].data + y * image.planes[0].stride, image.planes[0].stride, value);
  return image;
}

// Flat input shows the limits: low reaches 50 even for pure white, and high stays at 230 even for
// pure black.
TEST(ToneLevels, Extremes) {
  Levels black = levelsOf(std::vector<std::uint8_t>(1000, 0));
  EXPECT_EQ(black.low, 1);
  EXPECT_EQ(black.high, 230);
  EXPECT_EQ(black.middle, 1);
  Levels white = levelsOf(std::vector<std::uint8_t>(1000, 255));
  EXPECT_EQ(white.low, 50);
  EXPECT_EQ(white.high, 254);
  EXPECT_EQ(white.middle, 254);
}

TEST(ToneLevels, Ramp) {
  std::vector<std::uint8_t> ramp;
  // 40 rounds of 256 values give 10240 bytes; 5120 of them lie below 128, hence the middle.
  for (int r = 0; r < 40; ++r)
    for (int v = 0; v < 256; ++v)
      ramp.push_back(std::uint8_t(v));
  Levels l = levelsOf(ramp);
  EXPECT_EQ(l.low, 1);
  EXPECT_EQ(l.high, 254);
  EXPECT_EQ(l.middle, 128);
}

TEST(ToneLevels, Refusals) {
  std::uint8_t byte = 0, a, b, c;
  FaceAllocator *allocator = FaceAllocator_Builtin();
  EXPECT_EQ(Beauty_ByteLevels(allocator, &byte, 0, &a, &b, &c), -4);
  EXPECT_EQ(Beauty_ByteLevels(allocator, nullptr, 1, &a, &b, &c), -4);
  EXPECT_EQ(Beauty_ByteLevels(allocator, &byte, 1, &a, nullptr, &c), -4);
  FaceTestAllocator failing;
  // The second argument selects the allocation that fails, here the first, so even a single byte
  // needs working memory.
  FaceTestAllocator_Init(&failing, 1);
  EXPECT_EQ(Beauty_ByteLevels(FaceTestAllocator_Base(&failing), &byte, 1, &a, &b, &c), -3);
}

// A middle level of 100 counts as dark: the strong curve takes 64 to 80 and the weak one to 74,
// while the strong curve's ends stay at 0 and 255.
TEST(ToneCurves, DarkFaceIsLifted) {
  FaceAllocator *allocator = FaceAllocator_Builtin();
  BeautyImage whole = rgbFilled(64, 48, 99);
  BeautyImage face = rgbFilled(100, 80, 99); // face middle level 100
  FaceToneAnalysis tone = {};
  ASSERT_EQ(Beauty_BuildToneCurves(allocator, &whole, &face, &tone), 0);
  EXPECT_EQ(tone.strongCurve[64], 80);
  EXPECT_EQ(tone.strongCurve[128], 142);
  EXPECT_EQ(tone.strongCurve[192], 200);
  EXPECT_EQ(tone.weakCurve[64], 74);
  EXPECT_EQ(tone.weakCurve[128], 137);
  EXPECT_EQ(tone.weakCurve[192], 197);
  EXPECT_EQ(tone.strongCurve[0], 0);
  EXPECT_EQ(tone.strongCurve[255], 255);
  // Both copies: low 50, high 230.
  EXPECT_EQ(tone.lowAnchor, tone.weakCurve[50]);
  EXPECT_EQ(tone.highAnchor, std::max(tone.weakCurve[230], tone.strongCurve[230]));
  EXPECT_EQ(tone.faceHigh, tone.strongCurve[230]);
  EXPECT_EQ(tone.pull, 0);
  // faceLow follows the strong curve but may lie at most 15 above lowAnchor; with an anchor of 60,
  // for example, it would stop at 75.
  int lowered = tone.lowAnchor + 15;
  EXPECT_EQ(tone.faceLow, std::min<int>(tone.strongCurve[50], lowered));
  Beauty_FreeToneCurves(allocator, &tone);
  Beauty_ImageFree(allocator, &whole);
  Beauty_ImageFree(allocator, &face);
}

// The whole picture is darker than in the lifted case, yet nothing is lifted: the bright face
// decides.
TEST(ToneCurves, BrightFaceGivesIdentity) {
  FaceAllocator *allocator = FaceAllocator_Builtin();
  BeautyImage whole = rgbFilled(64, 48, 30);
  BeautyImage face = rgbFilled(100, 80, 160);
  FaceToneAnalysis tone = {};
  ASSERT_EQ(Beauty_BuildToneCurves(allocator, &whole, &face, &tone), 0);
  for (int k = 0; k < 256; ++k) {
    ASSERT_EQ(tone.strongCurve[k], k);
    ASSERT_EQ(tone.weakCurve[k], k);
  }
  Beauty_FreeToneCurves(allocator, &tone);
  Beauty_ImageFree(allocator, &whole);
  Beauty_ImageFree(allocator, &face);
}

TEST(ToneCurves, EmptyCopyAndFailingAllocator) {
  FaceAllocator *allocator = FaceAllocator_Builtin();
  BeautyImage whole = rgbFilled(64, 48, 30);
  BeautyImage empty = {};
  FaceToneAnalysis tone = {};
  EXPECT_EQ(Beauty_BuildToneCurves(allocator, &whole, &empty, &tone), -4);
  // Failing the first to fourth allocation in turn covers a stop at successive stages; blocks
  // obtained before the stop must be released and no curve pointer left behind.
  for (std::uint32_t failAt = 1; failAt <= 4; ++failAt) {
    FaceTestAllocator test;
    FaceTestAllocator_Init(&test, failAt);
    EXPECT_EQ(Beauty_BuildToneCurves(FaceTestAllocator_Base(&test), &whole, &whole, &tone), -3);
    EXPECT_EQ(test.liveBlocks.load(), 0);
    EXPECT_EQ(tone.weakCurve, nullptr);
  }
  Beauty_ImageFree(allocator, &whole);
}

TEST(StretchLut, Stretch) {
  // An identity curve adds nothing of its own, so the table shows the stretch alone.
  std::uint8_t identity[256];
  for (int i = 0; i < 256; ++i)
    identity[i] = std::uint8_t(i);
  std::uint8_t *table = nullptr;
  FaceAllocator *allocator = FaceAllocator_Builtin();
  ASSERT_EQ(Beauty_BuildStretchLut(allocator, identity, 20, 235, 0, &table), 0);
  EXPECT_EQ(table[19], 0);
  EXPECT_EQ(table[20], 1);
  EXPECT_EQ(table[234], 255);
  EXPECT_EQ(table[255], 255);
  for (int i = 21; i < 256; ++i)
    ASSERT_GE(table[i], table[i - 1]);
  Beauty_Free(allocator, table);
  // Inverted levels: a step at high.
  ASSERT_EQ(Beauty_BuildStretchLut(allocator, identity, 200, 100, 0, &table), 0);
  EXPECT_EQ(table[99], 0);
  EXPECT_EQ(table[100], 255);
  Beauty_Free(allocator, table);
  // With the gamma the levels pass through it too, so the curve ends still map to 0 and 255.
  ASSERT_EQ(Beauty_BuildStretchLut(allocator, identity, 20, 235, 1, &table), 0);
  EXPECT_EQ(table[0], 0);
  EXPECT_EQ(table[255], 255);
  EXPECT_EQ(table[19], 0);
  EXPECT_EQ(table[234], 255);
  Beauty_Free(allocator, table);
  FaceTestAllocator failing;
  FaceTestAllocator_Init(&failing, 1);
  // Cleared because the pointer still holds the freed table's address, which would spoil the null
  // check after the failed call.
  table = nullptr;
  EXPECT_EQ(Beauty_BuildStretchLut(FaceTestAllocator_Base(&failing), identity, 20, 235, 0, &table), -3);
  EXPECT_EQ(table, nullptr);
}

} // namespace

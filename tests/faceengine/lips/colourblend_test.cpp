/*
 * Checks how lip colour is mixed into a photo: a 256-entry curve per channel says where each value
 * should go, and the mask together with the pixel's own luma says how much of that move is made.
 * The photos are painted by LipPhoto in several pixel layouts and read back through it, so one
 * expectation serves them all. The mask spans the whole photo at its own, often smaller size,
 * while the rectangle limits which pixels are touched. Calls that are refused must leave the bytes
 * as they were.
 */
#include "faceengine/lips/colourblend.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "tests/faceengine/lips/lipfixture.h"

namespace {

using Curve = std::array<std::uint8_t, 256>;

// Strength is a share of 4096: 0 gives the identity curve, 4096 a curve that is the target
// everywhere. The tests use toward(0, 0) for a channel that must not move.
Curve toward(std::int32_t strength, std::int32_t target) {
  Curve c{};
  Beauty_BuildBlendTable(strength, target, c.data());
  return c;
}

// A curve that ignores its input, so the change seen in the photo comes from the weight alone.
Curve constant(std::uint8_t v) {
  Curve c{};
  c.fill(v);
  return c;
}

const BeautyPixelFormat kFormats[] = {BeautyFormat_Planar444, BeautyFormat_Planar422,
                                      BeautyFormat_Planar420, BeautyFormat_SemiPlanar420,
                                      BeautyFormat_YCbYCr,    BeautyFormat_CbYCrY};

TEST(BlendTable, MovesEveryValueTowardTheTarget) {
  const Curve full = toward(4096, 200), none = toward(0, 200), half = toward(2048, 200);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(full[i], 200);
    EXPECT_EQ(none[i], i);
    EXPECT_EQ(half[i], (200 + i) / 2);
  }
  // Level 255 of lipstick: 3730 / 4096 of the way.
  EXPECT_EQ(toward(255 * 4096 / 280, 200)[0], 182);
}

// The weight of a luma sample under the mask: dark pixels take less colour.
TEST(ColourBlend, LumaAndMaskWeighTheMove) {
  // The weight is min(luma + 50, 255) * mask >> 8, and the pixel moves by weight * (target - luma)
  // >> 8. Black under mask 255: 50 * 255 >> 8 = 49, then 49 * 100 >> 8 = 19. Grey 100 under mask
  // 128: 150 * 128 >> 8 = 75, then 75 * 100 >> 8 = 29, giving 129. For 210 to 110 the shift rounds
  // -99.2 down to -100, so the target is reached in full.
  struct Case {
    const char *name;
    std::uint8_t luma, mask, target, expected;
  };
  const Case cases[] = {
      {"mask 0 leaves the pixel", 120, 0, 20, 120},
      {"bright pixel under a full mask moves 254/256", 210, 255, 110, 110},
      {"black pixel under a full mask takes weight 49", 0, 255, 100, 19},
      {"mid grey under half a mask", 100, 128, 200, 129},
  };
  for (const Case &c : cases) {
    LipPhoto photo(BeautyFormat_Planar444, 16, 16, [&](std::int32_t, std::int32_t) {
      return Colour{c.luma, 128, 128};
    });
    const std::vector<std::uint8_t> mask(16 * 16, c.mask);
    const Curve ty = constant(c.target), id = toward(0, 0);
    const BeautyRect rect = {0, 0, 16, 16};
    ASSERT_EQ(Beauty_BlendColourInMask(&photo.image, &rect, ty.data(), id.data(), id.data(), mask.data(), 16),
              FaceStatus_Ok)
        << c.name;
    EXPECT_EQ(photo.at(5, 5).y, c.expected) << c.name;
  }
}

// Every format: inside the rectangle the chroma moves toward the colour where the mask is set, nowhere
// else; bytes outside the rectangle stay as they were.
TEST(ColourBlend, PaintsInsideTheMaskInEveryFormat) {
  for (BeautyPixelFormat format : kFormats) {
    LipPhoto photo(format, 64, 48, [](std::int32_t x, std::int32_t y) {
      return Colour{static_cast<std::uint8_t>(100 + (x + y) % 7), 120, 140};
    });
    const std::vector<std::uint8_t> before = photo.bytes;
    // A mask at a quarter of the size with its left half full and its right half empty.
    std::vector<std::uint8_t> mask(16 * 12, 0);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 8; ++x)
        mask[std::size_t(y * 16 + x)] = 255;
    const Curve ty = toward(3000, 40), tcb = toward(3000, 160), tcr = toward(3000, 200);
    // The mask is a quarter of the photo, so its full half ends at photo column 31. The rectangle
    // spans columns 8 to 55 and therefore holds painted, fading and untouched pixels.
    const BeautyRect rect = {8, 8, 48, 32};
    ASSERT_EQ(
        Beauty_BlendColourInMask(&photo.image, &rect, ty.data(), tcb.data(), tcr.data(), mask.data(), 16),
        FaceStatus_Ok)
        << std::hex << format;
    EXPECT_TRUE(photo.sameOutside(before, rect)) << std::hex << format;
    const Colour painted = photo.at(12, 20), untouched = photo.at(50, 20);
    // Luma near 100 weighs 149/256 of the curves' 3000/4096 pull.
    EXPECT_GT(painted.cb, 134) << std::hex << format;
    // The curve takes 140 to about 183, and 149/256 of those 43 steps is 25, so some 165 is
    // expected; the bound leaves room for rounding.
    EXPECT_GT(painted.cr, 160) << std::hex << format;
    EXPECT_LT(painted.y, 100) << std::hex << format;
    EXPECT_EQ(untouched.cb, 120) << std::hex << format;
    EXPECT_EQ(untouched.cr, 140) << std::hex << format;
    // Across the mask's edge the colour fades: a column between two mask samples is only partly moved.
    const Colour edge = photo.at(30, 20);
    // Column 30 is mask column 7.5, halfway between the last full sample and the first empty one.
    EXPECT_GT(edge.cr, 140) << std::hex << format;
    EXPECT_LT(edge.cr, painted.cr) << std::hex << format;
  }
}

// A 4:2:0 chroma sample follows the weight of its block's top-left pixel only.
TEST(ColourBlend, SubsampledChromaTakesTheTopLeftPixelsWeight) {
  // The top-left pixel of each 2x2 block is given the opposite brightness of the other three, so a
  // weight averaged over the block, or taken from another pixel, would give a different Cr.
  for (std::uint8_t topLeft : {std::uint8_t(0), std::uint8_t(250)}) {
    LipPhoto photo(BeautyFormat_Planar420, 16, 16, [&](std::int32_t x, std::int32_t y) {
      return Colour{static_cast<std::uint8_t>((x % 2 == 0 && y % 2 == 0) ? topLeft : 250 - topLeft), 128,
                    128};
    });
    const std::vector<std::uint8_t> mask(16 * 16, 255);
    const Curve id = toward(0, 0), tcr = constant(228);
    const BeautyRect rect = {0, 0, 16, 16};
    ASSERT_EQ(
        Beauty_BlendColourInMask(&photo.image, &rect, id.data(), id.data(), tcr.data(), mask.data(), 16),
        FaceStatus_Ok);
    const std::int32_t weight = ((topLeft < 206 ? topLeft + 50 : 255) * 255) >> 8;
    // Pixel (3, 3) shares its chroma with (2, 2), the top-left of its block. A dark top-left gives
    // weight 49 and Cr 147, a bright one 254 and 227.
    EXPECT_EQ(photo.at(3, 3).cr, 128 + ((weight * 100) >> 8)) << int(topLeft);
  }
}

// Columns and rows that a grid of 8 would leave over at the photo's right and bottom edges are painted.
TEST(ColourBlend, ReachesThePhotosRightAndBottomEdges) {
  for (BeautyPixelFormat format : {BeautyFormat_Planar420, BeautyFormat_Planar444, BeautyFormat_YCbYCr}) {
    LipPhoto photo(format, 102, 61, [](std::int32_t, std::int32_t) { return Colour{150, 128, 128}; });
    const std::vector<std::uint8_t> mask(51 * 30, 255);
    const Curve id = toward(0, 0), tcr = constant(200);
    // The rectangle ends exactly at column 102 and row 61, and neither 62 nor 41 is a multiple of
    // 8. The half-size mask has 30 rows, so photo row 60 falls on mask row 30, one past the last.
    const BeautyRect rect = {40, 20, 62, 41};
    ASSERT_EQ(
        Beauty_BlendColourInMask(&photo.image, &rect, id.data(), id.data(), tcr.data(), mask.data(), 51),
        FaceStatus_Ok);
    EXPECT_GT(photo.at(100, 59).cr, 170) << std::hex << format;
    EXPECT_GT(photo.at(101, 60).cr, 170) << std::hex << format;
  }
}

TEST(ColourBlend, RefusesBadInputAndUnknownFormatsWithoutChangingThePhoto) {
  const Curve c = toward(2000, 90);
  const std::vector<std::uint8_t> mask(32 * 32, 255);
  struct Case {
    const char *name;
    BeautyPixelFormat format;
    BeautyRect rect;
    bool withMask;
    FaceEngineStatus status;
  };
  // A bad rectangle or a missing mask is told apart from a valid call on a layout that has no
  // rule. The first row runs to column 40 of a photo 32 wide.
  const Case cases[] = {
      {"rectangle past the right edge", BeautyFormat_Planar420, {20, 0, 20, 8}, true, FaceStatus_BadArgument},
      {"negative origin", BeautyFormat_Planar420, {-2, 0, 8, 8}, true, FaceStatus_BadArgument},
      {"empty rectangle", BeautyFormat_YCbYCr, {0, 0, 0, 8}, true, FaceStatus_BadArgument},
      {"no mask", BeautyFormat_Planar444, {0, 0, 8, 8}, false, FaceStatus_BadArgument},
      {"Cr-first semi-planar", BeautyFormat_SemiPlanar420Swapped, {0, 0, 8, 8}, true, FaceStatus_Unsupported},
  };
  for (const Case &k : cases) {
    LipPhoto photo(k.format, 32, 32, [](std::int32_t, std::int32_t) { return Colour{120, 110, 150}; });
    const std::vector<std::uint8_t> before = photo.bytes;
    EXPECT_EQ(Beauty_BlendColourInMask(&photo.image, &k.rect, c.data(), c.data(), c.data(),
                                       k.withMask ? mask.data() : nullptr, 32),
              k.status)
        << k.name;
    EXPECT_EQ(photo.bytes, before) << k.name;
  }
  BeautyImage gray{};
  std::vector<std::uint8_t> g(32 * 32, 100);
  // A grey image has a single plane and no chroma to move, so it is built by hand here, with the
  // other planes left null.
  gray.format = BeautyFormat_Gray, gray.width = gray.height = 32, gray.planes[0] = {32, g.data()};
  const BeautyRect rect = {0, 0, 8, 8};
  EXPECT_EQ(Beauty_BlendColourInMask(&gray, &rect, c.data(), c.data(), c.data(), mask.data(), 32),
            FaceStatus_Unsupported);
}

} // namespace

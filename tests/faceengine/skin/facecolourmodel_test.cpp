/*
 * Checks four image helpers on inputs small enough to work out by hand: the mouth box placed from
 * two eye boxes, the square dilation, the face colour model and the grey bilinear resize. The
 * dilation is compared with a brute-force search, the roll cases with a second call, and the rest
 * with fixed numbers. The colour model test borrows a generated scene for its library and image
 * planes, then overwrites the pixels with one colour.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "faceengine/skin/facecolourmodel.h"
#include "tests/faceengine/skin/skinscene.h"

namespace {

TEST(MouthBoxFromEyes, RollsOutsideOneTurnNameTheSameDirection) {
  const std::int32_t w = 640, h = 480;
  const BeautyRect a{200, 200, 40, 20}, b{300, 200, 40, 20};
  struct Case {
    std::int32_t roll, same;
  };
  // The two rolls of a case differ by a whole turn, for example 181 - 360 = -179 and -300 + 360 =
  // 60, so both must give the same box.
  for (const Case c :
       {Case{181, -179}, Case{-181, 179}, Case{361, 1}, Case{-359, 1}, Case{540, 180}, Case{-300, 60}}) {
    BeautyRect out{}, expected{};
    Beauty_MouthBoxFromEyes(&w, &h, &a, &b, c.roll, &out);
    Beauty_MouthBoxFromEyes(&w, &h, &a, &b, c.same, &expected);
    // Two boxes left at zero would also compare equal, so the box must first be shown to be away
    // from the origin.
    EXPECT_NE(out.x + out.y, 0) << c.roll;
    EXPECT_EQ(std::memcmp(&out, &expected, sizeof out), 0) << c.roll;
  }
  BeautyRect upright{};
  Beauty_MouthBoxFromEyes(&w, &h, &a, &b, 0, &upright);
  // Below the eyes, 110% x 60% of their distance.
  EXPECT_GT(upright.y, 220);
  // The eye centres lie at x = 220 and x = 320, a distance of 100, so 110% is 110.
  EXPECT_EQ(upright.width, 110);
  // Starting from ones shows that the call itself writes the zero width when both eyes coincide
  // and their distance is 0.
  BeautyRect none{1, 1, 1, 1};
  Beauty_MouthBoxFromEyes(&w, &h, &a, &a, 0, &none);
  EXPECT_EQ(none.width, 0);
}

TEST(DilateValue, MatchesTheSquareNeighbourhood) {
  const std::int32_t w = 23, h = 17;
  std::vector<std::uint8_t> source(w * h, 0);
  std::uint32_t seed = 7;
  for (auto &v : source) {
    // The unsigned product wraps by definition, so the fixed seed gives the same scattered pattern
    // on each run.
    seed = seed * 1103515245u + 12345u;
    v = (seed >> 16) % 9 == 0 ? 254 : 0;
  }
  FaceTestAllocator allocator;
  FaceTestAllocator_Init(&allocator, 0);
  for (std::int32_t radius : {0, 1, 3}) {
    std::vector<std::uint8_t> out(source.size());
    ASSERT_EQ(Beauty_DilateValue(FaceTestAllocator_Base(&allocator), source.data(), w, h, out.data(), radius,
                                 254, 7),
              FaceStatus_Ok);
    for (std::int32_t y = 0; y < h; ++y)
      for (std::int32_t x = 0; x < w; ++x) {
        bool hit = false;
        for (std::int32_t dy = -radius; dy <= radius; ++dy)
          for (std::int32_t dx = -radius; dx <= radius; ++dx) {
            const std::int32_t sx = x + dx, sy = y + dy;
            // Neighbours beyond the border count as not set; with radius 0 the window is just the
            // pixel itself.
            hit = hit || (sx >= 0 && sy >= 0 && sx < w && sy < h && source[sy * w + sx] == 254);
          }
        ASSERT_EQ(out[y * w + x], hit ? 254 : 7) << radius << " " << x << "," << y;
      }
  }
  EXPECT_EQ(allocator.liveBlocks.load(), 0);
}

TEST(FaceColourModel, UniformColourHasZeroBoundsAndAdmitsOnlyItsColour) {
  SkinScene scene(64, 48, BeautyFormat_Planar420, {});
  BeautyLibrary &library = *scene.library;
  // A uniform skin working image.
  std::memset(scene.image.planes[0].data, 150, 64 * 48);
  std::memset(scene.image.planes[1].data, 110, 32 * 24);
  std::memset(scene.image.planes[2].data, 155, 32 * 24);
  // This copy shares the scene's planes, which the scene's destructor frees through its own image.
  library.skin.workingImage = scene.image;
  const BeautyRect rect{8, 8, 32, 24};
  BeautyFaceColourModel model{};
  ASSERT_EQ(Beauty_BuildFaceColourModel(&library, &rect, &rect, 0xFF, 0xFF, &model), FaceStatus_Ok);
  // The means carry seven fraction bits, so 150 is held as 150 * 128 = 19200.
  EXPECT_EQ(model.mean[0], 150 * 128);
  EXPECT_EQ(model.mean[2], 155 * 128);
  EXPECT_EQ(model.bound[0], 0);
  EXPECT_EQ(model.bound[1], 0);
  EXPECT_TRUE(Beauty_FaceColourContains(&model, 150, 110, 155));
  EXPECT_FALSE(Beauty_FaceColourContains(&model, 158, 118, 163));
  // Changing the format of the copy leaves scene.image with the one it was allocated in, which its
  // release still needs.
  library.skin.workingImage.format = BeautyFormat_Rgb24;
  EXPECT_EQ(Beauty_BuildFaceColourModel(&library, &rect, &rect, 0, 1, &model), FaceStatus_Unsupported);
}

TEST(ResizeGrayBilinear, SameSizeCopiesAndEnlargementKeepsTheLastColumn) {
  std::uint8_t source[4 * 3] = {0, 40, 80, 120, 10, 50, 90, 130, 20, 60, 100, 140};
  std::uint8_t same[12], large[8 * 6];
  BeautyImage s{BeautyFormat_Gray, 4, 3, {{4, source}}};
  BeautyImage d{BeautyFormat_Gray, 4, 3, {{4, same}}};
  ASSERT_EQ(Beauty_ResizeGrayBilinear(&s, &d), FaceStatus_Ok);
  EXPECT_EQ(std::memcmp(source, same, sizeof same), 0);
  BeautyImage e{BeautyFormat_Gray, 8, 6, {{8, large}}};
  ASSERT_EQ(Beauty_ResizeGrayBilinear(&s, &e), FaceStatus_Ok);
  // At twice the size, column 1 falls at source column 0.5, halfway between 0 and 40. Column 6
  // falls on source column 3, and column 7 at 3.5 has no right neighbour, so both hold 120.
  EXPECT_EQ(large[1], 20);
  EXPECT_EQ(large[7], 120);
  EXPECT_EQ(large[6], 120);
  EXPECT_EQ(large[5 * 8 + 7], 140);
  s.format = BeautyFormat_Planar420;
  EXPECT_EQ(Beauty_ResizeGrayBilinear(&s, &e), FaceStatus_Unsupported);
}

} // namespace

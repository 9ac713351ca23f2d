#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "faceengine/analysis/agegenderpatch.h"
#include "faceengine/kit/facetestallocator.h"
#include "tests/faceengine/analysis/agegendertestkit.h"

namespace {

TEST(AgeGenderPatch, CosineFollowsTheCircle) {
  struct Case {
    std::int32_t angle;
    std::int32_t cosine;
  };
  const Case cases[] = {{0, 65536},  {11520, 0},    {23040, -65536}, {34560, 0},      {46080, 65536},
                        {-11520, 0}, {5760, 46340}, {-5760, 46340},  {17280, -46340}, {46080 * 3 + 0, 65536}};
  for (const Case &c : cases)
    EXPECT_NEAR(AgeGender_CosineQ16(c.angle), c.cosine, 2) << "angle " << c.angle;
}

TEST(AgeGenderPatch, VectorAngleByQuadrant) {
  // A level line to the right gives the final +5 alone.
  EXPECT_EQ(AgeGender_VectorAngle(100, 0), 5);
  EXPECT_EQ(AgeGender_VectorAngle(0, 0), 0);
  struct Case {
    std::int32_t x, y;
    double degrees;
  };
  const Case cases[] = {{100, 100, 45}, {0, 50, 90},    {-30, 0, 180},
                        {0, -70, 270},  {87, -50, 330}, {50, 87, 60}};
  for (const Case &c : cases)
    EXPECT_NEAR(AgeGender_VectorAngle(c.x, c.y) / 128.0, c.degrees, 0.5) << c.x << ", " << c.y;
  // The second eye higher than the first (y up) lies in the first quarter.
  const std::int32_t rising = AgeGender_VectorAngle(100, 20);
  EXPECT_GT(rising, 0);
  EXPECT_LT(rising, 11520);
}

TEST(AgeGenderPatch, GlareBecomesTheRingMeanAndRingMeanSkipsTheCentre) {
  std::vector<std::uint8_t> window(8 * 8, 40);
  window[4 * 8 + 4] = 250;
  AgeGender_ClampGlare(window.data(), 3, 8, 8);
  EXPECT_EQ(window[4 * 8 + 4], 40);
  std::vector<std::uint8_t> ramp(5 * 5), means(5 * 5);
  for (int i = 0; i < 25; ++i)
    ramp[i] = static_cast<std::uint8_t>(i * 10);
  AgeGender_RingMean(ramp.data(), means.data(), 3, 5, 5);
  EXPECT_EQ(means[0], 255) << "the border keeps 255";
  // (60 + 70 + 80 + 110 + 130 + 160 + 170 + 180) / 8
  EXPECT_EQ(means[2 * 5 + 2], 120);
}

// The eye points move onto the dark pupils near them, and a face turned in the picture gives the
// same patch as the upright face.
TEST(AgeGenderPatch, EyesSettleOnPupilsAndATurnedFaceGivesTheUprightPatch) {
  GrayPicture upright(320, 320, 180);
  const auto paint = [](GrayPicture &picture, double cx, double cy, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    for (int y = 0; y < 320; ++y)
      for (int x = 0; x < 320; ++x) {
        // Face coordinates of the pixel: eyes at (-30, 0) and (30, 0), a mouth bar below.
        const double u = c * (x - cx) + s * (y - cy), v = -s * (x - cx) + c * (y - cy);
        std::uint8_t value = 180;
        if (std::hypot(u + 30, v) < 6 || std::hypot(u - 30, v) < 6)
          value = 20;
        else if (std::abs(u) < 25 && std::abs(v - 55) < 5)
          value = 60;
        else if (std::abs(u) > 75 || v > 100 || v < -70)
          value = 90;
        picture.pixels[y * 320 + x] = value;
      }
  };
  paint(upright, 160, 140, 0);
  AgeGenderFace face = faceAt(1, 127, 137, 193, 143);
  FaceTestAllocator allocator;
  FaceTestAllocator_Init(&allocator, 0);
  std::vector<std::uint8_t> straight(AgeGenderPatchBytes), turned(AgeGenderPatchBytes);
  bool built = false;
  ASSERT_EQ(AgeGender_NormaliseFace(&allocator.base, &upright.image, &face, straight.data(), &built), 0);
  ASSERT_TRUE(built);
  EXPECT_NEAR(face.eye1X, 130, 1);
  EXPECT_NEAR(face.eye1Y, 140, 1);
  EXPECT_NEAR(face.eye2X, 190, 1);
  EXPECT_NEAR(face.eye2Y, 140, 2);

  GrayPicture tilted(320, 320, 180);
  const double angle = 20 * 3.14159265358979 / 180;
  paint(tilted, 160, 140, angle);
  // The eyes of the turned face, a few pixels off.
  AgeGenderFace turnedFace = faceAt(
      1, 160 - static_cast<int>(30 * std::cos(angle)) + 2, 140 - static_cast<int>(30 * std::sin(angle)) - 2,
      160 + static_cast<int>(30 * std::cos(angle)) - 1, 140 + static_cast<int>(30 * std::sin(angle)) + 3);
  ASSERT_EQ(AgeGender_NormaliseFace(&allocator.base, &tilted.image, &turnedFace, turned.data(), &built), 0);
  ASSERT_TRUE(built);
  long difference = 0;
  for (int i = 0; i < AgeGenderPatchBytes; ++i)
    difference += std::abs(straight[i] - turned[i]);
  EXPECT_LT(difference, 6L * AgeGenderPatchBytes) << "the mean difference between the two patches";
  // The eyes sit where the patch's geometry puts them: 1.15 eye distances below the top.
  const int eyeRow = static_cast<int>(std::lround(1.15 * 112 / 2.9));
  const int eyeColumn = static_cast<int>(std::lround(0.95 * 112 / 2.9));
  EXPECT_LT(straight[eyeRow * AgeGenderPatchSide + eyeColumn], 60);
  EXPECT_EQ(allocator.liveBlocks.load(), 0);
}

TEST(AgeGenderPatch, FacesWithoutAPatch) {
  GrayPicture picture(200, 200, 100);
  FaceTestAllocator allocator;
  FaceTestAllocator_Init(&allocator, 0);
  std::vector<std::uint8_t> patch(AgeGenderPatchBytes);
  bool built = true;
  AgeGenderFace same = faceAt(1, 100, 100, 100, 100);
  EXPECT_EQ(AgeGender_NormaliseFace(&allocator.base, &picture.image, &same, patch.data(), &built), 0);
  EXPECT_FALSE(built) << "two eyes at one place";
  // A face at the border keeps a patch: what lies outside the picture reads black.
  AgeGenderFace border = faceAt(1, 5, 20, 45, 20);
  EXPECT_EQ(AgeGender_NormaliseFace(&allocator.base, &picture.image, &border, patch.data(), &built), 0);
  EXPECT_TRUE(built);
  EXPECT_EQ(patch[0], 0);
  for (std::uint32_t failAt = 1; failAt <= 3; ++failAt) {
    FaceTestAllocator_Init(&allocator, failAt);
    AgeGenderFace face = faceAt(1, 80, 100, 120, 100);
    EXPECT_EQ(AgeGender_NormaliseFace(&allocator.base, &picture.image, &face, patch.data(), &built), -3);
    EXPECT_FALSE(built);
    EXPECT_EQ(allocator.liveBlocks.load(), 0);
  }
}

} // namespace

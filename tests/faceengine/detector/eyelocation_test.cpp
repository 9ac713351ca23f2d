#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "faceengine/detector/eyelocation.h"

namespace {

TEST(EyeAngle, FollowsTheLineBetweenTheEyes) {
  struct Case {
    DetectorRegion a, b;
    std::int32_t faceWidth, defaultAngle, angle, distance;
  };
  const Case cases[] = {
      // Eye A left, eye B right at the same height.
      {{100, 100, 10, 10}, {140, 100, 10, 10}, 100, 0, 0, 40},
      // Eye A 10 px higher: the face is turned clockwise.
      {{100, 90, 10, 10}, {140, 100, 10, 10}, 100, 0, 14, 41},
      {{100, 110, 10, 10}, {140, 100, 10, 10}, 100, 0, -14, 41},
      // 21 degrees off the default, or eyes closer than a quarter of the face: the default stands.
      {{100, 100, 10, 10}, {140, 100, 10, 10}, 100, 21, 21, 0},
      {{100, 100, 10, 10}, {120, 100, 10, 10}, 100, 0, 0, 0},
      // No second eye.
      {{100, 100, 10, 10}, {0, 0, 0, 0}, 100, 5, 5, 0},
      // The face at a quarter turn.
      {{140, 100, 10, 10}, {140, 140, 10, 10}, 100, 90, 90, 40},
  };
  for (const Case &c : cases) {
    std::int32_t angle = -999, distance = -1;
    FaceDetector_AngleFromEyes(&c.a, &c.b, c.faceWidth, c.defaultAngle, &angle, &distance);
    EXPECT_EQ(angle, c.angle) << c.a.y << " " << c.b.x << " " << c.defaultAngle;
    EXPECT_EQ(distance, c.distance) << c.a.y << " " << c.b.x << " " << c.defaultAngle;
  }
}

TEST(EyeAngle, ArcSineRoundsToTheNearestDegree) {
  EXPECT_EQ(FaceDetector_ArcSinDegrees(0), 0);
  EXPECT_EQ(FaceDetector_ArcSinDegrees(65536), 90);
  EXPECT_EQ(FaceDetector_ArcSinDegrees(32768), 30);
  // sin 14.04 degrees: 10 / sqrt(1700).
  EXPECT_EQ(FaceDetector_ArcSinDegrees(15894), 14);
}

TEST(EyeCrop, OutsideTheSourceIsGreyAndUprightQuarterTurnsCopy) {
  std::vector<std::uint8_t> source(16 * 16);
  for (int i = 0; i < 256; ++i)
    source[std::size_t(i)] = std::uint8_t(i);
  std::vector<std::uint8_t> crop(8 * 8);
  FaceDetector_RotatedCrop(16, 16, source.data(), 8, 8, crop.data(), 0, 4, 4, 8, 8, 1024);
  EXPECT_EQ(crop[0], source[4 * 16 + 4]);
  EXPECT_EQ(crop[63], source[11 * 16 + 11]);
  // Scaled: the first source row and column count as outside.
  FaceDetector_RotatedCrop(16, 16, source.data(), 8, 8, crop.data(), 0, 0, 0, 8, 8, 2048);
  EXPECT_EQ(crop[0], 128);
  EXPECT_EQ(crop[9], source[2 * 16 + 2]);
}

} // namespace

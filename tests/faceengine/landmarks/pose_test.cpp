/*
 * Checks the fixed-point arithmetic that turns a found face into a first landmark placement, and
 * then the placement itself. Angles count in 1/128 degree, cosines in 1/65536 and point
 * coordinates in 1/1024 pixel. The pose tests share a fixture whose result starts zeroed:
 * LandmarkLocator_InitPose fills result.work, and LandmarkLocator_PlaceMeanShape reads that block,
 * so it has to come second. The last test goes the other way and maps points of a turned level
 * back to the image.
 */
#include <cmath>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>

#include "faceengine/kit/faceallocator.h"
#include "faceengine/landmarks/landmarkmeanshape.h"
#include "faceengine/landmarks/landmarkpose.h"

namespace {

// A quarter turn is 90 * 128 = 11520, yet the table answers 11523, and 5 instead of 0 along the
// positive x axis. These small offsets are part of the expected result; the zero vector alone
// gives a plain 0.
TEST(LandmarkAngles, ArcTangentMeetsItsTable) {
  struct Case {
    std::int32_t dy, dx, angle;
  } cases[] = {{0, 0, 0}, {0, 1, 5}, {1, 0, 11523}, {0, -1, 23043}, {-1, 0, 34563}, {1, 1, 5763}, {0, 40, 5},
               {40, 0, 11523}};
  for (const Case &c : cases)
    EXPECT_EQ(LandmarkLocator_Atan2(c.dy, c.dx), c.angle) << c.dy << "," << c.dx;
  // Every direction lands within a few 1/128 degrees of the true angle, large vectors too.
  for (int deg = 0; deg < 360; deg += 7) {
    const double r = deg * 3.14159265358979 / 180;
    const std::int32_t a = LandmarkLocator_Atan2(static_cast<std::int32_t>(100000 * std::sin(r)),
                                                 static_cast<std::int32_t>(100000 * std::cos(r)));
    // The tolerance of 20 units is about 0.16 degrees, which covers the offset of 3 to 5 seen
    // above.
    EXPECT_NEAR(LandmarkLocator_ReduceAngle(a), deg * 128, 20) << deg;
  }
}

// 65536 stands for 1. The last two rows leave the range of one turn: -11520 must equal 270
// degrees, and 46080 + 11520 is a full turn plus 90 degrees.
TEST(LandmarkAngles, CosineAndSineHitTheQuarterTurnsExactly) {
  struct Case {
    std::int32_t angle, cos, sin;
  } cases[] = {{0, 65536, 0}, {11520, 0, 65536}, {23040, -65536, 0}, {34560, 0, -65536}, {-11520, 0, -65536},
               {46080 + 11520, 0, 65536}};
  for (const Case &c : cases) {
    EXPECT_EQ(LandmarkLocator_Cos(c.angle), c.cos) << c.angle;
    EXPECT_EQ(LandmarkLocator_Sin(c.angle), c.sin) << c.angle;
  }
  EXPECT_EQ(LandmarkLocator_Cos(60 * 128), 32768);
  // The table holds four entries per degree, so one step is 32 angle units. 60 degrees is entry
  // 240, and 16 units more lies midway between entries 240 and 241.
  EXPECT_EQ(LandmarkLocator_Cos(60 * 128 + 16), (LandmarkCosineTable[240] + LandmarkCosineTable[241]) / 2);
}

TEST(LandmarkAngles, TheCosineTableIsClosedBeyondNinetyDegrees) {
  // At exactly 90 degrees the interpolation reads the entry after 90 degrees.
  EXPECT_EQ(LandmarkCosineEntries, 362);
  EXPECT_EQ(LandmarkCosineTable[360], 0);
  // Entry 361 is 90.25 degrees, where the cosine is about -285.96 / 65536; the fraction is cut
  // off, not rounded.
  EXPECT_EQ(LandmarkCosineTable[361], -285);
  EXPECT_EQ(LandmarkCosineTable[0], 65536);
  EXPECT_EQ(LandmarkCosineTable[1], 65535);
}

// Owns the work block that the first LandmarkLocator_InitPose call leaves in result.work. Later
// calls in the same test go on with that result, and the destructor frees the block through the
// allocator set here.
struct PoseFixture : ::testing::Test {
  PoseFixture() {
    std::memset(&result, 0, sizeof result);
    result.allocator = FaceAllocator_Builtin();
    result.face.size = 60;
  }
  ~PoseFixture() override { Beauty_Free(result.allocator, result.work); }
  void eyes(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    result.face.eye1X = x1;
    result.face.eye1Y = y1;
    result.face.eye2X = x2;
    result.face.eye2Y = y2;
  }
  LandmarkResult result;
  std::int32_t zero[124] = {};
  LandmarkModelLevel1 level1 = {LandmarkMeanEyeDistance, LandmarkMeanMouthDistance, LandmarkMeanShape, zero, zero};
};

TEST_F(PoseFixture, EyePointsGiveTheDirectionRollAndCode) {
  struct Case {
    std::int32_t x1, y1, x2, y2, angle, roll, code;
  } cases[] = {{100, 200, 140, 200, 5, 0, 0},
               {100, 200, 110, 200, 5, 0, 102},
               {100, 200, 100, 240, 11523, 90, 0},
               {140, 200, 100, 200, 23043, 180, 0},
               {100, 240, 100, 200, 34563, -90, 0}};
  for (const Case &c : cases) {
    eyes(c.x1, c.y1, c.x2, c.y2);
    // 7 is none of the expected rolls, so a call that left the field alone would show. The roll
    // comes back signed: 34563 is about 270 degrees and is reported as -90.
    result.face.rollAngle = 7;
    EXPECT_EQ(LandmarkLocator_InitPose(&result, &level1, 220, 0), c.code) << c.x2 << "," << c.y2;
    ASSERT_NE(result.work, nullptr);
    EXPECT_EQ(result.work->angle, c.angle) << c.x2 << "," << c.y2;
    EXPECT_EQ(result.face.rollAngle, c.roll) << c.x2 << "," << c.y2;
    EXPECT_GT(result.work->scaleX, 0) << "the placement is made in any case";
  }
}

TEST_F(PoseFixture, WithoutEyesTheRectangleAndRollPlaceTheShape) {
  result.face.x = 100;
  result.face.y = 50;
  result.face.width = result.face.height = 200;
  result.face.rollAngle = -30;
  // One coordinate of one eye is not enough to count as eye points, so the rectangle decides: its
  // centre is 100 + 200 / 2 = 200, and a roll of -30 becomes 330 * 128 = 42240.
  result.face.eye1X = 120;
  EXPECT_EQ(LandmarkLocator_InitPose(&result, &level1, 220, 0), 102);
  EXPECT_EQ(result.work->angle, 42240);
  EXPECT_EQ(result.work->centreX, 200 * 1024);
  // Overwriting the base first proves that the second call writes it again.
  std::memset(result.work->base, 0x7f, sizeof result.work->base);
  EXPECT_EQ(LandmarkLocator_InitPose(&result, &level1, 220, 0), 102);
  EXPECT_EQ(std::memcmp(result.work->base, LandmarkMeanShape, sizeof result.work->base), 0)
      << "pose hints 0 place the mean shape itself";
}

TEST_F(PoseFixture, ADegenerateShapeIsAnsweredWithoutPlacement) {
  // A base shape whose eyes and mouth coincide gives zero reference distances.
  level1.meanShape = zero;
  result.poseHint1 = 5;
  result.face.width = result.face.height = 200;
  EXPECT_EQ(LandmarkLocator_InitPose(&result, &level1, 220, 0), 102) << "from the rectangle";
  EXPECT_EQ(result.work->scaleX, 0);
  EXPECT_EQ(result.work->scaleY, 0);
  eyes(100, 200, 160, 200);
  EXPECT_EQ(LandmarkLocator_InitPose(&result, &level1, 220, 0), 102) << "from the eyes";
  EXPECT_EQ(result.work->scaleX, 0);
  EXPECT_EQ(result.work->scaleY, 0);
}

TEST_F(PoseFixture, ThePlacedMeanShapeLiesOnTheGivenEyes) {
  for (std::int32_t dy : {0, 30, -60}) {
    eyes(100, 200, 160, 200 + dy);
    ASSERT_GE(LandmarkLocator_InitPose(&result, &level1, 220, 1), 0);
    LandmarkLocator_PlaceMeanShape(result.work);
    const std::int32_t *p = result.work->points;
    double e[2][2] = {};
    for (int k = 0; k < 2; ++k)
      for (int i = 0; i < 6; ++i)
        for (int a = 0; a < 2; ++a)
          e[k][a] += p[2 * (12 + 6 * k + i) + a] / 6144.0;
    // Dividing by 6144 = 6 * 1024 averages the six outline points of an eye and brings them to
    // pixels in one go. Points 12 to 17 belong to the first eye, 18 to 23 to the second.
    EXPECT_NEAR(e[0][0], 100, 3) << dy;
    EXPECT_NEAR(e[0][1], 200, 3) << dy;
    EXPECT_NEAR(e[1][0], 160, 3) << dy;
    EXPECT_NEAR(e[1][1], 200 + dy, 3) << dy;
    // Point 25 is no landmark of its own but the middle of points 24 and 26, in x and in y.
    EXPECT_EQ(p[50], (p[48] + p[52]) >> 1);
    EXPECT_EQ(p[51], (p[49] + p[53]) >> 1);
  }
}

// The level is 96 wide, so a quarter turn takes (10, 20) to (95 - 20, 10) = (75, 10) and a half
// turn to (85, 75). The rows sit on both sides of each switch: 45 still counts as upright, 46 no
// longer does.
TEST(LandmarkMapping, LevelPointsComeBackThroughTheQuarterTurns) {
  struct Case {
    std::int32_t roll, x, y;
  } cases[] = {{0, 10, 20}, {45, 10, 20}, {46, 75, 10}, {135, 75, 10}, {136, 85, 75}, {180, 85, 75},
               {-136, 85, 75}, {-135, 20, 85}, {-46, 20, 85}, {-45, 10, 20}};
  const LandmarkLevelTransform identity = {1024, 0, 0, 0, 0, 0, 1024};
  for (const Case &c : cases) {
    std::int32_t points[124], out[124];
    for (int i = 0; i < 62; ++i) {
      points[2 * i] = 10 * 1024;
      points[2 * i + 1] = 20 * 1024;
    }
    LandmarkLocator_MapPointsToImage(c.roll, points, out, &identity, 96);
    // The first x and the last y are read, so both ends of the 62 points are covered.
    EXPECT_EQ(out[0], c.x * 1024) << c.roll;
    EXPECT_EQ(out[123], c.y * 1024) << c.roll;
  }
  // Scale, rotation and crop: a level turned by 90 degrees at twice the pixel size.
  const LandmarkLevelTransform turned = {0, 1024, 0, 0, 1000 * 1024, 500 * 1024, 2048};
  std::int32_t points[124] = {}, out[124];
  points[0] = 58 * 1024;
  points[1] = 48 * 1024;
  LandmarkLocator_MapPointsToImage(0, points, out, &turned, 96);
  // (58, 48) is 10 right of the centre 48. The turn makes that 10 upward, (48, 38), which is then
  // doubled and moved by the crop origin (1000, 500).
  EXPECT_EQ(out[0], (1000 + 2 * 48) * 1024);
  EXPECT_EQ(out[1], (500 + 2 * 38) * 1024);
}

} // namespace

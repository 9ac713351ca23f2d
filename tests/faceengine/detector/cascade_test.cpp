#include <cstdint>
#include <random>

#include <gtest/gtest.h>

#include "faceengine/detector/lightingcurves.h"
#include "faceengine/detector/windowevaluation.h"
#include "tests/faceengine/detector/detectortestkit.h"

namespace {

// A flat window context: every pattern reads code 0, so constant tables decide the responses.
struct FlatWindow {
  std::uint32_t integral[32 * 32] = {};
  WindowContext context(std::int32_t tolerance, std::int32_t angle = 0, std::int32_t baseSize = 22) {
    WindowContext c{};
    c.integralOrigin = integral + 33;
    c.stride = 32;
    c.scale = 1024;
    c.unitScale = 1;
    c.rowStep = 32;
    c.angle = angle;
    c.baseSize = baseSize;
    c.contrastNormaliser = 20;
    c.areaNormaliser = 1;
    c.tolerance = tolerance;
    c.evaluatorSet = &FaceDetector_EvaluatorSets[0];
    return c;
  }
};

// n classifiers answering 1 with thresholds 1, 2, ...; those at the listed indices answer 0 (misses).
const CascadeModel *ladder(TestCascade &cascade, int n, int missFrom, int misses,
                           std::int32_t strictSpan = 160) {
  for (int i = 0; i < n; ++i)
    cascade.addConstant(i >= missFrom && i < missFrom + misses ? 0 : 1, i + 1);
  return cascade.finish(65536, strictSpan);
}

TEST(CascadeWalk, SumOnAThresholdPassesAndTheFinalThresholdScoresZero) {
  FlatWindow flat;
  TestCascade exact;
  const CascadeModel *model = ladder(exact, 10, 0, 0);
  WindowContext c = flat.context(0);
  EXPECT_EQ(FaceDetector_EvaluateCascade(&c, model), 0);
  TestCascade above;
  above.addConstant(30, 10);
  above.addConstant(30, 40);
  above.model.scoreScale = 2 * 65536;
  const CascadeModel *scored = above.finish(2 * 65536);
  EXPECT_EQ(FaceDetector_EvaluateCascade(&c, scored), 40);
}

TEST(CascadeWalk, StrictWalkRejectsAtTheFirstFailure) {
  FlatWindow flat;
  TestCascade cascade;
  const CascadeModel *model = ladder(cascade, 30, 25, 1);
  WindowContext c = flat.context(0);
  EXPECT_EQ(FaceDetector_EvaluateCascade(&c, model), -1);
  c = flat.context(-40);
  EXPECT_EQ(FaceDetector_EvaluateCascade(&c, model), -1);
}

TEST(CascadeWalk, ToleratedMissesFollowAngleAndWindow) {
  FlatWindow flat;
  // Tolerance 50 is stored as 64: (64 x 20) >> 7 = 10 misses upright at 22, 5 otherwise.
  struct Case {
    const char *name;
    std::int32_t angle, baseSize;
    int misses;
    std::int32_t expected;
  } cases[] = {
      {"upright, ten misses", 0, 22, 10, 0},   {"upright, eleven misses", 0, 22, 11, -1},
      {"angle 90, ten misses", 90, 22, 10, 0}, {"angle 30, five misses", 30, 22, 5, 0},
      {"angle 30, six misses", 30, 22, 6, -1}, {"window 14, five misses", 0, 14, 5, 0},
      {"window 14, six misses", 0, 14, 6, -1},
  };
  for (const Case &k : cases) {
    TestCascade cascade;
    const CascadeModel *model = ladder(cascade, 60, 30, k.misses);
    WindowContext c = flat.context(64, k.angle, k.baseSize);
    EXPECT_EQ(FaceDetector_EvaluateCascade(&c, model), k.expected) << k.name;
  }
  // The first 20 classifiers reject at once whatever the tolerance.
  TestCascade early;
  const CascadeModel *model = ladder(early, 60, 19, 1);
  WindowContext c = flat.context(128);
  EXPECT_EQ(FaceDetector_EvaluateCascade(&c, model), -1);
  TestCascade late;
  model = ladder(late, 60, 20, 1);
  EXPECT_EQ(FaceDetector_EvaluateCascade(&c, model), 0);
  // An eye-sized strict span of 40 keeps 5 classifiers strict.
  TestCascade eye;
  model = ladder(eye, 40, 5, 1, 40);
  EXPECT_EQ(FaceDetector_EvaluateCascade(&c, model), 0);
}

TEST(CascadeWalk, AMissIsReplacedByTheGapToThePreviousThreshold) {
  FlatWindow flat;
  TestCascade cascade;
  for (int i = 0; i < 20; ++i)
    cascade.addConstant(5, 5 * (i + 1));
  cascade.addConstant(0, 107);  // a miss: the sum becomes 100 + (107 - 100)
  cascade.addConstant(10, 117); // 117 passes only because the miss added 7
  const CascadeModel *model = cascade.finish(65536);
  WindowContext c = flat.context(64);
  EXPECT_EQ(FaceDetector_EvaluateCascade(&c, model), 0);
}

// A detector whose planes hold a 64 x 64 picture: black on the left with a harsh checkerboard below,
// moderate texture on the right.
struct WindowFixture : ::testing::Test {
  TestDetector det;
  PlantedCascade planted;
  TestCascade anything;
  TestModels models;
  void SetUp() override {
    GreyPicture picture(64, 64, 0);
    std::mt19937 rng(3);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x)
        picture.at(x, y) = x >= 32 ? std::uint8_t(100 + rng() % 60) : y >= 32 && (x + y) % 2 ? 255 : 0;
    const FaceDetectorImage in = picture.input();
    FaceDetector_Detect(det.d, &in, nullptr, nullptr);
    anything.addConstant(10, 0);
    models.put(CascadePoseFrontal, 0, 22, anything.finish());
    models.put(CascadePoseFrontal, 2, 22, anything.finish());
    models.put(CascadePoseHalf, 0, 22, anything.finish());
    FaceDetector_SetModels(det.d, &models.tables);
    FaceDetector *d = det.d;
    d->scanRegion = DetectorRegion{0, 0, 64, 64};
    d->scanScale = 1024;
    d->baseSize = 22;
    d->scanAngle = 0;
    d->scanPose = 0;
    d->tolerance = 0;
    d->areaNormaliser = 1024;
    d->imageStats.contrastShift = 14;
    FaceDetector_VarianceShifts(22, d->squareShift, &d->varianceShiftA, &d->varianceShiftB);
  }
};

TEST_F(WindowFixture, BoundsContrastAndMissingModels) {
  FaceDetector *d = det.d;
  EXPECT_EQ(FaceDetector_EvaluateWindow(d, 2, 2, 2), -103);
  EXPECT_EQ(FaceDetector_EvaluateWindow(d, 38, 20, 2 | 1 | 0x10), 10);
  EXPECT_GE(d->lastNormaliser, 14);
  // x at the region's left edge puts the corner outside; the last column may not reach the right edge.
  EXPECT_EQ(FaceDetector_EvaluateWindow(d, 0, 20, 3), -101);
  EXPECT_EQ(FaceDetector_EvaluateWindow(d, 64 - 22, 20, 3), 10);
  EXPECT_EQ(FaceDetector_EvaluateWindow(d, 64 - 21, 20, 3), -101);
  // 15 degrees has no model.
  d->scanAngle = 15;
  EXPECT_EQ(FaceDetector_EvaluateWindow(d, 38, 20, 3), -101);
  EXPECT_EQ(d->orientationIndex, 1);
  // A stored flat normaliser is reused without bit 1.
  d->scanAngle = 0;
  d->lastNormaliser = -1;
  EXPECT_EQ(FaceDetector_EvaluateWindow(d, 38, 20, 1), -103);
  // A standard deviation above 73 is out of range too.
  EXPECT_EQ(FaceDetector_EvaluateWindow(d, 2, 36, 3), -103);
  EXPECT_EQ(d->lastNormaliser, -1);
}

TEST_F(WindowFixture, PoseSideChecksAndKeptPose) {
  FaceDetector *d = det.d;
  // At 30 degrees a half profile becomes +45 and a profile -90, for which no model exists.
  d->scanAngle = 30;
  d->scanPose = -45;
  EXPECT_EQ(FaceDetector_EvaluateWindow(d, 38, 20, 2), -101);
  EXPECT_EQ(d->scanPose, 45);
  d->scanPose = 90;
  EXPECT_EQ(FaceDetector_EvaluateWindow(d, 38, 20, 2), -101);
  EXPECT_EQ(d->scanPose, -90);
  // Bit 4 keeps what the caller set.
  d->scanAngle = 0;
  d->scanPose = -45;
  EXPECT_EQ(FaceDetector_EvaluateWindow(d, 38, 20, 2 | 0x10), -101);
  EXPECT_EQ(d->scanPose, -45);
  d->scanPose = 45;
  EXPECT_EQ(FaceDetector_EvaluateWindow(d, 38, 20, 2 | 0x10), 10);
}

TEST_F(WindowFixture, EyeWindowsUseTheEyeModelStrictly) {
  FaceDetector *d = det.d;
  d->baseSize = 14;
  EXPECT_EQ(FaceDetector_EvaluateEyeWindow(d, 38, 20), -101);
  TestCascade eye;
  eye.addConstant(10, 0);
  models.tables.eye = eye.finish();
  EXPECT_EQ(FaceDetector_EvaluateEyeWindow(d, 38, 20), 10);
  EXPECT_EQ(FaceDetector_EvaluateEyeWindow(d, 2, 2), -103);
  EXPECT_EQ(FaceDetector_EvaluateEyeWindow(d, 0, 20), -101);
  // The normaliser of an eye window is not kept for later windows.
  d->lastNormaliser = -1;
  EXPECT_EQ(FaceDetector_EvaluateEyeWindow(d, 38, 20), 10);
  EXPECT_EQ(d->lastNormaliser, -1);
  d->scanAngle = 356;
  EXPECT_EQ(FaceDetector_EvaluateWindow(d, 38, 20, 3), -101);
}

TEST(WindowOrientation, IndexOfEveryAngle) {
  const std::int32_t angles[][2] = {{0, 0},    {15, 1},    {30, 2},   {90, 6},   {180, 12}, {-90, 18},
                                    {-30, 22}, {-150, 14}, {240, 16}, {270, 18}, {330, 22}, {315, 21}};
  for (const auto &a : angles)
    EXPECT_EQ(FaceDetector_OrientationIndex(a[0]), a[1]) << a[0];
  std::int32_t first = 0, second = 0;
  FaceDetector_VarianceShifts(22, 0, &first, &second);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 18);
  const std::int32_t sines[][2] = {{0, 0},        {30, 32768},   {90, 65536}, {150, 32768},
                                   {210, -32768}, {-90, -65536}, {390, 32768}};
  for (const auto &s : sines)
    EXPECT_EQ(FaceDetector_SineQ16(s[0]), s[1]) << s[0];
  EXPECT_EQ(FaceDetector_CosineQ16(90), 0);
  EXPECT_EQ(FaceDetector_CosineQ16(180), -65536);
  FaceDetector_VarianceShifts(211, 1, &first, &second);
  EXPECT_EQ(first, 14);
  EXPECT_EQ(second, 3);
}

} // namespace

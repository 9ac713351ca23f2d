#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "faceengine/detector/eyelocation.h"
#include "faceengine/detector/facedetector.h"
#include "faceengine/detector/facenode.h"
#include "faceengine/kit/faceallocator.h"
#include "tests/faceengine/detector/detectortestkit.h"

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
      // Upside down and tilted past 180 either way: still within reach of the default.
      {{140, 103, 10, 10}, {100, 100, 10, 10}, 100, 180, -176, 40},
      {{140, 97, 10, 10}, {100, 100, 10, 10}, 100, -165, 175, 40},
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

namespace {

// A followed face with its history buffers.
struct HistoryFace {
  FaceNode node{};
  DetectorRegion ringA[5]{}, ringB[5]{};
  std::int32_t angles[10]{};
  HistoryFace() {
    node.buffers[1] = angles;
    node.buffers[2] = ringA;
    node.buffers[3] = ringB;
    node.trackRect = node.reportedRect = DetectorRegion{60, 60, 120, 120};
  }
  void eyes(DetectorRegion a, DetectorRegion b) {
    node.eyeA = a;
    node.eyeB = b;
    FaceDetector_SmoothEyeHistories(&node);
  }
};

} // namespace

TEST(EyeHistory, SteadyEyesTakeTheirMeanAndAJumpRestartsTheRing) {
  HistoryFace f;
  const DetectorRegion b{140, 100, 20, 20};
  f.eyes({80, 100, 20, 20}, b);
  EXPECT_EQ(f.node.eyeA.x, 80);
  // A little jitter: the mean of the two.
  f.eyes({84, 100, 20, 20}, b);
  EXPECT_EQ(f.node.eyeA.x, 82);
  f.eyes({80, 102, 20, 20}, b);
  EXPECT_EQ(f.node.eyeA.x, 81);
  EXPECT_EQ(f.node.eyeA.y, 101);
  EXPECT_EQ(f.node.eyeHistoryCount[0], 3);
  // A box that meets the last one but overlaps the mean by less than 60 % moves a quarter of the way.
  // (The mean of 80, 84, 80 and 96 is 85.)
  f.eyes({96, 101, 20, 20}, b);
  EXPECT_EQ(f.node.eyeA.x, (96 + 3 * 85) / 4);
  // One that does not meet the last restarts the ring and stands as it is.
  f.eyes({100, 130, 20, 20}, b);
  EXPECT_EQ(f.node.eyeA.x, 100);
  EXPECT_EQ(f.node.eyeHistoryCount[0], 1);
  // No first eye: both rings restart.
  f.eyes({}, b);
  EXPECT_EQ(f.node.eyeHistoryCount[0], 0);
  EXPECT_EQ(f.node.eyeHistoryCount[1], 0);
}

TEST(EyeHistory, SmoothedBoxesThatMeetOrLeaveTheFaceKeepTheirOwnValues) {
  HistoryFace f;
  // Eyes at the reported box's edge: the mean would reach past it.
  f.node.reportedRect = DetectorRegion{60, 60, 120, 120};
  f.eyes({60, 100, 20, 20}, {140, 100, 20, 20});
  f.eyes({56, 100, 20, 20}, {140, 100, 20, 20});
  EXPECT_EQ(f.node.eyeA.x, 56);
  EXPECT_EQ(f.node.eyeB.x, 140);
}

TEST(EyeHistory, TheRollTakesTheMeanOfMoreThanThreeFrames) {
  HistoryFace f;
  // Eye A 10 px higher than eye B at 40 px apart: about 14 degrees.
  const DetectorRegion level{140, 100, 10, 10};
  std::vector<std::int32_t> rolls;
  for (const int lift : {10, 10, 10, 0, 0}) {
    // Rings restart on every frame (the boxes move apart), so only the roll is smoothed.
    f.node.eyeHistoryCount[0] = f.node.eyeHistoryCount[1] = 0;
    f.eyes({100, 100 - lift, 10, 10}, level);
    rolls.push_back(f.node.faceAngle);
  }
  EXPECT_EQ(rolls[0], 14);
  EXPECT_EQ(rolls[2], 14);
  // Four entries 14, 14, 14, 0: the mean 10.5 rounds to 11; then 14, 14, 14, 0, 0 gives 8.
  EXPECT_EQ(rolls[3], 11);
  EXPECT_EQ(rolls[4], 8);
  EXPECT_EQ(f.node.angleHistoryCount, 5);
}

TEST(EyeHistory, AnUpsideDownFacesRollAveragesAcross180) {
  HistoryFace f;
  f.node.detectAngle = 180;
  // Eye A right of eye B, 4 px lower or higher: -174 or 173.
  std::vector<std::int32_t> rolls;
  for (const int lift : {-4, 4, -4, 4}) {
    f.node.eyeHistoryCount[0] = f.node.eyeHistoryCount[1] = 0;
    f.eyes({140, 100 - lift, 10, 10}, {100, 100, 10, 10});
    rolls.push_back(f.node.faceAngle);
  }
  EXPECT_EQ(rolls[0], -174);
  EXPECT_EQ(rolls[1], 173);
  // The mean of -174, 173, -174, 173 lies at 180, not at 0.
  EXPECT_EQ(rolls[3], 180);
}

namespace {

int g_searches = 0;
int g_cropHeight = 0;

// The eye search is the process's: put back none whatever the test's end.
struct InstalledEyeSearch {
  explicit InstalledEyeSearch(FaceDetectorEyeSearch search) { FaceDetector_SetEyeSearch(search); }
  ~InstalledEyeSearch() { FaceDetector_SetEyeSearch(nullptr); }
};

// The detector has run once, on a plain picture, and holds no face.
void runOnPlainPicture(TestDetector &det) {
  const GreyPicture p(320, 240, 128);
  const FaceDetectorImage input = p.input();
  FaceDetector_DetectEx(det.d, &input, nullptr, nullptr, nullptr);
  FaceDetector_ClearFaces(det.d);
}

std::int32_t countingSearch(const std::uint8_t *, std::int32_t, std::int32_t height, std::int32_t *,
                            std::int32_t) {
  ++g_searches;
  g_cropHeight = height;
  return 0;
}

} // namespace

TEST(EyeHistory, FollowedFacesAreSearchedWhileSteadyInTheirReportedBox) {
  TestDetector det(FaceDetectorOption_Tracking | FaceDetectorOption_EyeSearch);
  ASSERT_NE(det.d, nullptr);
  runOnPlainPicture(det);
  const InstalledEyeSearch installed(countingSearch);
  const struct {
    const char *name;
    std::int32_t missed, side, motionX, reportedHeight;
    bool searched;
    bool tallCrop;
  } cases[] = {
      {"seen this frame", 0, 100, 0, 100, true, false},
      {"missed, area kept", 2, 100, 0, 100, true, false},
      {"missed, area grew by under a fifth", 1, 109, 0, 109, true, false},
      {"missed, area grew by a third", 1, 116, 0, 116, false, false},
      {"missed three frames", 3, 100, 0, 100, false, false},
      {"moving fast", 0, 100, 206, 100, false, false},
      {"reported box a little taller", 0, 100, 0, 115, true, true},
      {"reported box far taller", 0, 100, 0, 116, true, false},
  };
  int baseHeight = 0;
  for (const auto &c : cases) {
    auto *f = static_cast<FaceNode *>(Beauty_Alloc(det.d->allocator, sizeof(FaceNode)));
    ASSERT_NE(f, nullptr);
    *f = FaceNode{};
    f->trackRect = DetectorRegion{100, 60, c.side, c.side};
    f->reportedRect = DetectorRegion{100, 60, c.side, c.reportedHeight};
    f->startArea = 100 * 100;
    f->missedFrames = c.missed;
    f->motionX = c.motionX;
    FaceDetector_AppendFace(&det.d->faces, f);
    g_searches = 0;
    FaceDetector_LocateEyes(det.d);
    EXPECT_EQ(g_searches > 0, c.searched) << c.name;
    if (baseHeight == 0)
      baseHeight = g_cropHeight;
    if (c.searched && c.side == 100) {
      EXPECT_EQ(g_cropHeight > baseHeight, c.tallCrop) << c.name;
    }
    FaceDetector_ClearFaces(det.d);
  }
}

namespace {

// Two eyes in a 73-wide crop: the left one at (18, 30), the right one g_rightLift above (52, 30).
std::int32_t g_rightLift = 0;

std::int32_t twoEyeSearch(const std::uint8_t *, std::int32_t, std::int32_t, std::int32_t *hits,
                          std::int32_t capacity) {
  const std::int32_t eyes[2][2] = {{18, 30}, {52, 30 - g_rightLift}};
  std::int32_t n = 0;
  for (int copy = 0; copy < 4; ++copy)
    for (const auto &e : eyes)
      if (n < capacity) {
        hits[3 * n] = e[0] - 5;
        hits[3 * n + 1] = e[1] - 5;
        hits[3 * n + 2] = 10;
        ++n;
      }
  return n;
}

} // namespace

TEST(EyeSearch, APairFarOffTheFacesRollIsDroppedForTheLandmarksToPlace) {
  TestDetector det(FaceDetectorOption_EyeSearch);
  ASSERT_NE(det.d, nullptr);
  runOnPlainPicture(det);
  const InstalledEyeSearch installed(twoEyeSearch);
  // An eyebrow over the right eye lies some way above the left eye's line; a level pair is kept.
  const struct {
    std::int32_t lift;
    bool kept;
  } cases[] = {{0, true}, {4, true}, {16, false}};
  for (const auto &c : cases) {
    auto *f = static_cast<FaceNode *>(Beauty_Alloc(det.d->allocator, sizeof(FaceNode)));
    ASSERT_NE(f, nullptr);
    *f = FaceNode{};
    f->trackRect = DetectorRegion{100, 60, 120, 120};
    f->reportedRect = f->trackRect;
    f->startArea = 120 * 120;
    FaceDetector_AppendFace(&det.d->faces, f);
    g_rightLift = c.lift;
    FaceDetector_LocateEyes(det.d);
    const FaceNode *node = det.d->faces.first;
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->eyeA.width > 0 && node->eyeB.width > 0, c.kept) << c.lift;
    if (!c.kept) {
      EXPECT_EQ(node->eyeA.width, 0) << c.lift;
      EXPECT_EQ(node->eyeB.width, 0) << c.lift;
    }
    FaceDetector_ClearFaces(det.d);
  }
}

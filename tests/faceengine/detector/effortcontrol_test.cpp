#include <cstdint>

#include <gtest/gtest.h>

#include "faceengine/detector/effortcontrol.h"
#include "faceengine/detector/facedetector.h"

namespace {

// A tracking detector's effort fields: a cycle of three frames, two distinct angles, smoothing 40.
struct EffortDetector {
  FaceDetector d{};
  EffortDetector() {
    d.framesPerScan = 3;
    d.cycleShareDefault = 100;
    d.distinctRolls = 2;
    d.smoothing = 40;
    d.effort.searchFlags = 0x40;
    frame(nullptr, false);
  }
  std::int32_t frame(const FaceDetectorTiming *timing, bool mayGrow) {
    const std::int32_t result = FaceDetector_TakeTiming(&d, timing);
    if (result == 0)
      FaceDetector_AdaptEffort(&d, mayGrow);
    return result;
  }
  std::int32_t frame(std::int32_t measured, std::int32_t budget, bool mayGrow = true) {
    FaceDetectorTiming timing{};
    timing.measuredTime = measured;
    timing.timeBudget = budget;
    return frame(&timing, mayGrow);
  }
};

struct Step {
  const char *name;
  std::int32_t measured;
  std::uint32_t framesPerScan;
  std::int32_t cycleShare;
  std::int32_t extraAngles;
  bool finerStep;
};

// Under 80 % of the budget a frame takes first fewer frames per scan, then more angles, then the
// finer step; at the budget it gives them back in the opposite order. Measured times are averaged
// over the frames since the last change.
TEST(EffortControl, TradesCoverageAgainstTheBudget) {
  EffortDetector e;
  EXPECT_EQ(e.d.effort.activeFramesPerScan, 3u);
  EXPECT_EQ(e.d.effort.cycleShare, 100);
  const Step steps[] = {
      {"fast: one frame fewer", 50, 2, 100, 0, false},
      {"fast: the whole scan in one frame", 50, 1, 1, 0, false},
      {"fast: an extra angle", 50, 1, 1, 1, false},
      {"fast: both angles", 50, 1, 1, 2, false},
      {"fast: the finer step", 50, 1, 1, 2, true},
      {"fast, nothing left to add", 50, 1, 1, 2, true},
      {"at the budget, but the mean of 50 and 100 is under 80 %", 100, 1, 1, 2, true},
      {"at the budget: the finer step goes", 100, 1, 1, 2, false},
      {"at the budget: one angle goes", 100, 1, 1, 1, false},
      {"at the budget: the other angle goes", 100, 1, 1, 0, false},
      {"at the budget: the cycle grows", 100, 2, 100, 0, false},
      {"at the budget: the cycle grows again", 100, 3, 100, 0, false},
      {"at the budget, the cycle at its length", 100, 3, 100, 0, false},
      {"between 80 % and the budget: nothing changes", 90, 3, 100, 0, false},
  };
  for (const Step &s : steps) {
    ASSERT_EQ(e.frame(s.measured, 100), 0) << s.name;
    EXPECT_EQ(e.d.effort.activeFramesPerScan, s.framesPerScan) << s.name;
    EXPECT_EQ(e.d.effort.cycleShare, s.cycleShare) << s.name;
    EXPECT_EQ(e.d.effort.extraAngles, s.extraAngles) << s.name;
    EXPECT_EQ((e.d.effort.searchFlags & FaceDetectorSearch_FinerStep) != 0, s.finerStep) << s.name;
    // The caller's other search flags stay as they were.
    EXPECT_EQ(e.d.effort.searchFlags & ~FaceDetectorSearch_FinerStep, 0x40u) << s.name;
  }
}

TEST(EffortControl, AFrameWithoutTimingRestoresTheDefaults) {
  EffortDetector e;
  // Two frames bring the cycle to one frame, the third adds an angle.
  for (int i = 0; i < 3; ++i)
    e.frame(10, 100);
  ASSERT_EQ(e.d.effort.extraAngles, 1);
  ASSERT_EQ(e.frame(nullptr, false), 0);
  EXPECT_EQ(e.d.effort.activeFramesPerScan, 3u);
  EXPECT_EQ(e.d.effort.cycleShare, 100);
  EXPECT_EQ(e.d.effort.extraAngles, 0);
  EXPECT_EQ(e.d.effort.effortSamples, 1);
}

// 79 % with one frame per cycle and every angle in use asks for the finer step; 100 % takes it away.
TEST(EffortControl, TheFinerStepComesAndGoesAtOnce) {
  EffortDetector e;
  e.d.framesPerScan = 1;
  e.d.distinctRolls = 0;
  e.frame(nullptr, false);
  e.frame(79, 100);
  EXPECT_TRUE(e.d.effort.searchFlags & FaceDetectorSearch_FinerStep);
  e.frame(100, 100);
  EXPECT_FALSE(e.d.effort.searchFlags & FaceDetectorSearch_FinerStep);
}

TEST(EffortControl, BudgetsAbove109TurnSmoothingOff) {
  const struct {
    std::int32_t budget;
    std::uint32_t smoothing;
  } cases[] = {{110, 0}, {105, 0}, {100, 40}, {109, 40}, {500, 0}};
  EffortDetector e;
  for (const auto &c : cases) {
    e.frame(c.budget / 2, c.budget, false);
    EXPECT_EQ(e.d.effort.activeSmoothing, c.smoothing) << "budget " << c.budget;
  }
}

TEST(EffortControl, ATimingRecordWithItsReservedPointerSetIsRefused) {
  EffortDetector e;
  FaceDetectorTiming timing{};
  timing.measuredTime = 1;
  timing.timeBudget = 100;
  timing.reserved = &timing;
  EXPECT_EQ(e.frame(&timing, true), -6);
  EXPECT_EQ(e.d.effort.activeFramesPerScan, 3u);
  EXPECT_EQ(e.d.effort.timingMissing, 1);
}

} // namespace

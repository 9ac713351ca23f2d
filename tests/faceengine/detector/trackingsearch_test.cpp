/*
 * Checks the arithmetic behind a tracking detector's search with tables of inputs and expected
 * outputs: the order of roll and pose searches around a known face, the ring of rolls to try next,
 * the shift of a coarse grid from phase to phase, and the share of windows a frame takes. The
 * first test needs a live detector, created once and given new options for each row; the other
 * three call functions that take no detector. Failures print a row's name or inputs, since one
 * loop checks a whole table.
 */
#include <gtest/gtest.h>

#include <vector>

#include "faceengine/detector/facedetector.h"
#include "faceengine/detector/trackingsearch.h"
#include "faceengine/kit/faceallocator.h"

namespace {

struct SearchCase {
  const char *name;
  std::uint32_t options;
  std::int32_t faceAngle, detectAngle, detectPose, age, stateWord;
  std::vector<FaceDetectorLocalSearch> expected;
};

} // namespace

// In these rows the first roll is the face's own angle taken to the nearest multiple of 30: 12
// gives 0, 20 gives 30. With 20 the detection roll 0 comes second, and 30 is not repeated among
// the neighbours of 0, so there are still seven searches. Rolls wrap past the half circle: 180 +
// 30 is expected as -150.
TEST(TrackingSearch, LocalSearchOrder) {
  const SearchCase cases[] = {
      {"upright frontal",
       0,
       0,
       0,
       0,
       5,
       20,
       {{0, 0, 1}, {-30, 0, 5}, {30, 0, 5}, {0, 45, 1}, {0, -45, 1}, {0, 90, 1}, {0, -90, 1}}},
      {"eyes turned it",
       0,
       12,
       0,
       0,
       5,
       20,
       {{0, 0, 1}, {-30, 0, 5}, {30, 0, 5}, {0, 45, 1}, {0, -45, 1}, {0, 90, 1}, {0, -90, 1}}},
      {"eyes turned it further",
       0,
       20,
       0,
       0,
       5,
       20,
       {{30, 0, 1}, {0, 0, 1}, {-30, 0, 5}, {0, 45, 1}, {0, -45, 1}, {0, 90, 1}, {0, -90, 1}}},
      {"young face keeps its detection roll",
       0,
       20,
       0,
       0,
       1,
       6,
       {{0, 0, 1}, {-30, 0, 5}, {30, 0, 5}, {0, 45, 1}, {0, -45, 1}, {0, 90, 1}, {0, -90, 1}}},
      {"profile at a quarter turn",
       0,
       90,
       90,
       -90,
       5,
       20,
       {{90, 0, 1}, {90, -90, 1}, {90, -45, 1}, {60, 0, 5}, {120, 0, 5}, {90, 45, 1}, {90, 90, 1}}},
      {"half profile without profiles",
       FaceDetectorOption_NoProfile,
       0,
       0,
       45,
       5,
       20,
       {{0, 0, 1}, {0, 45, 1}, {-30, 0, 5}, {30, 0, 5}, {0, -45, 1}}},
      {"neighbours at the end of the circle",
       FaceDetectorOption_NoHalfProfile | FaceDetectorOption_NoProfile,
       180,
       180,
       0,
       5,
       20,
       {{180, 0, 1}, {150, 0, 5}, {-150, 0, 5}}},
  };
  FaceDetectorParams params{};
  params.size = 24;
  params.options = FaceDetectorOption_Tracking;
  FaceDetector *d = nullptr;
  ASSERT_EQ(FaceDetector_Create(FaceAllocator_Builtin(), &params, &d, nullptr), 0);
  d->fineStep = 1;
  for (const SearchCase &c : cases) {
    // Replaces the options instead of adding to them, so a row that forbids profiles does not
    // limit the rows after it on the shared detector.
    d->options = FaceDetectorOption_Tracking | c.options;
    FaceNode f{};
    f.faceAngle = c.faceAngle;
    f.detectAngle = c.detectAngle;
    f.detectPose = c.detectPose;
    f.age = c.age;
    f.stateWord = c.stateWord;
    FaceDetectorLocalSearch out[FaceDetectorMaxLocalSearches];
    const std::int32_t n = FaceDetector_LocalSearchOrder(d, &f, out);
    // A wrong count must end the test here: the loop runs to n and would index past the end of the
    // expected list.
    ASSERT_EQ(n, std::int32_t(c.expected.size())) << c.name;
    for (std::int32_t i = 0; i < n; ++i) {
      EXPECT_EQ(out[i].roll, c.expected[i].roll) << c.name << " " << i;
      EXPECT_EQ(out[i].pose, c.expected[i].pose) << c.name << " " << i;
      EXPECT_EQ(out[i].minStep, c.expected[i].minStep) << c.name << " " << i;
    }
  }
  FaceDetector_Destroy(d);
}

// The expected rings fit a roll taken to the nearest multiple of 45. From 0, 90 and 180 the steps
// are 30 and 45 to either side; -38 goes to -45, where steps of 15 and 45 give -30, -60, 0 and
// -90.
TEST(TrackingSearch, AlternativeAnglesAroundARoll) {
  const struct {
    std::int32_t roll;
    std::int16_t ring[4];
  } cases[] = {{0, {30, -30, 45, -45}},
               {7, {30, -30, 45, -45}},
               {90, {120, 60, 135, 45}},
               {180, {-150, 150, -135, 135}},
               {-38, {-30, -60, 0, -90}}};
  for (const auto &c : cases) {
    std::int16_t ring[4];
    FaceDetector_AlternativeAngles(c.roll, ring);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(ring[i], c.ring[i]) << c.roll << " " << i;
  }
}

// A step of 5 over a margin of 2 is 2.5, so three sub-positions per axis. The phase counts along x
// first: phase 2 is column 2, 2 x 5 / 3 = 3; phase 3 is column 0 of row 1, so dy is 5 / 3 = 1.
TEST(TrackingSearch, GridPhaseOffsets) {
  const struct {
    std::int32_t step, margin, coarse, phase, dx, dy;
  } cases[] = {
      {5, 2, 5, 0, 0, 0},
      {5, 2, 5, 1, 1, 0},
      {5, 2, 5, 2, 3, 0},
      {5, 2, 5, 3, 0, 1},
      // A margin as wide as the step leaves the grid where it is.
      {5, 5, 5, 3, 0, 0},
      {2, 2, 5, 1, 0, 0},
      // 7 over 3 is 2 and a fraction: three sub-positions.
      {7, 3, 7, 4, 2, 2},
      {7, 3, 7, 8, 4, 4},
  };
  for (const auto &c : cases) {
    // No row expects -1, so an output left unwritten fails the check.
    std::int32_t dx = -1, dy = -1;
    FaceDetector_GridPhaseOffset(c.step, c.margin, c.coarse, c.phase, &dx, &dy);
    EXPECT_EQ(dx, c.dx) << c.step << " " << c.margin << " " << c.phase;
    EXPECT_EQ(dy, c.dy) << c.step << " " << c.margin << " " << c.phase;
  }
}

TEST(TrackingSearch, FrameSlicesDivideTheWindowsOverTheCycle) {
  // The rows keep references to these vectors, which therefore have to be declared before the
  // table and outlive it.
  const std::vector<std::int32_t> mixed{400, 0, 300, 303}, even{250, 0, 250, 500}, few{2, 1}, none{0, 0};
  const struct {
    const char *name;
    const std::vector<std::int32_t> &counts;
    std::int32_t cycle, unit, frame;
    FaceDetectorSlice expected;
  } cases[] = {
      // 1003 x 100 / 99: a one-frame cycle takes every window.
      {"one frame", mixed, 1, 1, 0, {0, 0, 1013}},
      {"one frame of unit 100", mixed, 1, 100, 0, {0, 0, 1013}},
      // 1003 x 100 / 400 = 250 a frame; the third frame starts 100 into the third pair.
      {"unit 100 first frame", mixed, 5, 100, 0, {0, 0, 250}},
      {"unit 100 third frame", mixed, 5, 100, 2, {2, 100, 250}},
      // The last frame has only the three windows the others left.
      {"unit 100 last frame", mixed, 5, 100, 4, {3, 300, 250}},
      // 1003 x 100 / 299 = 335 for each of the three frames.
      {"unit 1 last frame", mixed, 3, 1, 2, {2, 270, 335}},
      {"start at a pair's end passes the empty pair", even, 5, 100, 1, {2, 0, 250}},
      {"nothing left for the last frame", even, 5, 100, 4, {4, 0, 250}},
      // Three windows over a cycle of five: one a frame, none lost.
      {"few windows, first frame", few, 5, 100, 0, {0, 0, 1}},
      {"few windows, third frame", few, 5, 100, 2, {1, 0, 1}},
      {"few windows, fourth frame", few, 5, 100, 3, {2, 0, 1}},
      {"no windows", none, 5, 100, 0, {2, 0, 0}},
  };
  for (const auto &c : cases) {
    const FaceDetectorSlice s =
        FaceDetector_FrameSlice(c.counts.data(), std::int32_t(c.counts.size()), c.cycle, c.unit, c.frame);
    EXPECT_EQ(s.pair, c.expected.pair) << c.name;
    EXPECT_EQ(s.skip, c.expected.skip) << c.name;
    EXPECT_EQ(s.budget, c.expected.budget) << c.name;
  }
}

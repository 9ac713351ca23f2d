/*
 * Checks the integer cubic spline in its two steps: Beauty_SplineInit turns the knots into
 * coefficients, using scratch memory from the allocator, and Beauty_SplineEval combines knots and
 * coefficients into a value at x. The table cases fix exact integers for both steps, and the
 * single tests cover too few knots, equal knots and a failed allocation.
 */
#include "faceengine/analysis/cubicspline.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/faceengine/analysis/analysistestkit.h"

namespace {

struct SplineCase {
  std::vector<std::int64_t> xs, ys;  // 1-based, element 0 unused
  std::vector<std::int64_t> y2;      // expected coefficients 1..n
  std::vector<std::pair<std::int64_t, std::int64_t>> values;
};

class SplineTable : public ::testing::TestWithParam<SplineCase> {};

TEST_P(SplineTable, CoefficientsAndValues) {
  const SplineCase &c = GetParam();
  TestLibrary t;
  // Element 0 of each array is padding, so three elements mean two knots; the expected y2 has no
  // padding and is compared from element 1.
  const std::int32_t n = static_cast<std::int32_t>(c.xs.size()) - 1;
  std::vector<std::int64_t> y2(c.xs.size(), 0);
  ASSERT_EQ(Beauty_SplineInit(&t.library.allocator, c.xs.data(), c.ys.data(), n, y2.data()), FaceStatus_Ok);
  EXPECT_EQ(std::vector<std::int64_t>(y2.begin() + 1, y2.end()), c.y2);
  for (const auto &[x, want] : c.values) {
    std::int64_t out = -999;
    Beauty_SplineEval(c.xs.data(), c.ys.data(), y2.data(), n, x, &out);
    EXPECT_EQ(out, want) << "at " << x;
  }
  EXPECT_EQ(t.test.liveBlocks.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Knots, SplineTable,
    ::testing::Values(
        // Two knots: no curvature at the start, flat arrival; above the chord.
        SplineCase{{0, 0, 10}, {0, 0, 10}, {0, -7208}, {{5, 6}, {0, 0}, {10, 10}}},
        // Collinear knots: curvature only from the flat end.
        SplineCase{{0, 0, 10, 20}, {0, 0, 10, 20}, {0, 792, -7208}, {{5, 5}, {15, 16}, {20, 20}}},
        // Outside the knots the end intervals are extrapolated.
        SplineCase{{0, 0, 10}, {0, 0, 10}, {0, -7208}, {{-5, -6}}}));

TEST(Spline, TooFewKnotsWriteNothing) {
  TestLibrary t;
  std::int64_t xs[2] = {0, 4}, ys[2] = {0, 7}, y2[2] = {11, 11};
  EXPECT_EQ(Beauty_SplineInit(&t.library.allocator, xs, ys, 1, y2), FaceStatus_NothingFound);
  EXPECT_EQ(Beauty_SplineInit(&t.library.allocator, xs, ys, 0, y2), FaceStatus_NothingFound);
  EXPECT_EQ(y2[0], 11);
  EXPECT_EQ(y2[1], 11);
  std::int64_t out = 42;
  Beauty_SplineEval(xs, ys, y2, 1, 3, &out);
  EXPECT_EQ(out, 42);
  // The knot count is refused before scratch memory is requested, so nothing was allocated.
  EXPECT_EQ(t.test.allocations.load(), 0u);
}

TEST(Spline, EqualAbscissasLeaveTheOutputAlone) {
  std::int64_t xs[3] = {0, 5, 5}, ys[3] = {0, 1, 9}, y2[3] = {0, 0, 0};
  std::int64_t out = 42;
  // Knots 1 and 2 share x = 5, an interval of width zero that cannot be divided by; the marker 42
  // must survive.
  Beauty_SplineEval(xs, ys, y2, 2, 5, &out);
  EXPECT_EQ(out, 42);
}

TEST(Spline, MissingScratchIsOutOfMemory) {
  // The first allocation fails, which is the scratch block.
  TestLibrary t(1);
  std::int64_t xs[3] = {0, 0, 10}, ys[3] = {0, 0, 10}, y2[3] = {0, 0, 0};
  EXPECT_EQ(Beauty_SplineInit(&t.library.allocator, xs, ys, 2, y2), FaceStatus_OutOfMemory);
}

} // namespace

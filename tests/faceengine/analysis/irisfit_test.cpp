/*
 * Checks the steps that find an iris in an eye crop: edge strength along a row, tracing the dark
 * area's left and right sides, and fitting a circle to the traced points. The circle fit and the
 * row response are tested alone with small inputs worked out by hand. Beauty_FitIrisCircle is then
 * run on painted crops, where the scan supplies a starting row and two sclera columns and receives
 * the circle.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "faceengine/analysis/irisfit.h"
#include "tests/faceengine/analysis/syntheticface.h"

namespace {

TEST(CircleFit, RecoversACircleAndRefusesPointsOnALine) {
  std::vector<BeautyPoint> arc;
  // Only the two side arcs are given, 60 degrees up and down from the middle row; at 0 degrees
  // they give (30, 40) and (70, 40). Rounding to whole pixels is why the results may be off by 1.
  for (int degrees = -60; degrees <= 60; degrees += 10) {
    const double a = degrees * M_PI / 180;
    arc.push_back({static_cast<std::int32_t>(std::lround(50 - 20 * std::cos(a))),
                   static_cast<std::int32_t>(std::lround(40 + 20 * std::sin(a)))});
    arc.push_back({static_cast<std::int32_t>(std::lround(50 + 20 * std::cos(a))),
                   static_cast<std::int32_t>(std::lround(40 + 20 * std::sin(a)))});
  }
  std::int32_t cx = 0, cy = 0, r = 0;
  ASSERT_TRUE(Beauty_FitCircleToPoints(arc.data(), std::int32_t(arc.size()), &cx, &cy, &r));
  EXPECT_NEAR(cx, 50, 1);
  EXPECT_NEAR(cy, 40, 1);
  EXPECT_NEAR(r, 20, 1);

  const struct {
    const char *name;
    std::vector<BeautyPoint> points;
  } lines[] = {
      {"one column", {{30, 10}, {30, 11}, {30, 12}, {30, 13}}},
      {"one row", {{10, 30}, {11, 30}, {14, 30}}},
      {"a diagonal", {{10, 10}, {11, 11}, {12, 12}, {15, 15}}},
  };
  for (const auto &line : lines) {
    // No finite circle passes through points on a line. The marker shows that a refused fit leaves
    // the radius as it was.
    r = -1;
    EXPECT_FALSE(Beauty_FitCircleToPoints(line.points.data(), std::int32_t(line.points.size()), &cx, &cy, &r))
        << line.name;
    EXPECT_EQ(r, -1) << line.name;
  }
}

TEST(RowEdgeResponse, StandsInTheEndPixelsPastTheRow) {
  const std::uint8_t row[6] = {10, 10, 10, 90, 90, 90};
  std::int32_t values[6] = {};
  ASSERT_EQ(Beauty_RowEdgeResponse(row, row + 6, values, 0, 6, 4), FaceStatus_Ok);
  // x = 2: right 90 90 90 90 (the last pixel repeated), left 10 10 10 10.
  EXPECT_EQ(values[2], 320);
  // Right of x = 0 stand 10, 10, 90, 90, which sum to 200; the four missing pixels on the left
  // count as the first pixel, 40 together, so the response is 160.
  EXPECT_EQ(values[0], 90 + 90 - 10 - 10 - 0);
  // Seven columns do not fit in a row of six, and a null row is refused as well.
  EXPECT_EQ(Beauty_RowEdgeResponse(row, row + 6, values, 0, 7, 4), FaceStatus_NothingFound);
  EXPECT_EQ(Beauty_RowEdgeResponse(nullptr, row + 6, values, 0, 6, 4), FaceStatus_NothingFound);
}

// An eye-area crop of identical rows: bright, a dark stripe between the given columns, bright.
struct StripeArea {
  // The image and the scan point into this object's own vectors, so an area must be used in place:
  // a copy would still point at the original's storage. darkTo is exclusive, and equal columns
  // paint no stripe. The boundary arrays have one element per row.
  StripeArea(std::int32_t rows, std::int32_t darkFrom, std::int32_t darkTo, std::uint8_t dark = 50)
      : pixels(std::size_t(100) * rows, 200), left(std::size_t(rows)), right(std::size_t(rows)) {
    for (std::int32_t y = 0; y < rows; ++y)
      for (std::int32_t x = darkFrom; x < darkTo; ++x)
        pixels[std::size_t(y) * 100 + x] = dark;
    image.format = BeautyFormat_Gray;
    image.width = 100;
    image.height = std::uint32_t(rows);
    image.planes[0] = {100, pixels.data()};
    scan.leftBoundary = left.data();
    scan.rightBoundary = right.data();
  }
  std::vector<std::uint8_t> pixels;
  std::vector<std::int32_t> left, right;
  BeautyImage image{};
  BeautyEyeScan scan{};
};

TEST(IrisFit, AnswersNothingFoundForDegenerateScans) {
  const struct {
    const char *name;
    std::int32_t rows, band, leftSclera, rightSclera;
    std::uint8_t dark;
  } cases[] = {
      {"band below nine tenths of the crop", 60, 58, 30, 69, 50},
      {"sclera columns outside the crop", 60, 30, 30, 100, 50},
      {"sclera columns the wrong way round", 60, 30, 69, 30, 50},
      {"a flat area without edges", 60, 30, 30, 69, 200},
  };
  for (const auto &c : cases) {
    CountingAllocator allocator;
    StripeArea area(c.rows, 40, 60, c.dark);
    area.scan.bandRow = c.band;
    area.scan.leftSclera = c.leftSclera;
    area.scan.rightSclera = c.rightSclera;
    EXPECT_EQ(Beauty_FitIrisCircle(allocator.get(), &area.scan, &area.image), FaceStatus_NothingFound)
        << c.name;
    EXPECT_EQ(area.scan.circleRadius, 0) << c.name;
    EXPECT_EQ(allocator.live(), 0) << c.name;
  }
  CountingAllocator allocator;
  StripeArea area(60, 40, 60);
  EXPECT_EQ(Beauty_FitIrisCircle(allocator.get(), nullptr, &area.image), FaceStatus_BadArgument);
  EXPECT_EQ(Beauty_FitIrisCircle(allocator.get(), &area.scan, nullptr), FaceStatus_BadArgument);
}

TEST(IrisFit, FailsWhenATraceRunsIntoTheCropsSide) {
  // The dark stripe's left edge is at column 2, so the left trace is pushed to column 0.
  CountingAllocator allocator;
  StripeArea area(60, 1, 40);
  area.scan.bandRow = 30;
  area.scan.leftSclera = 0;
  // The right sclera column lies beyond the stripe's end at 40, so the right side can be traced
  // and the failure comes from the left.
  area.scan.rightSclera = 45;
  EXPECT_EQ(Beauty_FitIrisCircle(allocator.get(), &area.scan, &area.image), FaceStatus_NothingFound);
  EXPECT_EQ(allocator.live(), 0);
}

TEST(IrisFit, KeepsNoCircleThatIsNotDarkerInsideThanBesideIt) {
  // A dark ring on bright skin: with a dark inside it is an iris; with a bright inside (lashes and folds
  // around a closed lid) the traces still run round the ring, but there is no iris.
  const struct {
    const char *name;
    std::uint8_t inside;
    bool circle;
  } cases[] = {{"dark inside", 40, true}, {"bright inside", 250, false}};
  for (const auto &c : cases) {
    CountingAllocator allocator;
    StripeArea area(60, 0, 0);
    for (std::int32_t y = 0; y < 60; ++y)
      for (std::int32_t x = 0; x < 100; ++x) {
        // Squared distance from the centre (50, 30), compared with squared radii. At (69, 30) it
        // is 361, between 324 and 400, so the pixel is ring; at (60, 30) it is 100 and takes the
        // inside value.
        const std::int32_t d = (x - 50) * (x - 50) + (y - 30) * (y - 30);
        if (d <= 20 * 20)
          area.pixels[std::size_t(y) * 100 + x] = d >= 18 * 18 ? 40 : c.inside;
      }
    area.scan.bandRow = 30;
    area.scan.leftSclera = 25;
    area.scan.rightSclera = 75;
    // Both cases answer Ok. A rejected circle shows only as a radius of 0, so callers have to
    // check the radius as well as the status.
    EXPECT_EQ(Beauty_FitIrisCircle(allocator.get(), &area.scan, &area.image), FaceStatus_Ok) << c.name;
    if (c.circle) {
      EXPECT_NEAR(area.scan.circleX, 50, 2) << c.name;
      EXPECT_NEAR(area.scan.circleY, 30, 2) << c.name;
      EXPECT_NEAR(area.scan.circleRadius, 20, 2) << c.name;
    } else {
      EXPECT_EQ(area.scan.circleRadius, 0) << c.name;
    }
    EXPECT_EQ(allocator.live(), 0) << c.name;
  }
}

} // namespace

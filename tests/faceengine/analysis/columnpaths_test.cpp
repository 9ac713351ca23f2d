/*
 * Checks, on small gray pictures with known rows, the column-by-column path tracers and the
 * five-row vertical mean. A tracer starts at a given column and row, works outwards to both sides
 * and stores one row number per column. The arrays are pre-filled with marker values, so entries
 * left unwritten show up.
 */
#include "faceengine/analysis/columnpaths.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Gray {
  Gray(std::int32_t w, std::int32_t h, std::uint8_t v) : bytes(static_cast<std::size_t>(w * h), v) {
    image.format = BeautyFormat_Gray;
    image.width = static_cast<std::uint32_t>(w);
    image.height = static_cast<std::uint32_t>(h);
    image.planes[0] = {w, bytes.data()};
  }
  std::vector<std::uint8_t> bytes;
  BeautyImage image{};
};

TEST(ColumnPaths, UniformImageClimbsOrDescendsAwayFromTheStart) {
  Gray g(7, 6, 100);
  std::vector<std::int32_t> dark(7, -1), upper(7, -1), lower(7, -1);
  Beauty_TraceDarkPath(&g.image, 3, 2, 6, dark.data());
  Beauty_TraceBrightPathUpper(&g.image, 3, 2, 6, upper.data());
  Beauty_TraceBrightPathLower(&g.image, 3, 2, 6, lower.data());
  // With no contrast to follow, ties go one row up per column and stop at row 0; the lower tracer
  // goes down and stops at row 5.
  EXPECT_EQ(dark, (std::vector<std::int32_t>{0, 0, 1, 2, 1, 0, 0}));
  EXPECT_EQ(upper, dark);
  EXPECT_EQ(lower, (std::vector<std::int32_t>{5, 4, 3, 2, 3, 4, 5}));
}

TEST(ColumnPaths, FollowsADarkLineAndCopiesThePathPastTheLastColumn) {
  Gray g(8, 7, 200);
  const std::int32_t rows[8] = {1, 2, 3, 4, 4, 3, 5, 6};
  for (std::int32_t x = 0; x < 8; ++x)
    g.bytes[static_cast<std::size_t>(rows[x] * 8 + x)] = 10;
  std::vector<std::int32_t> path(8, -1);
  Beauty_TraceDarkPath(&g.image, 3, 4, 5, path.data());
  // Column 5 is the last one traced; its row 3 is repeated in columns 6 and 7, whatever the line
  // does there.
  EXPECT_EQ(path, (std::vector<std::int32_t>{1, 2, 3, 4, 4, 3, 3, 3}));
}

TEST(ColumnPaths, StartOutsideTheImageWritesNothing) {
  Gray g(4, 4, 50);
  std::vector<std::int32_t> path(4, -7);
  Beauty_TraceDarkPath(&g.image, 4, 0, 3, path.data());
  Beauty_TraceBrightPathLower(&g.image, 0, -1, 3, path.data());
  EXPECT_EQ(path, std::vector<std::int32_t>(4, -7));
}

TEST(ColumnPaths, VerticalMeanWritesOnlyInnerRows) {
  const std::int32_t w = 2, h = 6;
  std::vector<std::uint8_t> src = {0, 10, 5, 10, 10, 10, 15, 10, 20, 10, 26, 10};
  std::vector<std::uint8_t> dst(12, 99);
  Beauty_VerticalMean5(src.data(), dst.data(), w, h);
  // In column 0, row 2 averages 0, 5, 10, 15 and 20 to 10, and row 3 gives 76 / 5 = 15. Rows
  // without two neighbours above and below keep 99.
  EXPECT_EQ(dst, (std::vector<std::uint8_t>{99, 99, 99, 99, 10, 10, 15, 10, 99, 99, 99, 99}));
  std::vector<std::uint8_t> small(8, 99);
  Beauty_VerticalMean5(src.data(), small.data(), 2, 4);
  EXPECT_EQ(small, std::vector<std::uint8_t>(8, 99));
}

} // namespace

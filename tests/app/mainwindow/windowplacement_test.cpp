/*
 * Checks where a stored window frame ends up on a screen with limited room. Each row of the table
 * gives a frame with the expected corner and maximize flag, and one parameterised test passes it
 * through WindowPlacement::inside.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "app/mainwindow/windowplacement.h"

namespace {

struct PlacementRow {
  const char *name;
  QRect frame;
  QPoint topLeft;
  bool maximize;
};

// A 1280 x 720 screen whose panel takes the top 24 pixels.
const QRect kAvailable(0, 24, 1280, 696);

// For the second row, 1280 - 1000 = 280 and 24 + 696 - 600 = 120 give the corner. One pixel too
// many in either direction is enough to maximize: 697 against 696.
const PlacementRow kRows[] = {
    {"FitsWhereItIs", QRect(40, 60, 1000, 600), QPoint(40, 60), false},
    {"OffTheRightAndBottom", QRect(700, 400, 1000, 600), QPoint(280, 120), false},
    {"AboveThePanel", QRect(-30, 0, 1000, 600), QPoint(0, 24), false},
    {"ExactlyTheRoom", QRect(0, 24, 1280, 696), QPoint(0, 24), false},
    {"StoredOnALargerScreen", QRect(0, 0, 1288, 761), QPoint(0, 24), true},
    {"OnlyTooTall", QRect(10, 30, 900, 697), QPoint(0, 24), true},
};

// GoogleTest finds this by its name and prints the row's name instead of its raw bytes.
void PrintTo(const PlacementRow &row, std::ostream *out) {
  *out << row.name;
}

class WindowPlacementTest : public ::testing::TestWithParam<PlacementRow> {};

TEST_P(WindowPlacementTest, WindowEndsInsideTheAvailableRoom) {
  const PlacementRow &row = GetParam();
  const WindowPlacement placement = WindowPlacement::inside(row.frame, kAvailable);
  EXPECT_EQ(placement.maximize, row.maximize);
  EXPECT_EQ(placement.topLeft, row.topLeft);
  // A frame to be maximized is larger than the room, so it could not pass this check.
  if (!row.maximize) {
    EXPECT_TRUE(kAvailable.contains(QRect(placement.topLeft, row.frame.size())));
  }
}

INSTANTIATE_TEST_SUITE_P(Frames, WindowPlacementTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<PlacementRow> &param) {
                           return std::string(param.param.name);
                         });

} // namespace

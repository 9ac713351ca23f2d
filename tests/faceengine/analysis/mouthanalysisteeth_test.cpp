#include "faceengine/analysis/mouthanalysisteeth.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// A 12 x 9 grid: lips (rows 0-2 and 6-8) around an opening (rows 3-5) that the mask marks.
struct OpeningGrid {
  OpeningGrid(std::uint8_t lipY, std::uint8_t lipCr, std::uint8_t openingY, std::uint8_t openingCr)
      : luma(kW * kH, lipY), cr(kW * kH, lipCr), mask(kW * kH, 0), upper(kW, 1), lower(kW, 7) {
    for (int y = 3; y <= 5; ++y)
      for (int x = 0; x < kW; ++x) {
        luma[y * kW + x] = openingY;
        cr[y * kW + x] = openingCr;
        mask[y * kW + x] = 1;
      }
  }
  static constexpr int kW = 12, kH = 9;
  std::vector<std::uint8_t> luma, cr, mask;
  std::vector<std::int32_t> upper, lower;
};

TEST(TeethOnTheGrid, AnOpeningShowsTeethWhenBrighterOrLessRedThanTheLips) {
  struct Case {
    const char *name;
    std::uint8_t lipY, lipCr, openingY, openingCr;
    bool teeth;
  } cases[] = {
      {"bright teeth", 110, 160, 200, 140, true},
      {"yellow teeth as red as the lips, but bright", 95, 157, 125, 153, true},
      {"teeth in shadow, clearly less red", 75, 160, 78, 146, true},
      {"the dark meeting line of closed lips", 104, 146, 80, 142, false},
      {"a pale lip", 120, 165, 126, 160, false},
  };
  for (const Case &c : cases) {
    OpeningGrid g(c.lipY, c.lipCr, c.openingY, c.openingCr);
    EXPECT_EQ(Beauty_OpeningShowsTeeth(g.luma.data(), g.cr.data(), g.mask.data(), g.kW, g.kH, g.upper.data(),
                                       g.lower.data()),
              c.teeth)
        << c.name;
  }
  OpeningGrid empty(110, 160, 200, 140);
  std::fill(empty.mask.begin(), empty.mask.end(), 0);
  EXPECT_FALSE(Beauty_OpeningShowsTeeth(empty.luma.data(), empty.cr.data(), empty.mask.data(), empty.kW,
                                        empty.kH, empty.upper.data(), empty.lower.data()));
}

// Lines searched over the whole lips (rows 0-8) settle on the teeth of columns 2-9; skin-coloured rows
// beyond the lips (row 9 on) and the lips themselves are not teeth.
TEST(TeethOnTheGrid, LinesSettleOnTheTeethBetweenTheLips) {
  constexpr int w = 12, h = 12;
  std::vector<std::uint8_t> luma(w * h, 150), cr(w * h, 150);
  for (int x = 0; x < w; ++x)
    for (int y = 0; y <= 8; ++y) {
      const bool teeth = x >= 2 && x <= 9 && y >= 3 && y <= 5;
      luma[y * w + x] = teeth ? 210 : 110;
      cr[y * w + x] = teeth ? 138 : 165;
    }
  std::vector<std::int32_t> top(w, 0), bottom(w, 8), upper(w, 0), line(w, 4), lower(w, 11), scratch(2 * w);
  std::int32_t left = 0, right = 0;
  ASSERT_TRUE(Beauty_KeepLinesOnTeeth(luma.data(), cr.data(), w, h, 0, w - 1, top.data(), bottom.data(),
                                      upper.data(), line.data(), lower.data(), &left, &right,
                                      scratch.data()));
  EXPECT_EQ(left, 2);
  EXPECT_EQ(right, 9);
  for (int x = left; x <= right; ++x) {
    EXPECT_EQ(upper[x], 2) << x;
    EXPECT_EQ(line[x], 5) << x;
    EXPECT_EQ(lower[x], 6) << x;
  }
  // Closed lips: nothing between them looks like teeth.
  for (int x = 0; x < w; ++x)
    for (int y = 3; y <= 5; ++y)
      luma[y * w + x] = 110, cr[y * w + x] = 165;
  std::vector<std::int32_t> u2(w, 0), l2(w, 4), lo2(w, 11);
  EXPECT_FALSE(Beauty_KeepLinesOnTeeth(luma.data(), cr.data(), w, h, 0, w - 1, top.data(), bottom.data(),
                                       u2.data(), l2.data(), lo2.data(), &left, &right, scratch.data()));
}

// Teeth (rows 4-7) between lips, marked in columns 2-13 but for the gap of columns 6-7: teeth-coloured
// cells of the gap join the opening; lip-coloured ones, a lip pixel with the teeth's chroma, teeth
// colour above the sides' tops and teeth beyond the last marked column do not.
TEST(TeethOnTheGrid, TheGapsOfAnOpeningBetweenItsTeethAreFilled) {
  constexpr int w = 16, h = 12;
  std::vector<std::uint8_t> luma(w * h, 105), cr(w * h, 178), mask(w * h, 0);
  auto set = [&](int x, int y, std::uint8_t l, std::uint8_t c) { luma[y * w + x] = l, cr[y * w + x] = c; };
  for (int x = 0; x < w; ++x)
    for (int y = 4; y <= 7; ++y) {
      set(x, y, 185, 142);
      mask[y * w + x] = x >= 2 && x <= 13 && (x < 6 || x > 7);
    }
  set(7, 5, 105, 178); // lip
  set(7, 6, 105, 142); // lip luma, teeth chroma
  set(6, 3, 185, 142); // teeth colour above the opening
  std::vector<std::int32_t> scratch(4 * w);
  EXPECT_EQ(Beauty_FillOpeningGaps(luma.data(), cr.data(), mask.data(), w, h, 3, scratch.data()), 6);
  for (int y = 4; y <= 7; ++y)
    EXPECT_NE(mask[y * w + 6], 0) << "column 6, row " << y;
  EXPECT_NE(mask[4 * w + 7], 0);
  EXPECT_NE(mask[7 * w + 7], 0);
  EXPECT_EQ(mask[5 * w + 7], 0) << "the lip";
  EXPECT_EQ(mask[6 * w + 7], 0) << "the lip with the teeth's chroma";
  EXPECT_EQ(mask[3 * w + 6], 0) << "above the opening";
  for (int y = 4; y <= 7; ++y)
    EXPECT_EQ(mask[y * w + 14], 0) << "beyond the opening, row " << y;
  // Nothing marked: nothing to fill.
  std::vector<std::uint8_t> none(w * h, 0);
  EXPECT_EQ(Beauty_FillOpeningGaps(luma.data(), cr.data(), none.data(), w, h, 3, scratch.data()), 0);
}

} // namespace

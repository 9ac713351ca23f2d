#include "faceengine/skinpass/skinpassjobs.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<std::int32_t> strips(std::uint32_t w, std::uint32_t h, std::uint32_t mw,
                                 BeautyPixelFormat format) {
  const std::int32_t n = Beauty_SkinPassStrips(w, h, mw, format, nullptr, 0);
  std::vector<std::int32_t> rows(2 * std::size_t(n));
  EXPECT_EQ(Beauty_SkinPassStrips(w, h, mw, format, rows.data(), n), n);
  return rows;
}

TEST(SkinPassGeometry, MaskScales) {
  struct Case {
    std::uint32_t w, h;
    BeautyPixelFormat format;
    std::uint32_t scale, mw, mh;
  } cases[] = {
      {1920, 1080, BeautyFormat_Planar420, 2, 960, 540}, {640, 480, BeautyFormat_Planar420, 1, 640, 480},
      {3200, 100, BeautyFormat_Planar444, 4, 800, 25},   {3840, 100, BeautyFormat_Planar444, 4, 960, 25},
      {4480, 300, BeautyFormat_Planar420, 8, 560, 38},   {7680, 300, BeautyFormat_Planar444, 8, 960, 37},
      {1001, 601, BeautyFormat_Planar420, 2, 500, 300},  {1002, 601, BeautyFormat_Planar422, 2, 502, 300},
  };
  for (const Case &c : cases) {
    std::uint32_t s = 0, mw = 0, mh = 0;
    Beauty_SkinMaskGeometry(c.w, c.h, c.format, &s, &mw, &mh);
    EXPECT_EQ(s, c.scale) << c.w;
    EXPECT_EQ(mw, c.mw) << c.w;
    EXPECT_EQ(mh, c.mh) << c.w;
  }
}

TEST(SkinPassGeometry, FaceRegion) {
  std::int32_t blur = 0;
  BeautyRect r = Beauty_SkinMaskRegion({0, 0, 100, 100}, 1, 800, 600, BeautyFormat_Planar444, &blur);
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.y, 0);
  EXPECT_EQ(r.width, 125);
  EXPECT_EQ(r.height, 125);
  EXPECT_EQ(blur, 25);
  r = Beauty_SkinMaskRegion({301, 201, 99, 61}, 2, 500, 300, BeautyFormat_Planar420, &blur);
  EXPECT_EQ(r.x % 2, 0);
  EXPECT_EQ(r.y % 2, 0);
  EXPECT_EQ(r.width % 2, 0);
  EXPECT_EQ(r.height % 2, 0);
  r = Beauty_SkinMaskRegion({780, 580, 100, 100}, 1, 800, 600, BeautyFormat_Planar444, &blur);
  EXPECT_LE(r.x + r.width, 800);
  EXPECT_LE(r.y + r.height, 600);
}

TEST(SkinPassStrips, FullHd) {
  const std::vector<std::int32_t> rows = strips(1920, 1080, 960, BeautyFormat_Planar420);
  ASSERT_EQ(rows.size(), 22u);
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(rows[2 * i], 100 * i);
    EXPECT_EQ(rows[2 * i + 1], 100 * (i + 1));
  }
  EXPECT_EQ(rows[20], 1000);
  EXPECT_EQ(rows[21], 1080);
}

TEST(SkinPassStrips, SixHundredRowsCoverTheImageWithEvenStartsFor420) {
  for (BeautyPixelFormat format :
       {BeautyFormat_Planar444, BeautyFormat_Planar420, BeautyFormat_SemiPlanar420}) {
    const std::vector<std::int32_t> rows = strips(640, 600, 640, format);
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(rows.front(), 0);
    EXPECT_EQ(rows.back(), 600);
    for (std::size_t i = 0; i + 1 < rows.size() / 2; ++i)
      EXPECT_EQ(rows[2 * i + 1], rows[2 * i + 2]);
    for (std::size_t i = 0; i < rows.size() / 2; ++i) {
      if (Beauty_FormatFamily(format) == 3) {
        EXPECT_EQ(rows[2 * i] % 2, 0) << rows[2 * i];
      }
    }
    if (format == BeautyFormat_Planar444) {
      EXPECT_EQ(rows[2], 101);
    }
  }
}

TEST(SkinPassStrips, ShortImageIsOneStrip) {
  const std::vector<std::int32_t> rows = strips(200, 64, 200, BeautyFormat_Planar420);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], 0);
  EXPECT_EQ(rows[1], 64);
}

} // namespace

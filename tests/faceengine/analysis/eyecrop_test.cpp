/*
 * Checks the eye crop pixel by pixel against a separate calculation of the source position. The
 * picture holds a position pattern, Beauty_FillEyeCrop samples the box into a gray crop 100
 * columns wide, turned by the face's class, and expectedSource tells which box pixel each crop
 * pixel should show. The row count comes from Beauty_EyeCropHeight and must be known before the
 * crop's buffer is allocated.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "faceengine/analysis/eyecrop.h"
#include "tests/faceengine/analysis/syntheticface.h"

namespace {

std::uint8_t pattern(std::int32_t x, std::int32_t y) {
  // Neighbours differ by 7 across and 13 down, so a sample that is one pixel off is noticed.
  return std::uint8_t((x * 7 + y * 13) & 0xFF);
}

// The box pixel that crop (i, j) shows, by the turn of each class, from positions in whole pixels.
BeautyPoint expectedSource(std::int32_t rotation, const BeautyRect &box, std::int32_t rows, std::int32_t i,
                           std::int32_t j) {
  const double w = box.width, h = box.height;
  // Steps are cut to 1/65536, as in 16.16 fixed point: 30 box rows over 50 crop rows give 39321 /
  // 65536, just under 0.6.
  const double sx = std::floor(w * 65536 / 100) / 65536, sy = std::floor(h * 65536 / rows) / 65536;
  const double fx = std::floor(w * 65536 / rows) / 65536, gy = std::floor(h * 65536 / 100) / 65536;
  auto nearest = [](double v) { return static_cast<std::int32_t>(std::floor(v + 0.5)); };
  switch (rotation) {
  case 0:
    return {static_cast<std::int32_t>(std::floor(i * sx)), static_cast<std::int32_t>(std::floor(j * sy))};
  case 180:
    // Crop row 0 reads box row h, one past the box, which needs the clamp when the box touches the
    // picture's edge.
    return {static_cast<std::int32_t>(std::floor(i * sx)), static_cast<std::int32_t>(std::floor(h - j * sy))};
  case 90:
    // Quarter turns round to the nearest pixel where the other classes round down: with w = 50,
    // crop row 1 is at 49.5 and reads column 50.
    return {nearest(w - j * fx), nearest(i * gy)};
  default:
    return {nearest(j * fx), nearest(h - i * gy)};
  }
}

TEST(EyeCrop, SamplesTheBoxTurnedByTheFacesClassAndClampsAtThePicturesEdge) {
  TestPicture picture(120, 90, 0);
  for (std::int32_t y = 0; y < 90; ++y)
    for (std::int32_t x = 0; x < 120; ++x)
      picture.setLuma(x, y, pattern(x, y));
  const struct {
    const char *name;
    BeautyRect box;
  } boxes[] = {{"inside", {10, 12, 50, 50}}, {"at the far corner", {70, 40, 50, 50}}, {"flat", {5, 5, 60, 30}}};
  for (const auto &b : boxes) {
    for (std::int32_t angle : {0, 180, 90, -90}) {
      const std::int32_t rows = Beauty_EyeCropHeight(b.box.width, b.box.height);
      std::vector<std::uint8_t> pixels(std::size_t(100) * rows);
      BeautyImage crop{BeautyFormat_Gray, 100, std::uint32_t(rows), {{100, pixels.data()}}};
      BeautyImageView view{picture.image, 0, 0, 0, 0};
      ASSERT_EQ(Beauty_FillEyeCrop(&view, &b.box, angle, &crop), FaceStatus_Ok) << b.name << " " << angle;
      std::int32_t wrong = 0;
      for (std::int32_t j = 0; j < rows; ++j)
        for (std::int32_t i = 0; i < 100; ++i) {
          const BeautyPoint p = expectedSource(angle, b.box, rows, i, j);
          const std::int32_t x = std::min(b.box.x + p.x, 119), y = std::min(b.box.y + p.y, 89);
          // Mismatches are counted, so that a wrong turn gives one message instead of thousands.
          wrong += pixels[std::size_t(j) * 100 + i] != pattern(x, y) ? 1 : 0;
        }
      EXPECT_EQ(wrong, 0) << b.name << " " << angle;
    }
  }
}

TEST(EyeCrop, ReadsTheLumaByteOfPackedPixels) {
  // Packed 4:2:2 pixels of 2 bytes, luma first or second; the other byte is a constant 200.
  std::vector<std::uint8_t> bytes(std::size_t(40) * 20 * 2);
  for (std::int32_t y = 0; y < 20; ++y)
    for (std::int32_t x = 0; x < 40; ++x) {
      bytes[std::size_t(y) * 80 + 2 * x] = pattern(x, y);
      bytes[std::size_t(y) * 80 + 2 * x + 1] = 200;
    }
  const BeautyRect box = {2, 2, 16, 16};
  std::vector<std::uint8_t> pixels(std::size_t(100) * 100);
  BeautyImage crop{BeautyFormat_Gray, 100, 100, {{100, pixels.data()}}};
  BeautyImageView view{{BeautyFormat_YCbYCr, 40, 20, {{80, bytes.data()}}}, 0, 0, 0, 0};
  ASSERT_EQ(Beauty_FillEyeCrop(&view, &box, 0, &crop), FaceStatus_Ok);
  EXPECT_EQ(pixels[0], pattern(2, 2));
  // Crop column 99 is at 99 * 0.16 = 15.84, so it reads box column 15.
  EXPECT_EQ(pixels[99 * 100 + 99], pattern(2 + 15, 2 + 15));
  view.image.format = BeautyFormat_CbYCrY;
  ASSERT_EQ(Beauty_FillEyeCrop(&view, &box, 0, &crop), FaceStatus_Ok);
  // The same bytes are now read with luma second, where the constant is.
  EXPECT_EQ(pixels[0], 200);
  view.image.format = BeautyFormat_Gray;
  EXPECT_EQ(Beauty_FillEyeCrop(&view, &box, 0, &crop), FaceStatus_Unsupported);
}

TEST(EyeCrop, GivesNoRowsForABoxFiftyTimesWiderThanHigh) {
  EXPECT_EQ(Beauty_EyeCropHeight(100, 100), 100);
  // Heights are cut to an even number, so 41 rows become 40 and the single row of a 200 x 3 box
  // becomes 0.
  EXPECT_EQ(Beauty_EyeCropHeight(100, 41), 40);
  EXPECT_EQ(Beauty_EyeCropHeight(200, 3), 0);
  EXPECT_EQ(Beauty_EyeCropHeight(0, 3), 0);
}

} // namespace

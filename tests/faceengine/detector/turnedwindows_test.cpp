/*
 * Checks turned copies of a picture, held as integral images, against the picture itself and
 * against each other. The first test recomputes each canvas pixel by rotating its position back
 * into the picture; the second uses the whole copy, verified that way, as the reference for the
 * copy that leaves regions unsampled. The last test covers the split of a roll into a base angle
 * and quarter turns, whose nonzero bases are the angles the other two tests build.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "faceengine/detector/detectorimage.h"
#include "faceengine/detector/turnedwindows.h"
#include "faceengine/kit/faceallocator.h"

namespace {

// A 97 x 61 luma picture of gradients and stripes, so that every part of it differs from its
// neighbours and from the edge.
struct LumaPicture {
  std::vector<std::uint8_t> pixels;
  DetectorPlane plane{};

  LumaPicture(int width, int height) : pixels(std::size_t(width) * height) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        pixels[std::size_t(y) * width + x] = std::uint8_t((x * 5 + y * 3 + ((x / 4 + y / 3) % 2) * 60) % 256);
    plane.width = width;
    plane.height = height;
    // Points into this object's own vector, so the plane is valid only while the picture lives and
    // its pixels are not resized.
    plane.data = pixels.data();
  }
};

// The canvas pixel (u, v) from the integral.
int pixelAt(const TurnedPicture &p, int u, int v) {
  // An entry holds the sum of all pixels up to and including its own row and column. Positions at
  // -1 lie before the first row or column and count as 0, which lets the four-corner difference
  // work at the canvas edge.
  auto at = [&](int x, int y) -> std::int64_t {
    return x < 0 || y < 0 ? 0 : p.integral[std::size_t(y) * p.width + x];
  };
  return int(at(u, v) - at(u - 1, v) - at(u, v - 1) + at(u - 1, v - 1));
}

// The sum of the canvas's w x h pixels from (left, top).
std::int64_t boxSum(const TurnedPicture &p, int left, int top, int w, int h) {
  auto at = [&](int x, int y) -> std::int64_t {
    return x < 0 || y < 0 ? 0 : p.integral[std::size_t(y) * p.width + x];
  };
  return at(left + w - 1, top + h - 1) - at(left - 1, top + h - 1) - at(left + w - 1, top - 1) +
         at(left - 1, top - 1);
}

constexpr int kAngles[] = {30, -30, 45};

TEST(TurnedWindows, TheWholeTurnedPictureShowsThePictureTurned) {
  const LumaPicture picture(97, 61);
  for (int angle : kAngles) {
    TurnedPicture p{};
    ASSERT_TRUE(
        FaceDetector_BuildTurnedPicture(FaceAllocator_Builtin(), picture.plane, nullptr, angle, true, &p));
    // The canvas is walked and the picture looked up, so the rotation here goes from the canvas
    // back to the picture. Both centres are the turning point, and the 0.5 converts between a
    // pixel's index and its middle.
    const double a = angle * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    int worst = 0;
    for (int v = 0; v < p.height; ++v)
      for (int u = 0; u < p.width; ++u) {
        // The picture point the canvas pixel shows, sampled between its four pixels, the edge repeated.
        const double du = u + 0.5 - p.width / 2.0, dv = v + 0.5 - p.height / 2.0;
        const double x = std::clamp(c * du - s * dv + 97 / 2.0 - 0.5, 0.0, 96.0);
        const double y = std::clamp(s * du + c * dv + 61 / 2.0 - 0.5, 0.0, 60.0);
        // Stops one short of the last column and row so that x0 + 1 and y0 + 1 exist. At x = 96
        // this gives x0 = 95 and fx = 1, which reads pixel 96 exactly.
        const int x0 = std::min(int(x), 95), y0 = std::min(int(y), 59);
        const double fx = x - x0, fy = y - y0;
        auto luma = [&](int px, int py) { return double(picture.pixels[std::size_t(py) * 97 + px]); };
        const double expected = (luma(x0, y0) * (1 - fx) + luma(x0 + 1, y0) * fx) * (1 - fy) +
                                (luma(x0, y0 + 1) * (1 - fx) + luma(x0 + 1, y0 + 1) * fx) * fy;
        worst = std::max(worst, int(std::lround(std::fabs(pixelAt(p, u, v) - expected))));
      }
    // The difference is rounded first, so anything under 2.5 grey levels passes. A wrong direction
    // or offset would show at the stripes, which jump by 60.
    EXPECT_LE(worst, 2) << angle;
    FaceDetector_FreeTurnedPicture(FaceAllocator_Builtin(), &p);
  }
}

// The scan's turned picture leaves unsampled what no window reaches: every window of every size the
// scan may ask reads the same sums from it as from the whole turned copy.
TEST(TurnedWindows, EveryTurnedWindowReadsWhatTheWholeCopyHolds) {
  const LumaPicture picture(97, 61);
  for (int angle : kAngles) {
    TurnedPicture lazy{}, whole{};
    ASSERT_TRUE(FaceDetector_BuildTurnedPicture(FaceAllocator_Builtin(), picture.plane, nullptr, angle, false,
                                                &lazy));
    ASSERT_TRUE(FaceDetector_BuildTurnedPicture(FaceAllocator_Builtin(), picture.plane, nullptr, angle, true,
                                                &whole));
    // Equal canvas sizes let one placement, computed from the lazy copy, address the same pixels
    // in both.
    ASSERT_EQ(lazy.width, whole.width);
    ASSERT_EQ(lazy.height, whole.height);
    // The canvas's far corners are left out.
    EXPECT_LT(boxSum(lazy, 0, 0, lazy.width, lazy.height), boxSum(whole, 0, 0, whole.width, whole.height))
        << angle;
    int placed = 0, differing = 0;
    for (int side = 2; side <= 61; ++side)
      for (int y = 1; y + side <= 61; ++y)
        for (int x = 1; x + side <= 97; ++x) {
          int left = 0, top = 0;
          if (!FaceDetector_PlaceTurnedWindow(lazy, x, y, side, &left, &top))
            continue;
          ++placed;
          // An odd side splits unevenly: side 5 gives h = 2 and a remainder of 3. The fourth
          // quarter needs no check of its own, being the whole sum less the three quarters
          // compared.
          const int h = side / 2;
          const bool same =
              boxSum(lazy, left, top, side, side) == boxSum(whole, left, top, side, side) &&
              boxSum(lazy, left, top, h, h) == boxSum(whole, left, top, h, h) &&
              boxSum(lazy, left + h, top, side - h, h) == boxSum(whole, left + h, top, side - h, h) &&
              boxSum(lazy, left, top + h, h, side - h) == boxSum(whole, left, top + h, h, side - h);
          differing += same ? 0 : 1;
        }
    // Windows that cannot be placed are skipped above, so this keeps the comparison from passing
    // with hardly any window tested.
    EXPECT_GT(placed, 10000) << angle;
    EXPECT_EQ(differing, 0) << angle;
    FaceDetector_FreeTurnedPicture(FaceAllocator_Builtin(), &lazy);
    FaceDetector_FreeTurnedPicture(FaceAllocator_Builtin(), &whole);
  }
}

// Base plus 90 times the quarters equals the roll up to full circles: 60 is -30 + 90, and -45 is
// 45 + 270 = 315. A roll of -45 thus reuses base 45, and 330 and 390 come back to -30 and 30.
TEST(TurnedWindows, RollsSplitIntoABaseRollAndQuarterTurns) {
  struct Case {
    int angle, base, quarters;
  };
  const Case cases[] = {{30, 30, 0},   {-30, -30, 0},  {60, -30, 1}, {120, 30, 1}, {150, -30, 2},
                        {-150, 30, 2}, {-120, -30, 3}, {-60, 30, 3}, {45, 45, 0},  {135, 45, 1},
                        {-135, 45, 2}, {-45, 45, 3},   {0, 0, 0},    {90, 0, 1},   {180, 0, 2},
                        {-90, 0, 3},   {330, -30, 0},  {390, 30, 0}};
  for (const Case &c : cases) {
    // 99 is neither a base nor a quarter count in the table, so an output the call does not write
    // is noticed.
    std::int32_t base = 99, quarters = 99;
    FaceDetector_SplitTurnedAngle(c.angle, &base, &quarters);
    EXPECT_EQ(base, c.base) << c.angle;
    EXPECT_EQ(quarters, c.quarters) << c.angle;
  }
}

} // namespace

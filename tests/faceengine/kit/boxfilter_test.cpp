/*
 * Checks the in-place box filter bit for bit, along with the integral image and the clipped
 * rectangle fill. Most cases build a Plane, keep a copy or a brute-force result from before the
 * call, filter, and compare the pixels. The expected values must therefore be taken before
 * filtering, since the source is overwritten. CountingAllocator shows that scratch memory is
 * returned and that a failed allocation leaves the plane as it was.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "faceengine/kit/boxfilter.h"
#include "tests/faceengine/kit/kitimages.h"

namespace {

// A grey plane that owns its pixels, with a descriptor pointing into them. A copied Plane still
// has the descriptor of its source, so a test that copies one must set image.planes[0].data to the
// copy's own pixels before filtering it.
struct Plane {
  std::uint32_t width;
  std::uint32_t height;
  std::vector<std::uint8_t> pixels;
  BeautyImage image;

  Plane(std::uint32_t w, std::uint32_t h, std::uint8_t value = 0)
      : width(w), height(h), pixels(std::size_t(w) * h, value) {
    // The stride equals the width, so rows have no padding and comparing the pixel vectors
    // compares the whole image.
    image = {BeautyFormat_Gray, w, h, {{std::int32_t(w), pixels.data()}, {}, {}, {}}};
  }
  std::uint8_t at(std::uint32_t x, std::uint32_t y) const { return pixels[std::size_t(y) * width + x]; }
};

Plane randomPlane(std::uint32_t w, std::uint32_t h, unsigned seed) {
  Plane plane(w, h);
  std::mt19937 random(seed);
  for (auto &p : plane.pixels)
    p = std::uint8_t(random());
  // Returning by value keeps the descriptor right: a moved vector hands over its buffer, so the
  // address does not change.
  return plane;
}

// The filter by brute force: every window summed from the unfiltered copy, with the three forms of
// the mean chosen by how the window is clipped.
std::vector<std::uint8_t> bruteForce(const Plane &source, const BeautyRect &area, int t) {
  // Pixels outside the area keep their source value. The area limits only what is written; windows
  // still read the plane around it.
  std::vector<std::uint8_t> out = source.pixels;
  std::int64_t W = source.width;
  std::int64_t H = source.height;
  // An even size acts as the next odd one: t = 4 gives r = 2 and k = 5, the same as t = 5. Signed
  // 64-bit values let W - 1 - r go below zero when the window is larger than the plane.
  std::int64_t r = t >> 1;
  std::int64_t k = t | 1;
  for (std::int64_t Y = area.y; Y < area.y + area.height; ++Y) {
    for (std::int64_t X = area.x; X < area.x + area.width; ++X) {
      std::uint32_t sum = 0;
      std::uint32_t n = 0;
      // The window is cut at the plane borders, and n counts the pixels that remain.
      for (std::int64_t y = std::max<std::int64_t>(0, Y - r); y <= std::min(H - 1, Y + r); ++y)
        for (std::int64_t x = std::max<std::int64_t>(0, X - r); x <= std::min(W - 1, X + r); ++x) {
          sum += source.at(std::uint32_t(x), std::uint32_t(y));
          ++n;
        }
      std::uint8_t value;
      // A window cut at the left or right is divided exactly. One cut only at the top or bottom
      // uses a truncated reciprocal of n, and an uncut one a reciprocal rounded to nearest: for k
      // = 5, 2097152 / 25 = 83886, plus 1, halved, is 41943. The order of the tests matters, since
      // a corner window is cut both ways and must take the exact division. In the second form sum
      // is at most 255 * n, so the product stays below 2^32.
      if (X < r || X > W - 1 - r)
        value = std::uint8_t(sum / n);
      else if (Y < r || Y > H - 1 - r)
        value = std::uint8_t((sum * ((1u << 20) / n)) >> 20);
      else
        value = std::uint8_t((sum * ((((1u << 21) / std::uint32_t(k * k)) + 1) >> 1)) >> 20);
      out[std::size_t(Y) * source.width + std::size_t(X)] = value;
    }
  }
  return out;
}

TEST(BoxFilterTest, SizesBelowTwoChangeNothing) {
  Plane plane = randomPlane(9, 7, 1);
  std::vector<std::uint8_t> before = plane.pixels;
  CountingAllocator allocator;
  for (int t : {0, 1, -3}) {
    EXPECT_EQ(Beauty_BoxFilter(allocator.get(), &plane.image, nullptr, t), FaceStatus_Ok);
    EXPECT_EQ(plane.pixels, before);
  }
  // The early return comes before any scratch memory is requested.
  EXPECT_EQ(allocator.test.allocations.load(), 0u);
}

TEST(BoxFilterTest, ReciprocalFormsLoseOneLevelForWindowsOfThreeAndFive) {
  // Kept for bit-exactness: 5000 * 41943 >> 20 is 199, not 200.
  struct Case {
    int t;
    std::uint8_t unclipped;
  };
  // On a flat plane of 200 the loss depends on how the reciprocal rounds. For 3 it is 116508,
  // below 2^20 / 9, and 1800 * 116508 >> 20 is 199. For 7 it is 21400, above 2^20 / 49, and 9800 *
  // 21400 >> 20 is 200.
  for (Case c : {Case{5, 199}, Case{3, 199}, Case{7, 200}, Case{25, 200}}) {
    Plane plane(60, 60, 200);
    CountingAllocator allocator;
    ASSERT_EQ(Beauty_BoxFilter(allocator.get(), &plane.image, nullptr, c.t), FaceStatus_Ok);
    std::uint32_t r = std::uint32_t(c.t >> 1);
    for (std::uint32_t y = 0; y < 60; ++y)
      for (std::uint32_t x = 0; x < 60; ++x) {
        // Columns whose window is cut sideways take the exact mean, corners included, so this is
        // tested before the vertical cut.
        bool sideways = x < r || x > 59 - r;
        bool vertical = y < r || y > 59 - r;
        std::uint8_t expected = 0;
        if (sideways)
          expected = 200;
        else if (!vertical)
          expected = c.unclipped;
        else if (c.t == 5)
          expected = 199;
        else
          continue;
        ASSERT_EQ(plane.at(x, y), expected) << x << "," << y << " t " << c.t;
      }
    EXPECT_EQ(allocator.live(), 0);
  }
  Plane zero(20, 20, 0);
  CountingAllocator allocator;
  ASSERT_EQ(Beauty_BoxFilter(allocator.get(), &zero.image, nullptr, 5), FaceStatus_Ok);
  for (std::uint8_t v : zero.pixels)
    EXPECT_EQ(v, 0);
}

TEST(BoxFilterTest, MatchesTheBruteForceMeanOnEveryArea) {
  struct Case {
    std::uint32_t width, height;
    int t;
    bool whole;
    BeautyRect area;
  };
  // Planes smaller than the window included: the window is clamped to the plane.
  const Case cases[] = {
      {40, 30, 5, true, {}},
      {40, 30, 4, true, {}},
      {40, 30, 9, false, {3, 4, 20, 11}},
      {40, 30, 3, false, {0, 0, 1, 1}},
      {40, 30, 7, false, {33, 23, 7, 7}},
      {5, 3, 9, true, {}},
      {5, 3, 3, true, {}},
      {1, 1, 5, true, {}},
      {1001, 3, 25, true, {}},
      {3, 40, 6, true, {}},
      {100, 100, 5, false, {0, 0, 10, 10}},
      {7, 7, 1000000, true, {}},
  };
  // Whole-plane cases pass a null area to the filter, while the brute force gets the same area
  // written out as a full rectangle.
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " t " << c.t);
    Plane plane = randomPlane(c.width, c.height, c.width * 31 + std::uint32_t(c.t));
    BeautyRect area = c.whole ? BeautyRect{0, 0, std::int32_t(c.width), std::int32_t(c.height)} : c.area;
    std::vector<std::uint8_t> expected = bruteForce(plane, area, c.t);
    CountingAllocator allocator;
    ASSERT_EQ(Beauty_BoxFilter(allocator.get(), &plane.image, c.whole ? nullptr : &area, c.t), FaceStatus_Ok);
    EXPECT_EQ(plane.pixels, expected);
    EXPECT_EQ(allocator.live(), 0);
  }
}

TEST(BoxFilterTest, RandomAreasMatchTheBruteForceMean) {
  // A fixed seed makes a failing trial repeatable.
  std::mt19937 random(21);
  for (int trial = 0; trial < 80; ++trial) {
    std::uint32_t w = 1 + random() % 48;
    std::uint32_t h = 1 + random() % 32;
    int t = int(random() % 30);
    BeautyRect area;
    area.x = std::int32_t(random() % w);
    area.y = std::int32_t(random() % h);
    // Keeps the area inside the plane and never empty: with w = 10 and x = 7 the width is 1 to 3.
    // The modulus cannot be zero, because x is below w.
    area.width = 1 + std::int32_t(random() % (w - std::uint32_t(area.x)));
    area.height = 1 + std::int32_t(random() % (h - std::uint32_t(area.y)));
    Plane plane = randomPlane(w, h, std::uint32_t(trial));
    std::vector<std::uint8_t> expected = t < 2 ? plane.pixels : bruteForce(plane, area, t);
    CountingAllocator allocator;
    ASSERT_EQ(Beauty_BoxFilter(allocator.get(), &plane.image, &area, t), FaceStatus_Ok);
    ASSERT_EQ(plane.pixels, expected) << "trial " << trial << ": " << w << "x" << h << " t " << t << " area "
                                      << area.x << "," << area.y << " " << area.width << "x" << area.height;
    EXPECT_EQ(allocator.live(), 0);
  }
}

TEST(BoxFilterTest, EvenSizeWidensByOneAndCornerIsThePlainMean) {
  Plane a = randomPlane(16, 12, 3);
  Plane b = a;
  // The copy's descriptor still points at a's pixels; without this line both calls would filter a.
  b.image.planes[0].data = b.pixels.data();
  CountingAllocator allocator;
  Beauty_BoxFilter(allocator.get(), &a.image, nullptr, 4);
  Beauty_BoxFilter(allocator.get(), &b.image, nullptr, 5);
  EXPECT_EQ(a.pixels, b.pixels);

  Plane c = randomPlane(16, 12, 4);
  // Taken before the call, which overwrites these pixels. At (0, 0) a window of 3 is cut to these
  // four pixels and divided exactly.
  std::uint32_t corner = c.at(0, 0) + c.at(1, 0) + c.at(0, 1) + c.at(1, 1);
  Beauty_BoxFilter(allocator.get(), &c.image, nullptr, 3);
  EXPECT_EQ(c.at(0, 0), corner / 4);
}

TEST(BoxFilterTest, RectanglesThatLeaveThePlaneAreRefused) {
  Plane plane = randomPlane(20, 10, 5);
  std::vector<std::uint8_t> before = plane.pixels;
  CountingAllocator allocator;
  // In turn: 17 + 4 passes the width of 20, 9 + 2 passes the height of 10, x is negative, and the
  // width is zero. Unlike Beauty_FillRect, the filter does not clip such rectangles.
  const BeautyRect bad[] = {{17, 0, 4, 1}, {0, 9, 1, 2}, {-1, 0, 2, 2}, {0, 0, 0, 3}};
  for (const BeautyRect &r : bad)
    EXPECT_EQ(Beauty_BoxFilter(allocator.get(), &plane.image, &r, 5), FaceStatus_BadArgument);
  EXPECT_EQ(plane.pixels, before);
  BeautyImage none = {};
  EXPECT_EQ(Beauty_BoxFilter(allocator.get(), &none, nullptr, 5), FaceStatus_BadArgument);
  // A full rectangle filters as the whole plane does.
  Plane copy = plane;
  copy.image.planes[0].data = copy.pixels.data();
  BeautyRect all = {0, 0, 20, 10};
  Beauty_BoxFilter(allocator.get(), &plane.image, &all, 5);
  Beauty_BoxFilter(allocator.get(), &copy.image, nullptr, 5);
  EXPECT_EQ(plane.pixels, copy.pixels);
  EXPECT_EQ(allocator.live(), 0);
}

TEST(BoxFilterTest, RepeatAndAllocationFailures) {
  Plane plane = randomPlane(30, 20, 6);
  Plane twice = plane;
  twice.image.planes[0].data = twice.pixels.data();
  CountingAllocator allocator;
  std::vector<std::uint8_t> before = plane.pixels;
  EXPECT_EQ(Beauty_BoxFilterRepeat(allocator.get(), &plane.image, 5, 0), FaceStatus_Ok);
  EXPECT_EQ(plane.pixels, before);
  // Each pass filters the result of the one before, so two repeats equal two separate calls.
  EXPECT_EQ(Beauty_BoxFilterRepeat(allocator.get(), &plane.image, 5, 2), FaceStatus_Ok);
  Beauty_BoxFilter(allocator.get(), &twice.image, nullptr, 5);
  Beauty_BoxFilter(allocator.get(), &twice.image, nullptr, 5);
  EXPECT_EQ(plane.pixels, twice.pixels);

  // Taken afresh, because the plane has been filtered twice since the first copy.
  before = plane.pixels;
  CountingAllocator failing(1);
  EXPECT_EQ(Beauty_BoxFilter(failing.get(), &plane.image, nullptr, 5), FaceStatus_OutOfMemory);
  EXPECT_EQ(plane.pixels, before);
  // The release step is empty: the filter works in place and hands its caller no blocks.
  expectEveryAllocationFailure(
      [&](FaceAllocator *a) { return Beauty_BoxFilterRepeat(a, &plane.image, 3, 3); },
      [](FaceAllocator *) {});
}

TEST(IntegralImageTest, SumsOfTheRectangle) {
  std::uint8_t seven = 7;
  // The table has (width + 1) * (height + 1) entries. Starting it at 9 shows that the zero row and
  // column are written by the call, not expected from the caller.
  std::uint32_t table[4] = {9, 9, 9, 9};
  BeautyRect one = {0, 0, 1, 1};
  Beauty_IntegralImage(1, &seven, &one, table);
  EXPECT_TRUE(table[0] == 0 && table[1] == 0 && table[2] == 0 && table[3] == 7);

  const std::uint8_t plane[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  // Selects 6, 7, 10 and 11 out of rows of 4. Each entry sums what lies above and to the left: 6,
  // then 6 + 7 = 13; below, 6 + 10 = 16, and all four make 34.
  BeautyRect part = {1, 1, 2, 2};
  std::uint32_t sums[9] = {};
  Beauty_IntegralImage(4, plane, &part, sums);
  const std::uint32_t expected[9] = {0, 0, 0, 0, 6, 13, 0, 16, 34};
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(sums[i], expected[i]) << i;
}

TEST(FillRectTest, FillsAndClipsToThePlane) {
  Plane plane(6, 4, 1);
  // Reaches to x = 9 and y = 7 on a 6x4 plane, so only columns 4 and 5 of rows 2 and 3 are filled.
  BeautyRect r = {4, 2, 5, 5};
  Beauty_FillRect(&r, &plane.image, 9);
  for (std::uint32_t y = 0; y < 4; ++y)
    for (std::uint32_t x = 0; x < 6; ++x)
      EXPECT_EQ(plane.at(x, y), (x >= 4 && y >= 2) ? 9 : 1);
}

} // namespace

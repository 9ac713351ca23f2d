/*
 * Checks the fixed-point lookup tables and the integer arithmetic of the kit. The table tests pin
 * how entries are rounded, since a value one unit off would carry into results read from them. The
 * function tests compare root, bit, shift, length, rotation and arcsine results with hand-worked
 * values or with a property that defines the exact answer. The tests share no state and can run in
 * any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "faceengine/kit/fixedpoint.h"
#include "faceengine/kit/mathtables.h"

namespace {

TEST(MathTablesTest, RootTableHoldsSixteenTimesTheRoot) {
  // Entries are cut down, not rounded: 16 * sqrt(2) is 22.6 and is stored as 22.
  const int samples[][2] = {{0, 0}, {1, 16}, {2, 22}, {3, 27}, {4, 32}, {5, 35}, {100, 160}, {255, 255}};
  for (const auto &s : samples)
    EXPECT_EQ(Beauty_RootTable[s[0]], s[1]) << "entry " << s[0];
  // Entry i must be the floor of sqrt(256 * i). For i = 5 that is 35, as 35 * 35 = 1225 and 36 *
  // 36 = 1296 lie on either side of 1280.
  for (int i = 0; i < 256; ++i) {
    int v = Beauty_RootTable[i];
    EXPECT_TRUE(v * v <= 256 * i && (v + 1) * (v + 1) > 256 * i) << "entry " << i;
  }
}

TEST(MathTablesTest, FiveDegreeTablesRoundPositiveAndTruncateNegative) {
  // Entry i belongs to 5 * i degrees, scaled by 65536. The cosines of 85 and 95 degrees are both
  // 5711.8 in size, yet are stored as 5712 and -5711, so negative entries are not mirror images of
  // positive ones.
  const int cosine[][2] = {{0, 65536},  {1, 65287},   {2, 64540},   {3, 63303}, {4, 61584},
                           {5, 59396},  {6, 56756},   {7, 53684},   {17, 5712}, {18, 0},
                           {19, -5711}, {35, -65286}, {36, -65536}, {72, 65536}};
  for (const auto &c : cosine)
    EXPECT_EQ(Beauty_CosQ16[c[0]], c[1]) << "cosine " << c[0];
  const int sine[][2] = {{0, 0},      {1, 5712},    {2, 11380},  {3, 16962},
                         {18, 65536}, {70, -11380}, {71, -5711}, {72, 0}};
  for (const auto &s : sine)
    EXPECT_EQ(Beauty_SinQ16[s[0]], s[1]) << "sine " << s[0];
  // cos 240 and sin 210 are exactly -0.5.
  EXPECT_EQ(Beauty_CosQ16[48], -32768);
  EXPECT_EQ(Beauty_SinQ16[42], -32768);
  // Entry 72 is 360 degrees, the last angle; the entries after it are zero padding.
  for (int i = 73; i < 80; ++i)
    EXPECT_TRUE(Beauty_CosQ16[i] == 0 && Beauty_SinQ16[i] == 0);
}

TEST(MathTablesTest, DegreeSinesAreRounded) {
  // One entry per degree from 0 to 90, rounded to nearest: sin 1 is 1143.8 and is stored as 1144.
  const int samples[][2] = {{0, 0}, {1, 1144}, {2, 2287}, {3, 3430}, {4, 4572}, {30, 32768}, {90, 65536}};
  for (const auto &s : samples)
    EXPECT_EQ(Beauty_SinDegreeQ16[s[0]], s[1]) << "degree " << s[0];
  EXPECT_EQ(Beauty_SinDegreeQ16[91], 0);
}

TEST(FixedPointTest, IntSqrtIsTheExactFloor) {
  // 65535 squared is 0xFFFE0001, so 0xFFFE0000 must still give 65534. The largest input gives
  // 65535, because 65536 squared no longer fits in 32 bits.
  const std::uint32_t cases[][2] = {{0, 0},
                                    {255, 15},
                                    {256, 16},
                                    {65535, 255},
                                    {65536, 256},
                                    {65535u * 65535u - 1, 65534},
                                    {65535u * 65535u, 65535},
                                    {4294967295u, 65535},
                                    {0xFFFE0000u, 65534}};
  for (const auto &c : cases)
    EXPECT_EQ(Beauty_IntSqrt(c[0]), c[1]) << c[0];
  // Around every square, where an estimate off by one shows.
  for (std::uint64_t r = 1; r <= 65535; ++r) {
    auto square = std::uint32_t(r * r);
    ASSERT_EQ(Beauty_IntSqrt(square), r);
    ASSERT_EQ(Beauty_IntSqrt(square - 1), r - 1);
    if (r < 65535) {
      ASSERT_EQ(Beauty_IntSqrt(square + 1), r);
    }
  }
  // A sweep through every range of the table estimate.
  for (std::uint64_t x = 0; x <= 0xFFFFFFFFull; x += 65521) {
    // The check stays in 64 bits: with r = 65535, (r + 1) squared is 2^32 and would wrap to 0 in
    // 32 bits.
    std::uint64_t r = Beauty_IntSqrt(std::uint32_t(x));
    ASSERT_TRUE(r * r <= x && (r + 1) * (r + 1) > x) << x;
  }
}

TEST(FixedPointTest, HighestSetBit) {
  EXPECT_EQ(Beauty_HighestSetBit(0), -1);
  EXPECT_EQ(Beauty_HighestSetBit(1), 0);
  EXPECT_EQ(Beauty_HighestSetBit(0x80000000u), 31);
  EXPECT_EQ(Beauty_HighestSetBit(0x00010000u), 16);
  EXPECT_EQ(Beauty_HighestSetBit(0x00017FFFu), 16);
}

TEST(FixedPointTest, RoundShiftRoundsHalvesAwayFromZero) {
  EXPECT_EQ(Beauty_RoundShift(512, 10), 1);
  EXPECT_EQ(Beauty_RoundShift(511, 10), 0);
  EXPECT_EQ(Beauty_RoundShift(-512, 10), -1);
  EXPECT_EQ(Beauty_RoundShift(-511, 10), 0);
  EXPECT_EQ(Beauty_RoundShift(3 * 65536 + 32768, 16), 4);
}

TEST(FixedPointTest, FixedHypot) {
  EXPECT_EQ(Beauty_FixedHypot(3 * 65536, 4 * 65536, 16), 5 * 65536);
  // The zero vector has length 1 here, not 0.
  EXPECT_EQ(Beauty_FixedHypot(0, 0, 16), 1);
  EXPECT_EQ(Beauty_FixedHypot(-7, 0, 16), 7);
  EXPECT_EQ(Beauty_FixedHypot(-3 * 1024, 4 * 1024, 10), 5 * 1024);
  EXPECT_EQ(Beauty_FixedHypot(3, -4, 0), 5);
  // With a shift of 63 the answer is the larger magnitude, 4, not the true length 5.
  EXPECT_EQ(Beauty_FixedHypot(3, -4, 63), 4);
  // A sum of squares beyond 64 bits falls back to the larger magnitude.
  EXPECT_EQ(Beauty_FixedHypot(std::int64_t(1) << 40, 5, 16), std::int64_t(1) << 40);
  // Near the true length; dropping the low bits of the remainder squares costs up to about
  // 2^(n+1) / length.
  for (std::int64_t a = -300000; a <= 300000; a += 37111)
    for (std::int64_t b = -200000; b <= 200000; b += 51001) {
      double expected = std::sqrt(double(a) * a + double(b) * b);
      // The allowance grows as the vector gets shorter: about 2.4 at length 300000, but about 28
      // at 5071, the shortest vector of this grid.
      EXPECT_NEAR(double(Beauty_FixedHypot(a, b, 16)), expected, 2.0 + 131072.0 / expected) << a << ", " << b;
    }
}

TEST(FixedPointTest, RotatePointOnTheFiveDegreeGrid) {
  struct Case {
    std::int32_t angle;
    BeautyPoint expected;
  };
  // Angles go to the nearest five degrees, so 2 acts as 0 and 3 as 5. With y pointing down, a
  // positive angle lowers y: at 5 degrees the offset of 10 becomes 9.96 across and 0.87 up,
  // rounded to (110, 99).
  const Case cases[] = {{90, {100, 90}},   {0, {110, 100}},  {2, {110, 100}},  {3, {110, 99}},
                        {-90, {100, 110}}, {180, {90, 100}}, {-180, {90, 100}}};
  for (const Case &c : cases) {
    BeautyPoint out = {};
    Beauty_RotatePoint({110, 100}, {100, 100}, &out, c.angle);
    EXPECT_EQ(out.x, c.expected.x) << c.angle;
    EXPECT_EQ(out.y, c.expected.y) << c.angle;
  }
}

TEST(FixedPointTest, AnglesOutsideTheTablesAreBroughtIntoThem) {
  for (std::int32_t angle : {367, 400, 725, -545, INT32_MAX, INT32_MIN}) {
    // The remainder keeps the sign of the angle: -545 gives -185, which the call below turns into
    // 175.
    std::int32_t reduced = angle % 360;
    BeautyPoint expected = {};
    BeautyPoint out = {};
    Beauty_RotatePoint({110, 100}, {100, 100}, &expected,
                       reduced > 180    ? reduced - 360
                       : reduced < -180 ? reduced + 360
                                        : reduced);
    Beauty_RotatePoint({110, 100}, {100, 100}, &out, angle);
    EXPECT_TRUE(out.x == expected.x && out.y == expected.y) << angle;
    int index = Beauty_FiveDegreeIndex(angle);
    EXPECT_TRUE(index >= 0 && index <= 72) << angle;
  }
}

TEST(FixedPointTest, ArcsinDegrees) {
  // 571 / 65536 is the sine of just under half a degree and 572 of just over, so they fall to 0
  // and 1. Negative input gives 0, and input above 65536 gives 90.
  const int cases[][2] = {{0, 0},   {-5, 0},     {32768, 30}, {572, 1},
                          {571, 0}, {70000, 90}, {65536, 90}, {65535, 90}};
  for (const auto &c : cases)
    EXPECT_EQ(Beauty_ArcsinDegrees(c[0]), c[1]) << c[0];
}

} // namespace

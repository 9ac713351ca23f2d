#include <algorithm>
#include <gtest/gtest.h>
#include <set>

#include "faceengine/landmarks/landmarkpointmap.h"
#include "tests/faceengine/landmarks/landmarktestkit.h"

namespace {

struct Mapped {
  Mapped() { LandmarkLocator_MapNetworkPoints(LandmarkStandInFace, p); }
  float x(int i) const { return p[2 * i]; }
  float y(int i) const { return p[2 * i + 1]; }
  float p[124];
};

TEST(LandmarkPointMap, TakesTheNamedPointsOfTheNetwork) {
  struct Case {
    int point, a, b;
  } cases[] = {{12, 39, 39}, {15, 36, 36}, {18, 42, 42}, {21, 45, 45}, {24, 27, 27}, {25, 27, 30}, {26, 30, 30},
               {29, 33, 33}, {32, 48, 48}, {38, 54, 54}, {45, 62, 66}, {47, 0, 0}, {54, 8, 8}, {61, 16, 16}};
  for (const Case &c : cases) {
    EXPECT_EQ(LandmarkPointMap[c.point].a, c.a) << c.point;
    EXPECT_EQ(LandmarkPointMap[c.point].b, c.b) << c.point;
  }
  // Every source is a network point; the inner lip corners and the middle of the bridge go unused.
  std::set<int> used;
  for (const LandmarkPointSource &s : LandmarkPointMap) {
    ASSERT_LT(s.a, 68);
    ASSERT_LT(s.b, 68);
    used.insert(s.a);
    used.insert(s.b);
  }
  for (int unused : {28, 29, 60, 64})
    EXPECT_EQ(used.count(unused), 0u) << unused;
  EXPECT_EQ(used.size(), 64u);
}

TEST(LandmarkPointMap, AFittedFaceComesOutInTheLayoutsOrder) {
  const Mapped m;
  // Eye outlines as the face analysis checks them: right corner, upper right, upper left, left
  // corner, lower left, lower right.
  const int eyes[2][6] = {{12, 17, 16, 15, 14, 13}, {21, 20, 19, 18, 23, 22}};
  for (const auto &l : eyes) {
    EXPECT_GT(m.x(l[0]), m.x(l[1]));
    EXPECT_GT(m.x(l[1]), m.x(l[2]));
    EXPECT_GT(m.x(l[2]), m.x(l[3]));
    EXPECT_LT(m.x(l[3]), m.x(l[4]));
    EXPECT_LT(m.x(l[4]), m.x(l[5]));
    EXPECT_LT(std::max(m.y(l[1]), m.y(l[2])), std::min(m.y(l[4]), m.y(l[5])));
  }
  // The first eye is the image-left one, each brow above its eye.
  EXPECT_LT(m.x(15), m.x(18));
  for (int i = 0; i < 6; ++i) {
    EXPECT_LT(m.y(i), m.y(16));
    EXPECT_LT(m.y(6 + i), m.y(19));
    EXPECT_LT(m.x(i), m.x(6 + i));
  }
  // Nose: down the bridge to the tip, 25 halfway, the base left to right below the tip's height.
  EXPECT_LT(m.y(24), m.y(25));
  EXPECT_LT(m.y(25), m.y(26));
  EXPECT_FLOAT_EQ(m.y(25), (m.y(24) + m.y(26)) / 2);
  for (int i = 27; i < 31; ++i)
    EXPECT_LT(m.x(i), m.x(i + 1));
  // Lips: corners 32 (left) and 38 outermost, the upper lip left to right, the lower one back, the
  // points between the lips inside.
  for (int i = 33; i <= 43; ++i) {
    if (i == 38)
      continue;
    EXPECT_GT(m.x(i), m.x(32)) << i;
    EXPECT_LT(m.x(i), m.x(38)) << i;
  }
  for (int i = 33; i < 37; ++i)
    EXPECT_LT(m.x(i), m.x(i + 1));
  for (int i = 39; i < 43; ++i)
    EXPECT_GT(m.x(i), m.x(i + 1));
  for (int i = 44; i <= 46; ++i) {
    EXPECT_GT(m.y(i), m.y(34 + (i - 44)));
    EXPECT_LT(m.y(i), m.y(42 - (i - 44)));
  }
  // Contour: left to right over the chin, which is its lowest point.
  for (int i = 47; i < 61; ++i)
    EXPECT_LT(m.x(i), m.x(i + 1)) << i;
  for (int i = 47; i <= 61; ++i)
    EXPECT_LE(m.y(i), m.y(54)) << i;
}

} // namespace

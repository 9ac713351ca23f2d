#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

#include "faceengine/analysis/innerlips.h"
#include "faceengine/engine/beautydriver.h"
#include "faceengine/engine/beautylibrary.h"
#include "tests/faceengine/lips/lipfixture.h"

namespace {

MouthScene smile(double opening) {
  MouthScene s;
  s.cx = 200, s.cy = 150, s.opening = opening, s.eyeDistance = 120;
  return s;
}

// Landmarks with the lip contours of located, the nose above the painted lips and the chin below them.
std::vector<VTL_POINT> located(const MouthScene &painted, const MouthScene &located) {
  std::vector<VTL_POINT> p = located.landmarks();
  for (int k = 27; k <= 31; ++k)
    p[static_cast<std::size_t>(k)] = painted.at((k - 29) * 0.15, -0.35);
  p[54] = painted.at(0, 0.5);
  for (int k = 62; k <= 67; ++k)
    p[static_cast<std::size_t>(k)] = {0, 0};
  return p;
}

// Skin under the mouth redder than the cheeks and brighter than the lips, into which the lower lip's
// redness fades over ten pixels.
constexpr Colour kChin{165, 110, 160};

std::function<Colour(std::int32_t, std::int32_t)> paint(const MouthScene &painted, bool fadingChin) {
  const std::function<Colour(std::int32_t, std::int32_t)> lips = paintScenes({painted});
  if (!fadingChin)
    return lips;
  return [painted, lips](std::int32_t x, std::int32_t y) {
    const double hw = painted.halfWidth * painted.eyeDistance, u = (x - painted.cx) / hw;
    if (y <= painted.cy || std::abs(u) >= 1 || painted.partAt(x, y) != MouthScene::Skin)
      return lips(x, y);
    const double below = y - painted.cy - painted.lowerLip * painted.eyeDistance * (1 - u * u);
    const double fade = std::min(1.0, std::max(0.0, below) / 10);
    return Colour{kChin.y, kChin.cb,
                  static_cast<std::uint8_t>(painted.lip.cr - (painted.lip.cr - kChin.cr) * fade)};
  };
}

// Lipstick on a photo of the painted lips whose landmarks were located on the given ones.
struct Made {
  LipPhoto photo;
  LipRig rig;
  std::vector<VTL_POINT> before;
  Made(const MouthScene &painted, const MouthScene &landmarks, bool fadingChin = false)
      : photo(BeautyFormat_Planar420, 400, 300, paint(painted, fadingChin)), rig(&photo.image, {painted}) {
    rig.points[0] = located(painted, landmarks);
    rig.work[0].face.landmarks = rig.work[0].landmarks = rig.points[0].data();
    before = rig.points[0];
    rig.library.result = Beauty_ResultCreate(&rig.allocator.base);
    EXPECT_EQ(Beauty_PrepareFaceRegions(&rig.library, rig.work.data(), 1, 1024, 1024), FaceStatus_Ok);
    rig.library.config.lipstickLevel = 200;
    rig.library.config.lipstickColour[0] = 70;
    rig.library.config.lipstickColour[1] = 150;
    rig.library.config.lipstickColour[2] = 230;
    Beauty_RunFeatureSequence(&rig.library, nullptr, 0);
  }
  ~Made() { Beauty_ResultDestroy(rig.library.result); }
  bool painted(VTL_POINT q) const { return photo.at(q.x, q.y).cr > 178 + 12; }
};

// Landmarks inside the lips of a wide smile move out to the lips' edge: lipstick covers the lips whole.
TEST(OuterLips, LandmarksInsideTheLipsMoveOutToTheirEdge) {
  for (double opening : {0.05, 0.0}) {
    const MouthScene painted = smile(opening);
    MouthScene inside = painted;
    inside.upperLip = 0.08, inside.lowerLip = 0.09;
    Made m(painted, inside);
    const VTL_POINT *p = m.rig.points[0].data();
    const VTL_POINT edge[2] = {painted.landmarks()[35], painted.landmarks()[41]};
    EXPECT_LE(std::abs(p[35].y - edge[0].y), 2) << opening << ": upper middle at " << p[35].y;
    EXPECT_LE(std::abs(p[41].y - edge[1].y), 2) << opening << ": lower middle at " << p[41].y;
    for (VTL_POINT q : {painted.at(0, -0.115), painted.at(0, 0.125), painted.at(0.5, -0.085), painted.at(-0.5, 0.095)})
      EXPECT_TRUE(m.painted(q)) << opening << ": lip edge at " << q.x << "," << q.y;
    for (VTL_POINT q : {painted.at(0, -0.2), painted.at(0, 0.22)})
      EXPECT_EQ(m.photo.at(q.x, q.y).cr, painted.skin.cr) << opening << ": skin at " << q.x << "," << q.y;
    if (opening > 0) {
      EXPECT_LE(std::abs(m.photo.at(painted.at(0, 0).x, painted.at(0, 0).y).cr - painted.teeth.cr), 4);
    }
    // Points on the edge stay there when the regions are prepared again.
    const std::vector<VTL_POINT> widened = m.rig.points[0];
    ASSERT_EQ(Beauty_PrepareFaceRegions(&m.rig.library, m.rig.work.data(), 1, 1024, 1024), FaceStatus_Ok);
    for (int k = 33; k <= 43; ++k)
      EXPECT_EQ(m.rig.points[0][static_cast<std::size_t>(k)].y, widened[static_cast<std::size_t>(k)].y)
          << opening << " point " << k;
    EXPECT_EQ(m.rig.allocator.damaged, 0);
  }
}

// A lower lip whose redness fades slowly into a reddish chin still ends where its colour turns into the
// chin's: the lower points move out to that edge and lipstick covers the lower lip whole.
TEST(OuterLips, ALowerLipFadingIntoTheChinIsCoveredToItsEdge) {
  for (double opening : {0.05, 0.0}) {
    const MouthScene painted = smile(opening);
    MouthScene inside = painted;
    inside.lowerLip = 0.09;
    Made m(painted, inside, true);
    const VTL_POINT *p = m.rig.points[0].data();
    EXPECT_LE(std::abs(p[41].y - painted.landmarks()[41].y), 2) << opening << ": lower middle at " << p[41].y;
    for (VTL_POINT q : {painted.at(0, 0.12), painted.at(-0.4, 0.105), painted.at(0.4, 0.105)})
      EXPECT_TRUE(m.painted(q)) << opening << ": lower lip at " << q.x << "," << q.y;
    const VTL_POINT chin = painted.at(0, 0.25);
    EXPECT_EQ(m.photo.at(chin.x, chin.y).cr, kChin.cr) << opening;
    EXPECT_EQ(m.photo.at(chin.x, chin.y).y, kChin.y) << opening;
    EXPECT_EQ(m.rig.allocator.damaged, 0);
  }
}

// Upper landmarks located above the upper lip, on the skin under the nose, move in to the lip's edge:
// lipstick keeps off the skin and still covers the upper lip, for a mouth upright or turned over.
TEST(OuterLips, UpperLandmarksOnTheSkinMoveInToTheLip) {
  struct Case {
    double opening, angle;
  };
  for (const Case &c : {Case{0.05, 0}, Case{0.0, 0}, Case{0.05, 180}}) {
    MouthScene painted = smile(c.opening);
    painted.angle = c.angle;
    MouthScene above = painted;
    above.upperLip = 0.28;
    Made m(painted, above);
    const VTL_POINT *p = m.rig.points[0].data();
    const VTL_POINT edge = painted.landmarks()[35];
    EXPECT_LE(std::abs(p[35].y - edge.y), 2) << c.opening << "/" << c.angle << ": upper middle at " << p[35].y;
    for (VTL_POINT q : {painted.at(0, -0.18), painted.at(-0.3, -0.17), painted.at(0.3, -0.17)})
      EXPECT_EQ(m.photo.at(q.x, q.y).cr, painted.skin.cr) << c.opening << "/" << c.angle << ": skin at " << q.x << ","
                                                          << q.y;
    for (VTL_POINT q : {painted.at(0, -0.1), painted.at(-0.33, -0.09), painted.at(0.33, -0.09)})
      EXPECT_TRUE(m.painted(q)) << c.opening << "/" << c.angle << ": upper lip at " << q.x << "," << q.y;
    // Every upper point moves in; the lower contour stays.
    for (int k = 33; k <= 37; ++k)
      EXPECT_LT(std::abs(p[k].y - painted.cy), std::abs(m.before[static_cast<std::size_t>(k)].y - painted.cy)) << k;
    for (int k = 39; k <= 43; ++k)
      EXPECT_EQ(p[k].y, m.before[static_cast<std::size_t>(k)].y) << k;
    EXPECT_EQ(m.rig.allocator.damaged, 0);
  }
}

// Landmarks on the lips' edge, or lips as pale as the skin, keep every outer point.
TEST(OuterLips, LandmarksOnTheEdgeOrPaleLipsStay) {
  struct Case {
    const char *name;
    double opening;
    bool pale, fadingChin;
  };
  for (const Case &c : {Case{"open", 0.05, false, false}, Case{"closed", 0.0, false, false},
                        Case{"pale", 0.05, true, false}, Case{"fading into the chin", 0.05, false, true}}) {
    MouthScene painted = smile(c.opening);
    MouthScene landmarks = painted;
    if (c.pale) {
      painted.lip = painted.skin;
      landmarks.upperLip = 0.08, landmarks.lowerLip = 0.09;
    }
    Made m(painted, landmarks, c.fadingChin);
    for (int k = 32; k <= 43; ++k) {
      EXPECT_EQ(m.rig.points[0][static_cast<std::size_t>(k)].x, m.before[static_cast<std::size_t>(k)].x)
          << c.name << " point " << k;
      EXPECT_EQ(m.rig.points[0][static_cast<std::size_t>(k)].y, m.before[static_cast<std::size_t>(k)].y)
          << c.name << " point " << k;
    }
  }
}

} // namespace

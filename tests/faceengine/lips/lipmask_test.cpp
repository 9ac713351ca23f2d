#include "faceengine/lips/lipmask.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "faceengine/analysis/outerlipscorner.h"
#include "tests/faceengine/lips/lipfixture.h"

namespace {

struct MaskRun {
  explicit MaskRun(const std::vector<MouthScene> &scenes, std::uint32_t width = 400,
                   std::uint32_t height = 300, std::function<Colour(std::int32_t, std::int32_t)> paint = {})
      : photo(BeautyFormat_Planar420, width, height, paint ? paint : paintScenes(scenes)),
        rig(&photo.image, scenes) {
    Beauty_InitLipLandmarkList(&rig.allocator.base, &set);
  }
  ~MaskRun() {
    Beauty_ImageFree(&rig.allocator.base, &mask);
    Beauty_FreeImagePair(&rig.allocator.base, &set);
  }
  FaceEngineStatus build(std::int32_t face = 0) {
    Beauty_ImageFree(&rig.allocator.base, &mask);
    return Beauty_BuildLipMask(&rig.library, &rig.work[std::size_t(face)], &set, &mask);
  }
  // The mask value over a photo pixel.
  std::int32_t over(VTL_POINT p) const {
    const std::uint32_t f = photo.image.width / mask.width;
    return mask.planes[0].data[(std::uint32_t(p.y) / f) * mask.width + std::uint32_t(p.x) / f];
  }
  LipPhoto photo;
  LipRig rig;
  BeautyLipPointSet set{};
  BeautyImage mask{};
};

MouthScene mouth(double cx, double cy, double angle, double opening, double eyeDistance = 120) {
  MouthScene s;
  s.cx = cx, s.cy = cy, s.angle = angle, s.opening = opening, s.eyeDistance = eyeDistance;
  return s;
}

TEST(LipLandmarkList, HoldsTheOuterLipIndicesAndFailsWithoutMemory) {
  GuardAllocator allocator;
  BeautyLipPointSet set;
  ASSERT_EQ(Beauty_InitLipLandmarkList(&allocator.base, &set), FaceStatus_Ok);
  ASSERT_EQ(set.indexCount, 12);
  for (int i = 0; i < 12; ++i)
    EXPECT_EQ(set.indices[i], 32 + i);
  Beauty_FreeImagePair(&allocator.base, &set);
  EXPECT_EQ(set.points, nullptr);
  allocator.failAt = allocator.allocations + 1;
  EXPECT_EQ(Beauty_InitLipLandmarkList(&allocator.base, &set), FaceStatus_OutOfMemory);
  Beauty_FreeImagePair(&allocator.base, &set);
  EXPECT_EQ(allocator.live, 0);
}

TEST(LipMask, KnotsGetDistinctKeysInOrder) {
  struct Case {
    const char *name;
    std::vector<VTL_POINT> points;
    std::int32_t byX;
    std::vector<std::int64_t> keys, values;
  };
  const Case cases[] = {
      {"by x, already ordered", {{1, 10}, {4, 11}, {9, 12}}, 1, {1, 4, 9}, {10, 11, 12}},
      {"by y, reversed", {{5, 30}, {6, 20}, {7, 10}}, 0, {10, 20, 30}, {7, 6, 5}},
      {"a later equal key moves one on", {{3, 1}, {3, 2}, {8, 3}}, 1, {3, 4, 8}, {1, 2, 3}},
      {"a moved key meets the next one", {{3, 1}, {3, 2}, {4, 3}}, 1, {3, 4, 5}, {1, 2, 3}},
  };
  for (const Case &c : cases) {
    std::int64_t keys[8] = {}, values[8] = {};
    const std::int32_t n = std::int32_t(c.points.size());
    EXPECT_EQ(Beauty_PrepareSplineKnots(c.points.data(), keys, values, c.byX, n), n) << c.name;
    EXPECT_EQ(std::vector<std::int64_t>(keys + 1, keys + 1 + n), c.keys) << c.name;
    EXPECT_EQ(std::vector<std::int64_t>(values + 1, values + 1 + n), c.values) << c.name;
  }
}

TEST(LipMask, ScaleFollowsThePhotoAndTheLipSize) {
  struct Case {
    std::uint32_t width, height;
    double lipWidth;
    std::uint32_t scale;
  };
  const Case cases[] = {{1000, 800, 90, 1}, {1000, 800, 150, 2}, {1000, 800, 240, 4}, {4000, 3000, 90, 2}};
  for (const Case &c : cases) {
    MouthScene s = mouth(c.width / 2.0, c.height / 2.0, 0, 0.05, c.lipWidth / 0.84);
    MaskRun run({s}, c.width, c.height);
    ASSERT_EQ(run.build(), FaceStatus_Ok) << c.lipWidth;
    EXPECT_EQ(run.mask.width, c.width / c.scale) << c.width << " " << c.lipWidth;
    EXPECT_EQ(run.mask.height, c.height / c.scale) << c.width << " " << c.lipWidth;
  }
}

// Upright, turned on either side and upside down, open and closed: the mask covers both lips, leaves
// the opening and the skin around the mouth empty.
TEST(LipMask, CoversTheLipsInEveryOrientation) {
  for (double angle : {0.0, 90.0, 180.0, 270.0, 12.0})
    for (double opening : {0.0, 0.05}) {
      const MouthScene s = mouth(200, 150, angle, opening);
      MaskRun run({s});
      ASSERT_EQ(run.build(), FaceStatus_Ok) << angle;
      const std::string name = std::to_string(angle) + (opening > 0 ? " open" : " closed");
      EXPECT_GE(run.over(s.at(0, -0.1)), 200) << "upper lip " << name;
      EXPECT_GE(run.over(s.at(0, 0.11)), 200) << "lower lip " << name;
      EXPECT_GE(run.over(s.at(-0.6, 0.064)), 150) << "lower lip towards a corner " << name;
      EXPECT_EQ(run.over(s.at(0, -0.3)), 0) << "skin above " << name;
      EXPECT_EQ(run.over(s.at(0, 0.32)), 0) << "skin below " << name;
      EXPECT_EQ(run.over(s.at(1.4, 0)), 0) << "skin beside " << name;
      if (opening > 0) {
        EXPECT_LE(run.over(s.at(0, 0)), 60) << "opening " << name;
      } else {
        EXPECT_GE(run.over(s.at(0, 0)), 250) << "closed mouth line " << name;
      }
    }
}

// Inner contours that cut across the teeth: the runs give up the cells that look like the teeth, so the
// mask leaves the teeth free and still covers both lips to the teeth's edge.
TEST(LipMask, RunsKeepOffTheTeethThatTheInnerContoursCross) {
  struct Case {
    const char *name;
    double angle;
    int first;
    double v;
  };
  for (const Case &c : {Case{"lower inner points on the teeth", 0, 65, -0.02},
                        Case{"upper inner points on the teeth", 0, 62, 0.02},
                        Case{"turned over, lower inner points on the teeth", 180, 65, -0.02},
                        Case{"on its side, lower inner points on the teeth", 90, 65, -0.02}}) {
    const MouthScene s = mouth(200, 150, c.angle, 0.05);
    MaskRun run({s});
    VTL_POINT *p = run.rig.points[0].data();
    for (int k = 0; k < 3; ++k)
      p[c.first + k] = s.at((k - 1) * 0.5, k == 1 ? c.v : 0.75 * c.v);
    ASSERT_EQ(run.build(), FaceStatus_Ok) << c.name;
    for (VTL_POINT q : {s.at(0, 0), s.at(-0.4, 0), s.at(0.4, 0), s.at(0, c.v < 0 ? 0.015 : -0.015)})
      EXPECT_LE(run.over(q), 60) << c.name << ": teeth at " << q.x << "," << q.y;
    for (VTL_POINT q : {s.at(0, -0.1), s.at(0, 0.11), s.at(0, c.v < 0 ? 0.075 : -0.075)})
      EXPECT_GE(run.over(q), 200) << c.name << ": lip at " << q.x << "," << q.y;
    Beauty_ImageFree(&run.rig.allocator.base, &run.mask);
    EXPECT_EQ(run.rig.allocator.damaged, 0) << c.name;
  }
}

// A smile that shows no upper lip: the teeth reach up to the outer upper points and the upper runs lie on
// the teeth only. Told from them by the lower lip's colour, those runs leave the teeth free.
TEST(LipMask, UpperRunsOnTheTeethOfAHiddenUpperLipLeaveThemFree) {
  MouthScene s = mouth(200, 150, 0, 0.12);
  s.upperLip = 0.1, s.lowerLip = 0.22;
  MaskRun run({s});
  VTL_POINT *p = run.rig.points[0].data();
  for (int k = 0; k < 3; ++k)
    p[62 + k] = s.at((k - 1) * 0.5, k == 1 ? -0.03 : -0.025);
  ASSERT_EQ(run.build(), FaceStatus_Ok);
  for (VTL_POINT q : {s.at(0, -0.07), s.at(-0.3, -0.06), s.at(0.3, -0.06)})
    EXPECT_LE(run.over(q), 60) << "teeth at " << q.x << "," << q.y;
  for (VTL_POINT q : {s.at(0, 0.17), s.at(-0.3, 0.155), s.at(0.3, 0.155)})
    EXPECT_GE(run.over(q), 200) << "lower lip at " << q.x << "," << q.y;
  EXPECT_EQ(run.rig.allocator.damaged, 0);
}

// Towards a corner the teeth lie in shadow: grey teeth, too dark to look like the bright ones, between
// the lit ones. The runs there give up the shaded teeth too; a lower lip lit as pale as those teeth, at
// the other corner, keeps its lipstick.
TEST(LipMask, RunsKeepOffShadedTeethAtACornerButNotOffAPaleLip) {
  constexpr Colour kShaded{130, 112, 140}, kPale{120, 112, 150};
  for (double angle : {0.0, 180.0}) {
    const MouthScene s = mouth(200, 150, angle, 0.08);
    const double a = angle * 3.14159265358979323846 / 180, hw = s.halfWidth * s.eyeDistance;
    // Upright position along the mouth, in fractions of the half width, and across it in pixels.
    auto upright = [=](std::int32_t x, std::int32_t y) {
      return std::pair<double, double>{((x - s.cx) * std::cos(a) + (y - s.cy) * std::sin(a)) / hw,
                                       -(x - s.cx) * std::sin(a) + (y - s.cy) * std::cos(a)};
    };
    const std::function<Colour(std::int32_t, std::int32_t)> lit = paintScenes({s});
    auto paint = [=](std::int32_t x, std::int32_t y) {
      const auto [u, v] = upright(x, y);
      const MouthScene::Part part = s.partAt(x, y);
      // Teeth of the right quarter: four pixels lit, four in shadow.
      if (part == MouthScene::Teeth && u > 0.5 && static_cast<int>(std::floor(u * hw)) % 8 >= 4)
        return kShaded;
      if (part == MouthScene::Lip && u < -0.5 && v > 0)
        return kPale;
      return lit(x, y);
    };
    MaskRun run({s}, 400, 300, paint);
    VTL_POINT *p = run.rig.points[0].data();
    for (int k = 0; k < 3; ++k)
      p[65 + k] = s.at((k - 1) * 0.5, k == 1 ? -0.03 : -0.02);
    ASSERT_EQ(run.build(), FaceStatus_Ok) << angle;
    // Along the middle of the opening, at most a quarter of the lipstick reaches the shaded teeth.
    for (double u = 0.55; u < 0.8; u += 0.01) {
      const VTL_POINT q = s.at(u, 0);
      if (run.photo.at(q.x, q.y).y == kShaded.y) {
        EXPECT_LE(run.over(q), 64) << angle << ": shaded teeth at u " << u;
      }
    }
    // The lower lip is thin this near a corner: its soft edge reaches its middle.
    for (VTL_POINT q : {s.at(-0.55, 0.085), s.at(-0.6, 0.08)})
      EXPECT_GE(run.over(q), 140) << angle << ": pale lip at " << q.x << "," << q.y;
    EXPECT_GE(run.over(s.at(0.55, 0.085)), 140) << angle << ": lower lip beside the shaded teeth";
    EXPECT_EQ(run.rig.allocator.damaged, 0);
  }
}

// A mouth corner located out on the skin beside the lips moves in to the lips for the mask: the skin
// between it and the lips stays free, the lips still reach their corner, and the landmarks stay.
TEST(LipMask, ACornerOnTheSkinMovesInToTheLips) {
  struct Case {
    const char *name;
    double angle, opening;
  };
  for (const Case &c :
       {Case{"closed", 0, 0.0}, Case{"open", 0, 0.05}, Case{"turned over, closed", 180, 0.0}}) {
    const MouthScene s = mouth(200, 150, c.angle, c.opening);
    MaskRun run({s});
    VTL_POINT *p = run.rig.points[0].data();
    p[54] = s.at(0, 0.5);
    // The left corner 16 pixels out on the skin, along the mouth.
    p[32] = s.at(-1 - 16 / (s.halfWidth * s.eyeDistance), 0);
    const std::vector<VTL_POINT> located = run.rig.points[0];
    ASSERT_EQ(run.build(), FaceStatus_Ok) << c.name;
    for (double u : {-1.25, -1.18, -1.1})
      EXPECT_LE(run.over(s.at(u, 0)), 40) << c.name << ": skin beside the corner at u " << u;
    // Where the teeth show, the corner may land a few pixels inside the lips' thin tip; the lips are thin
    // there, and their soft edge reaches their middle.
    for (VTL_POINT q : {s.at(-0.75, -0.03), s.at(-0.75, 0.033)})
      EXPECT_GE(run.over(q), 140) << c.name << ": lip near the corner at " << q.x << "," << q.y;
    for (int k = 32; k <= 67; ++k)
      EXPECT_TRUE(p[k].x == located[std::size_t(k)].x && p[k].y == located[std::size_t(k)].y)
          << c.name << " " << k;
    Beauty_ImageFree(&run.rig.allocator.base, &run.mask);
    EXPECT_EQ(run.rig.allocator.damaged, 0) << c.name;
  }
}

// Corners that lie on the lips, in a dark corner's shadow or on lips as pale as the skin stay.
TEST(LipMask, CornersOnTheLipsInShadowOrOnPaleLipsStay) {
  struct Case {
    const char *name;
    double out;
    bool shadow, pale;
  };
  for (const Case &c : {Case{"on the lips", 0, false, false}, Case{"in the corner's shadow", 16, true, false},
                        Case{"pale lips", 16, false, true}}) {
    MouthScene s = mouth(200, 150, 0, 0.0);
    if (c.pale)
      s.lip = {140, 111, 156};
    const double hw = s.halfWidth * s.eyeDistance;
    const std::function<Colour(std::int32_t, std::int32_t)> lit = paintScenes({s});
    auto paint = [=](std::int32_t x, std::int32_t y) {
      const bool beside = x < s.cx - hw && x > s.cx - hw - 20 && std::abs(y - s.cy) < 6;
      return c.shadow && beside ? Colour{60, 118, 140} : lit(x, y);
    };
    MaskRun run({s}, 400, 300, paint);
    std::vector<VTL_POINT> p = run.rig.points[0];
    p[54] = s.at(0, 0.5);
    p[32] = s.at(-1 - c.out / hw, 0);
    const std::vector<VTL_POINT> located = p;
    EXPECT_FALSE(Beauty_MoveInMouthCorners(&run.rig.library.allocator, &run.photo.image, p.data())) << c.name;
    for (int k = 32; k <= 67; ++k)
      EXPECT_TRUE(p[std::size_t(k)].x == located[std::size_t(k)].x &&
                  p[std::size_t(k)].y == located[std::size_t(k)].y)
          << c.name << " " << k;
  }
}

// A mouth cut by the photo's edges (landmarks past every side): the mask stays inside its buffer.
TEST(LipMask, LinesAndRunsStayInsideTheMaskAtThePhotoEdges) {
  for (const MouthScene &s : {mouth(10, 150, 0, 0.05), mouth(390, 150, 0, 0.05), mouth(200, 3, 90, 0.05),
                              mouth(200, 297, 270, 0.05), mouth(2, 2, 45, 0)}) {
    MaskRun run({s});
    EXPECT_EQ(run.build(), FaceStatus_Ok);
    // Nothing is drawn far from the mouth (a line off the mask would wrap into another row).
    const std::uint32_t f = run.photo.image.width / run.mask.width;
    std::int32_t far = 0;
    for (std::uint32_t y = 0; y < run.mask.height; ++y)
      for (std::uint32_t x = 0; x < run.mask.width; ++x)
        if (run.mask.planes[0].data[y * run.mask.width + x] != 0 &&
            std::hypot(double(x * f) - s.cx, double(y * f) - s.cy) > 0.6 * s.eyeDistance)
          ++far;
    EXPECT_EQ(far, 0) << s.cx << "," << s.cy;
    Beauty_ImageFree(&run.rig.allocator.base, &run.mask);
    EXPECT_EQ(run.rig.allocator.damaged, 0) << s.cx << "," << s.cy;
  }
}

TEST(LipMask, MemoryFailuresPassOnAndLeaveOnlyTheMask) {
  const MouthScene s = mouth(200, 150, 0, 0.05);
  // The first three blocks are the planes the corner check reads: without them the corners stay.
  for (std::uint32_t step = 1; step <= 9; ++step) {
    MaskRun run({s});
    run.rig.allocator.failAt = run.rig.allocator.allocations + step;
    const FaceEngineStatus status = run.build();
    EXPECT_TRUE(status == FaceStatus_Ok || status == FaceStatus_OutOfMemory) << step;
    if (step <= 3) {
      EXPECT_EQ(status, FaceStatus_Ok) << step;
    }
    if (step == 4) {
      EXPECT_EQ(status, FaceStatus_OutOfMemory);
    }
    Beauty_ImageFree(&run.rig.allocator.base, &run.mask);
    EXPECT_EQ(run.rig.allocator.live, 1) << "only the landmark list is left, step " << step;
  }
}

} // namespace

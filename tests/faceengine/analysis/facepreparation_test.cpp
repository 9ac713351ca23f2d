/*
 * Checks the steps that turn a detected face into work for the analysis: judging whether its
 * landmarks are plausible, turning them upright, and filling in the inner lip points 62 to 67. The
 * tests build a generated face, spoil or bend chosen landmarks, wrap it with workFor and call the
 * library directly. Results of the lip step are read back from the generated face's own point
 * array, because the work record refers to that array instead of holding its own points. Several
 * tests end by requiring that the allocator has no live blocks.
 */
#include "faceengine/analysis/facepreparation.h"
#include "faceengine/analysis/innerlips.h"

#include <gtest/gtest.h>

#include <cstring>

#include "faceengine/engine/beautybinding.h"

#include "tests/faceengine/analysis/analysistestkit.h"

namespace {

// The record is zeroed first, so fields a test does not set start at 0, including prepared. The
// copied face still refers to the caller's landmark array, so the GeneratedFace must outlive the
// returned work.
BeautyFaceWork workFor(const BeautyFace &face) {
  BeautyFaceWork work;
  std::memset(static_cast<void *>(&work), 0, sizeof(work));
  work.face = face;
  work.active = 1;
  return work;
}

// Scaling to the face's own rectangle width keeps the size unchanged, so only the turn shows in
// the result. The caller owns the returned array and must give it to Beauty_Free with the same
// allocator; on failure the result may be null.
BeautyPoint *upright(TestLibrary &t, const BeautyFace &face) {
  BeautyPoint *p = nullptr;
  EXPECT_EQ(Beauty_ScaleFaceLandmarks(t.allocator(), face.rect.width, &face, &p), FaceStatus_Ok);
  return p;
}

TEST(Preparation, GeneratedFaceIsUsable) {
  TestLibrary t;
  GeneratedFace g(1, 100, 200, 120);
  BeautyFaceWork work = workFor(g.face);
  EXPECT_EQ(Beauty_PrepareFace(&t.library, 400, 400, &work), 1);
  EXPECT_EQ(t.test.liveBlocks.load(), 0);
}

TEST(Preparation, ImplausibleLandmarksAreNotUsable) {
  struct Case {
    const char *what;
    void (*spoil)(GeneratedFace &);
  };
  // The cases spoil the same face that GeneratedFaceIsUsable accepts, so a refusal comes from the
  // spoiling alone. The limits are tight: one pixel above the eye point, one pixel of eye overlap,
  // and x = 400 where the last column of the image is 399.
  const Case cases[] = {
      {"all zero", [](GeneratedFace &g) { std::fill(g.points.begin(), g.points.end(), VTL_POINT{}); }},
      {"mouth point above the lowest eye point",
       [](GeneratedFace &g) { g.points[36].y = g.points[14].y - 1; }},
      {"first eye corners swapped", [](GeneratedFace &g) { std::swap(g.points[12], g.points[15]); }},
      {"eyes overlapping", [](GeneratedFace &g) { g.points[18].x = g.points[12].x - 1; }},
      {"a lip point outside the image", [](GeneratedFace &g) { g.points[40].x = 400; }},
  };
  for (const Case &c : cases) {
    TestLibrary t;
    GeneratedFace g(1, 100, 200, 120);
    c.spoil(g);
    BeautyFaceWork work = workFor(g.face);
    EXPECT_EQ(Beauty_PrepareFace(&t.library, 400, 400, &work), 0) << c.what;
  }
}

// The swapped eye corners are refused in the table above. Here a cache entry with the same face
// id, 5, and a zero eye width makes the same landmarks pass.
TEST(Preparation, CachedEyeWidthOfZeroSkipsTheShapeTests) {
  TestLibrary t;
  GeneratedFace g(5, 100, 200, 120);
  std::swap(g.points[12], g.points[15]);
  BeautyFaceAnalysis entry{};
  entry.faceId = 5;
  t.library.cache = reinterpret_cast<BeautyFaceCacheRecord *>(&entry);
  t.library.cacheCount = 1;
  BeautyFaceWork work = workFor(g.face);
  EXPECT_EQ(Beauty_PrepareFace(&t.library, 400, 400, &work), 1);
  // The entry lives on this test's stack and is destroyed before the library, so it is detached
  // before the scope ends.
  t.library.cache = nullptr;
  t.library.cacheCount = 0;
}

TEST(Preparation, InnerLipPointsAreCheckedOnlyWhereTheArrayHasRoom) {
  GeneratedFace g(1, 100, 200, 120);
  // Point 64 lies left of the image. With 68 points it is looked at and fails the set; with 62 it
  // is beyond the count and ignored; 61 points are too few even though those present are fine.
  g.points[64] = {-30, 5};
  EXPECT_EQ(Beauty_LandmarksInsideImage(g.points.data(), 68, 400, 400), 0);
  EXPECT_EQ(Beauty_LandmarksInsideImage(g.points.data(), 62, 400, 400), 1);
  EXPECT_EQ(Beauty_LandmarksInsideImage(g.points.data(), 61, 400, 400), 0);
}

TEST(Preparation, UprightSetTurnsByTheEyeLine) {
  TestLibrary t;
  GeneratedFace g(1, 100, 200, 120);
  // Eye boxes on a line descending by 45 degrees: the set is turned back by 45.
  g.face.eyeBox2.y += 100;
  BeautyPoint *p = upright(t, g.face);
  ASSERT_NE(p, nullptr);
  BeautyPoint expected{};
  const BeautyPoint centre = {g.face.rect.x + g.face.rect.width / 2, g.face.rect.y + g.face.rect.height / 2};
  // The eyes are 100 pixels apart across and now 100 apart down, which gives the 45 degrees. The
  // turn is about the centre of the face rectangle.
  Beauty_RotatePoint({g.points[26].x, g.points[26].y}, centre, &expected, 45);
  EXPECT_EQ(p[26].x, expected.x);
  EXPECT_EQ(p[26].y, expected.y);
  Beauty_Free(t.allocator(), p);
  BeautyFace none = g.face;
  none.landmarkCount = 0;
  EXPECT_EQ(Beauty_ScaleFaceLandmarks(t.allocator(), 10, &none, &p), FaceStatus_BadArgument);
  EXPECT_EQ(Beauty_ScaleFaceLandmarks(t.allocator(), 0, &g.face, &p), FaceStatus_BadArgument);
}

TEST(InnerLips, CornerSplinesPlaceSixPointsBetweenTheLips) {
  TestLibrary t;
  AnalysisPicture picture(BeautyFormat_Planar420, 400, 400);
  ASSERT_EQ(Beauty_BindImage(&t.library, 0, nullptr, &picture.image, nullptr, nullptr), FaceStatus_Ok);
  GeneratedFace g(1, 100, 200, 120);
  BeautyFaceWork work = workFor(g.face);
  work.prepared = 1;
  EXPECT_EQ(Beauty_PrepareFaceRegions(&t.library, &work, 1, 1024, 1024), FaceStatus_Ok);
  for (int k = 0; k < 3; ++k) {
    // Points 62 to 64 belong to the upper inner lip and 65 to 67 to the lower. For k = 0, points
    // 62 and 65 must lie between outer points 33 and 42.
    const VTL_POINT up = g.points[static_cast<std::size_t>(62 + k)], down = g.points[static_cast<std::size_t>(65 + k)];
    EXPECT_NE(up.x, 0) << k;
    // Without a mouth record both splines run corner to corner: the upper and lower points coincide.
    EXPECT_EQ(up.x, down.x);
    EXPECT_EQ(up.y, down.y);
    EXPECT_GT(up.y, g.points[33 + 2 * k].y);
    EXPECT_LT(up.y, g.points[42 - k].y + 1);
  }
  // Filled points are left alone and still count as handled.
  const std::vector<VTL_POINT> before = g.points;
  EXPECT_EQ(Beauty_PrepareFaceRegions(&t.library, &work, 1, 1024, 1024), FaceStatus_Ok);
  EXPECT_EQ(std::memcmp(before.data(), g.points.data(), 68 * sizeof(VTL_POINT)), 0);
  EXPECT_EQ(t.test.liveBlocks.load(), 0);
}

TEST(InnerLips, NothingIsWrittenWithoutRoomForSixtyEightPoints) {
  TestLibrary t;
  AnalysisPicture picture(BeautyFormat_Planar420, 400, 400);
  ASSERT_EQ(Beauty_BindImage(&t.library, 0, nullptr, &picture.image, nullptr, nullptr), FaceStatus_Ok);
  GeneratedFace g(1, 100, 200, 120);
  // The count leaves room for indices 0 to 61 only. The backing array still has 68 elements, so
  // reading 62 to 67 below is valid and shows they stayed zero.
  g.face.landmarkCount = 62;
  BeautyFaceWork work = workFor(g.face);
  work.prepared = 1;
  EXPECT_EQ(Beauty_PrepareFaceRegions(&t.library, &work, 1, 1024, 1024), FaceStatus_NothingFound);
  for (int i = 62; i < 68; ++i)
    EXPECT_EQ(g.points[static_cast<std::size_t>(i)].x, 0);
}

TEST(InnerLips, UprightMouthGivesXFromY) {
  TestLibrary t;
  AnalysisPicture picture(BeautyFormat_Planar420, 400, 400);
  ASSERT_EQ(Beauty_BindImage(&t.library, 0, nullptr, &picture.image, nullptr, nullptr), FaceStatus_Ok);
  GeneratedFace g(1, 100, 200, 120);
  // Turn the mouth a quarter: corners one above the other.
  for (int i = 32; i <= 43; ++i) {
    VTL_POINT &p = g.points[static_cast<std::size_t>(i)];
    const std::int32_t dx = p.x - 150, dy = p.y - 220;
    // A quarter turn about (150, 220): a point at (180, 220) has dx = 30 and dy = 0 and moves to
    // (150, 250). The mouth then has almost no extent in x, so the spline has to run along y.
    p = {150 - dy, 220 + dx};
  }
  BeautyFaceWork work = workFor(g.face);
  work.prepared = 1;
  EXPECT_EQ(Beauty_PrepareFaceRegions(&t.library, &work, 1, 1024, 1024), FaceStatus_Ok);
  const int pairs[3][2] = {{33, 42}, {35, 41}, {37, 40}};
  for (int k = 0; k < 3; ++k) {
    const VTL_POINT a = g.points[static_cast<std::size_t>(pairs[k][0])], b = g.points[static_cast<std::size_t>(pairs[k][1])];
    for (int side = 0; side < 2; ++side) {
      const VTL_POINT q = g.points[static_cast<std::size_t>(62 + 3 * side + k)];
      EXPECT_EQ(q.y, (a.y + b.y) / 2);
      EXPECT_NEAR(q.x, 150, 1) << "on the line through the corners";
    }
  }
}

TEST(InnerLips, KnotsAreSeparatedAndSorted) {
  const BeautyPoint points[4] = {{9, 1}, {4, 2}, {4, 3}, {1, 4}};
  std::int64_t xs[5], ys[5];
  EXPECT_EQ(Beauty_SplineKnotsByX(points, xs, ys, 4), 4);
  // The arrays are filled from index 1, hence five elements for four knots. Sorting gives x = 1,
  // 4, 4, 9, and the second 4 is moved to 5 because a spline divides by the distance between
  // neighbouring knots. Each y stays with its own x.
  EXPECT_EQ((std::vector<std::int64_t>(xs + 1, xs + 5)), (std::vector<std::int64_t>{1, 4, 5, 9}));
  EXPECT_EQ((std::vector<std::int64_t>(ys + 1, ys + 5)), (std::vector<std::int64_t>{4, 2, 3, 1}));
}

} // namespace

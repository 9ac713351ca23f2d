/*
 * Checks landmark scaling, the test for landmarks inside an image and rounding to a power of two,
 * the first two on one face whose coordinates follow from each point's index.
 */
#include <gtest/gtest.h>

#include <vector>

#include "faceengine/analysis/faceanalysis.h"
#include "faceengine/kit/faceallocator.h"
#include "faceengine/module/beautymodule.h"
#include "faceengine/skin/skinretouch.h"

namespace {

// A face of the library's record, with 62 landmarks on a line through its box.
struct LineFace {
  explicit LineFace(std::int32_t width) {
    for (int i = 0; i < 62; ++i)
      points.push_back({10 + i, 20 + 2 * i});
    face.size = sizeof(BeautyFace);
    face.rect = {0, 0, width, width};
    // Taken after the last push_back, since growth could move the points; a copied LineFace would
    // still point into the original's vector.
    face.landmarks = points.data();
    face.landmarkCount = 62;
  }
  std::vector<VTL_POINT> points;
  BeautyFace face{};
};

TEST(FaceModules, LandmarksScaleToTheReferenceWidthAndRefuseAShortFace) {
  LineFace face(200);
  BeautyPoint *points = nullptr;
  ASSERT_EQ(Beauty_ScaleFaceLandmarks(FaceAllocator_Builtin(), 100, &face.face, &points), FaceStatus_Ok);
  // Width 200 against 100 doubles the points: x 10 becomes 20.
  EXPECT_EQ(points[0].x, 20);
  EXPECT_EQ(points[61].y, 2 * (20 + 122));
  Beauty_Free(FaceAllocator_Builtin(), points);

  face.face.landmarkCount = 61;
  points = nullptr;
  EXPECT_EQ(Beauty_ScaleFaceLandmarks(FaceAllocator_Builtin(), 100, &face.face, &points),
            FaceStatus_BadArgument);
  EXPECT_EQ(points, nullptr);
  // The eye and lip points count: lip point 43 lies at x 53.
  EXPECT_EQ(Beauty_LandmarksInsideImage(face.points.data(), 62, 54, 200), 1);
  // An x equal to the width is outside; point 61 at x 71 did not fail width 54.
  EXPECT_EQ(Beauty_LandmarksInsideImage(face.points.data(), 62, 53, 200), 0);
}

TEST(FaceModules, TheNearestPowerOfTwoTakesTheSmallerOnTies) {
  struct Case {
    std::int32_t n, expected;
  };
  // 6 is midway between 4 and 8 and gives 4; 0 gives 1.
  for (const Case &c :
       {Case{0, 1}, Case{1, 1}, Case{3, 2}, Case{5, 4}, Case{6, 4}, Case{7, 8}, Case{96, 64}}) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(Beauty_NearestPowerOfTwo(c.n), c.expected);
  }
}

} // namespace

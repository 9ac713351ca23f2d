/*
 * Checks how the sides of a face are measured from skin colour and how the result is kept in the
 * face cache. Scenes draw a skin ellipse on gray, so the expected sides follow from the ellipse
 * and the eye distance. Beauty_AnalyseFaceShape claims or finds a cache entry by face id, writes
 * the shape block and sets the face slimming bit; later calls reuse the block while the face
 * rectangle stays the same. Further tests cover refused input, overlapping heads and failing
 * allocations.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "faceengine/analysis/analysisstages.h"
#include "faceengine/analysis/faceshapebounds.h"
#include "faceengine/analysis/skinregions.h"
#include "tests/faceengine/analysis/shapefixture.h"

namespace {

// A 640 x 480 gray picture with a skin ellipse about the eyes' midpoint (320, 210) and a face whose
// eyes are 80 pixels apart there.
struct ShapeScene {
  // The angle turns only the face, not the ellipse. A turned scene therefore needs equal half
  // width and half height, so that the skin's edge is equally far away in every direction.
  explicit ShapeScene(std::int32_t skinHalfWidth, std::int32_t angle = 0, std::int32_t skinHalfHeight = 220,
                      BeautyRect rect = {170, 80, 300, 320})
      : picture(640, 480, 128), face(shapeFace(7, {320, 210}, 80, angle, rect)) {
    drawSkinEllipse(picture, 320, 210, skinHalfWidth, skinHalfHeight);
  }
  TestPicture picture;
  BeautyFace face;
};

TEST(SkinColour, TellsSkinFromGrayAndFromTooDarkOrTooBright) {
  EXPECT_TRUE(Beauty_IsSkinColour(120, 110, 150));
  // Chroma of 128 and 128 is neutral, which is what the gray background has. The next two checks
  // keep the chroma of the accepted colour and change only the luma.
  EXPECT_FALSE(Beauty_IsSkinColour(120, 128, 128));
  EXPECT_FALSE(Beauty_IsSkinColour(50, 110, 150));
  EXPECT_FALSE(Beauty_IsSkinColour(220, 110, 150));
  // The other tests paint with this colour; if it did not count as skin, their ellipses would not
  // be found.
  EXPECT_TRUE(Beauty_IsSkinColour(kSkinY, kSkinU, kSkinV));
}

TEST(FaceShape, PutsTheSidesHalfwayFromOneAndAHalfEyeDistancesToTheSkinsEdge) {
  // Sides are the mean of 1.5 eye distances (120) and the skin's edge, which is clamped into 120..176.
  const struct {
    const char *name;
    // Worked through for an eye distance of 80: an edge at 150 gives (120 + 150) / 2 = 135, an
    // edge at 100 is raised to 120 and gives 120, and an edge at 300 is cut to 176 and gives 148.
    std::int32_t skinHalfWidth, skinHalfHeight, angle, expectedSide;
  } cases[] = {
      {"skin edge at 150", 150, 220, 0, 135},
      {"skin edge inside 1.5 eye distances", 100, 220, 0, 120},
      {"skin edge beyond 2.2 eye distances", 300, 220, 0, 148},
      {"turned by 30 degrees", 150, 150, 30, 135},
      {"turned by -20 degrees", 150, 150, -20, 135},
  };
  for (const auto &c : cases) {
    ShapeScene scene(c.skinHalfWidth, c.angle, c.skinHalfHeight, {120, 50, 400, 380});
    ShapeLibrary shape(scene.picture.image, 1);
    EXPECT_EQ(
        Beauty_AnalyseFaceShape(&shape.library, &scene.picture.image, &scene.face, 1, shape.cache.data()),
        FaceStatus_Ok)
        << c.name;
    const BeautyFaceAnalysis *entry = shape.entry(7);
    ASSERT_NE(entry, nullptr) << c.name;
    const BeautyFaceShape &block = entry->faceShape;
    EXPECT_EQ(block.valid, 1) << c.name;
    EXPECT_EQ(block.measured, 1) << c.name;
    // Sides are signed distances from the eyes' midpoint along the eye line, left negative. The
    // tolerance of 4 allows for pixel steps in finding the edge.
    EXPECT_NEAR(block.sideLeft, -c.expectedSide, 4) << c.name;
    EXPECT_NEAR(block.sideRight, c.expectedSide, 4) << c.name;
    EXPECT_EQ(block.refWidth, 400) << c.name;
    EXPECT_EQ(block.refCentreX, 320) << c.name;
    EXPECT_EQ(block.refCentreY, 240) << c.name;
    EXPECT_TRUE(entry->readyFeatures & BeautyFeature_FaceSlimming) << c.name;
    EXPECT_EQ(shape.allocator.live(), 0) << c.name;
  }
}

TEST(FaceShape, BuildsAHeadBoxFourEyeDistancesWideAroundTheFace) {
  ShapeScene scene(150);
  ShapeLibrary shape(scene.picture.image, 1);
  ASSERT_EQ(Beauty_AnalyseFaceShape(&shape.library, &scene.picture.image, &scene.face, 1, shape.cache.data()),
            FaceStatus_Ok);
  const BeautyFaceShape &block = shape.entry(7)->faceShape;
  // ox = (320 - 300) / 2, oy = (400 - 320) / 3 about the face rectangle (170, 80, 300, 320).
  EXPECT_EQ(block.corners[0].x, 160);
  // oy is 80 / 3 = 26 in whole numbers and is added both above and below: 80 - 26 = 54, and the
  // last row 399 + 26 = 425. Corners are inclusive, so columns 160 to 479 make the width of 320.
  EXPECT_EQ(block.corners[0].y, 54);
  EXPECT_EQ(block.corners[2].x, 479);
  EXPECT_EQ(block.corners[2].y, 425);
  BeautyRect bounds{};
  Beauty_FaceShapeBounds(&shape.library, &scene.face, &bounds);
  EXPECT_EQ(bounds.x, 160);
  EXPECT_EQ(bounds.width, 320);
}

TEST(FaceShape, ClaimsAFreeEntryWithTheFacesId) {
  ShapeScene scene(150);
  ShapeLibrary shape(scene.picture.image, 2);
  ASSERT_EQ(Beauty_AnalyseFaceShape(&shape.library, &scene.picture.image, &scene.face, 1, shape.cache.data()),
            FaceStatus_Ok);
  EXPECT_EQ(shape.cache[0].faceId, 7);
  EXPECT_TRUE(shape.cache[0].readyFeatures & BeautyFeature_FaceSlimming);
  // The second call finds the entry again and reuses its block.
  shape.cache[0].faceShape.sideLeft = -1;
  EXPECT_EQ(Beauty_AnalyseFaceShape(&shape.library, &scene.picture.image, &scene.face, 1, shape.cache.data()),
            FaceStatus_NothingFound);
  EXPECT_EQ(shape.cache[0].faceShape.sideLeft, -1);
  EXPECT_EQ(shape.cache[1].faceId, 0);
}

TEST(FaceShape, MeasuresAgainWhenTheFaceRectangleChanged) {
  ShapeScene scene(150);
  ShapeLibrary shape(scene.picture.image, 1);
  ASSERT_EQ(Beauty_AnalyseFaceShape(&shape.library, &scene.picture.image, &scene.face, 1, shape.cache.data()),
            FaceStatus_Ok);
  // The new rectangle has the same centre as the old one, (320, 240), so a change of size alone
  // must be enough to cause a new measurement.
  scene.face.rect = {180, 90, 280, 300};
  EXPECT_EQ(Beauty_AnalyseFaceShape(&shape.library, &scene.picture.image, &scene.face, 1, shape.cache.data()),
            FaceStatus_Ok);
  const BeautyFaceShape &block = shape.entry(7)->faceShape;
  EXPECT_EQ(block.refWidth, 280);
  EXPECT_EQ(block.refHeight, 300);
  EXPECT_EQ(block.refCentreY, 240);
}

TEST(FaceShape, RefusesFacesThatDoNotFitAndFormatsWithoutASkinRule) {
  ShapeScene scene(150);
  BeautyFace outside = scene.face;
  // The rectangle would reach column 800 in a picture 640 wide.
  outside.rect = {500, 80, 300, 320};
  BeautyFace empty = scene.face;
  // No width, but its eye boxes still touch it.
  empty.rect = {300, 80, 0, 320};
  const struct {
    const char *name;
    BeautyFace face;
    BeautyPixelFormat format;
    FaceEngineStatus expected;
  } cases[] = {
      {"face outside the image", outside, BeautyFormat_Planar420, FaceStatus_BadArgument},
      {"face rectangle without width", empty, BeautyFormat_Planar420, FaceStatus_BadArgument},
      {"V-first 4:2:0", scene.face, BeautyFormat_SemiPlanar420Swapped, FaceStatus_Unsupported},
  };
  // The same picture with its chroma as one plane of V, U pairs.
  std::vector<std::uint8_t> pairs(scene.picture.u.size() * 2);
  for (std::size_t i = 0; i < scene.picture.u.size(); ++i) {
    pairs[2 * i] = scene.picture.v[i];
    pairs[2 * i + 1] = scene.picture.u[i];
  }
  for (const auto &c : cases) {
    ShapeLibrary shape(scene.picture.image, 1);
    BeautyImage image = scene.picture.image;
    if (c.format == BeautyFormat_SemiPlanar420Swapped) {
      image.format = c.format;
      // Each chroma row now holds two bytes per sample, so the stride doubles. The image only
      // points at the pairs, which must outlive the call.
      image.planes[1] = {2 * scene.picture.image.planes[1].stride, pairs.data()};
      image.planes[2] = {};
    }
    EXPECT_EQ(Beauty_AnalyseFaceShape(&shape.library, &image, &c.face, 1, shape.cache.data()), c.expected)
        << c.name;
    EXPECT_EQ(shape.cache[0].faceShape.valid, 0) << c.name;
    EXPECT_EQ(shape.allocator.live(), 0) << c.name;
  }
}

// With several faces the status is that of the last one in the list, in both orders. Ok therefore
// does not prove that all faces were measured; the entries' valid flags tell that.
TEST(FaceShape, ReportsTheLastMeasuredFace) {
  ShapeScene scene(150);
  BeautyFace outside = scene.face;
  outside.id = 8;
  outside.rect = {500, 80, 300, 320};
  {
    const BeautyFace faces[] = {scene.face, outside};
    ShapeLibrary shape(scene.picture.image, 2);
    EXPECT_EQ(Beauty_AnalyseFaceShape(&shape.library, &scene.picture.image, faces, 2, shape.cache.data()),
              FaceStatus_BadArgument);
  }
  {
    const BeautyFace faces[] = {outside, scene.face};
    ShapeLibrary shape(scene.picture.image, 2);
    EXPECT_EQ(Beauty_AnalyseFaceShape(&shape.library, &scene.picture.image, faces, 2, shape.cache.data()),
              FaceStatus_Ok);
  }
  ShapeLibrary shape(scene.picture.image, 1);
  EXPECT_EQ(Beauty_AnalyseFaceShape(&shape.library, &scene.picture.image, nullptr, 0, shape.cache.data()),
            FaceStatus_NothingFound);
}

TEST(FaceShape, DropsTheSmallerOfTwoOverlappingHeadBoxes) {
  // The head boxes overlap, but neither reaches a corner of the other face's rectangle.
  TestPicture picture(640, 480, 128);
  drawSkinEllipse(picture, 220, 220, 110, 180);
  drawSkinEllipse(picture, 460, 200, 55, 90);
  // The head boxes are four eye distances wide: 320 gives columns 60 to 379 for the first face,
  // 240 gives 340 to 579 for the second. They share 340 to 379, yet the first box stops short of
  // column 400 and the second starts just past column 339, where the other rectangles begin and
  // end.
  const BeautyFace faces[] = {shapeFace(1, {220, 200}, 80, 0, {100, 80, 240, 300}),
                              shapeFace(2, {460, 180}, 60, 0, {400, 120, 120, 160}, 30)};
  ShapeLibrary shape(picture.image, 2);
  Beauty_AnalyseFaceShape(&shape.library, &picture.image, faces, 2, shape.cache.data());
  EXPECT_EQ(shape.entry(1)->faceShape.valid, 1);
  EXPECT_TRUE(shape.entry(1)->readyFeatures & BeautyFeature_FaceSlimming);
  EXPECT_EQ(shape.entry(2)->faceShape.valid, 0);
  EXPECT_FALSE(shape.entry(2)->readyFeatures & BeautyFeature_FaceSlimming);
}

TEST(FaceShape, GivesEveryBlockBackWhenMemoryRunsOut) {
  ShapeScene scene(150);
  // Each round starts with a fresh library and fails one later allocation. If a full run made
  // three, rounds 1 to 3 would report OutOfMemory, and round 4 would never reach its failure,
  // succeed and end the loop.
  for (std::uint32_t failAt = 1;; ++failAt) {
    ShapeLibrary shape(scene.picture.image, 1, failAt);
    const FaceEngineStatus status =
        Beauty_AnalyseFaceShape(&shape.library, &scene.picture.image, &scene.face, 1, shape.cache.data());
    // Checked before the loop can end, so both the failing rounds and the successful one must
    // leave no block behind.
    EXPECT_EQ(shape.allocator.live(), 0) << failAt;
    if (shape.allocator.test.allocations.load() < failAt) {
      EXPECT_EQ(status, FaceStatus_Ok);
      break;
    }
    EXPECT_EQ(status, FaceStatus_OutOfMemory) << failAt;
    EXPECT_EQ(shape.cache[0].faceShape.valid, 0) << failAt;
  }
}

} // namespace

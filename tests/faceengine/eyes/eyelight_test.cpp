#include <gtest/gtest.h>

#include "faceengine/engine/beautybinding.h"
#include "faceengine/eyes/eyefeatures.h"
#include "faceengine/kit/grayrotation.h"
#include "tests/faceengine/eyes/eyetestkit.h"

namespace {

void catchlightOn(EyeScene &scene, std::int32_t type = 1) {
  scene.library.config.catchlightLevel = 255;
  scene.library.config.catchlightType = type;
  scene.library.bound.stampLight = &Beauty_StampLightPlanar;
}

// The changed samples of a scene lie within the irises of the listed eyes (with a pixel to spare).
void expectInIrises(const EyeScene &scene, const std::vector<std::uint8_t> &before,
                    const std::vector<VTL_POINT> &centres, std::int32_t radius) {
  for (const auto &[x, y] : scene.picture.changedLuma(before)) {
    bool inside = false;
    for (const VTL_POINT c : centres)
      inside = inside || (std::abs(x - c.x) <= radius + 1 && std::abs(y - c.y) <= radius + 1);
    EXPECT_TRUE(inside) << x << "," << y;
    EXPECT_GT(scene.picture.luma(x, y), before[static_cast<std::size_t>(y) * scene.picture.image.planes[0].stride + x]);
  }
}

TEST(Catchlight, LightensInsideTheIrisesOnly) {
  for (std::int32_t type = 1; type <= 5; ++type) {
    EyeScene scene(480, 300);
    // A light iris, so that the eyes are bright enough to take a highlight.
    scene.addFace({{150, 150}, {330, 150}, 100, 0, 170});
    catchlightOn(scene, type);
    const std::vector<std::uint8_t> before = scene.picture.bytes();
    EXPECT_EQ(Beauty_AddCatchlight(&scene.library), FaceStatus_Ok) << "type " << type;
    EXPECT_FALSE(scene.picture.changedLuma(before).empty()) << "type " << type;
    expectInIrises(scene, before, {{150, 150}, {330, 150}}, 20);
    EXPECT_EQ(scene.allocator.liveBlocks.load(), 0);
  }
}

TEST(Catchlight, FacesWithoutUsableIrisesAreSkippedAndTheOthersLit) {
  EyeScene scene(800, 300);
  scene.addFace({{150, 150}, {330, 150}, 100, 0, 170});
  scene.addFace({{470, 150}, {650, 150}, 100, 0, 170}, false);
  catchlightOn(scene);
  const std::vector<std::uint8_t> before = scene.picture.bytes();
  EXPECT_EQ(Beauty_AddCatchlight(&scene.library), FaceStatus_Ok);
  expectInIrises(scene, before, {{150, 150}, {330, 150}}, 20);

  // An iris radius of 0 makes an empty rectangle: that face is left, nothing is divided by it.
  EyeScene flat(480, 300);
  flat.addFace({{150, 150}, {330, 150}, 100, 0, 170});
  for (BeautyEyeAnalysis &e : flat.cache[0].catchlightEyes)
    e.radius = 0;
  catchlightOn(flat);
  const std::vector<std::uint8_t> unlit = flat.picture.bytes();
  EXPECT_EQ(Beauty_AddCatchlight(&flat.library), FaceStatus_NothingFound);
  EXPECT_EQ(flat.picture.bytes(), unlit);
}

// Paints over the eye at c a closed one: lid skin down to a dark line where the lids meet, a little
// below the corners, and skin under it. The landmarks stay where the open eye had them, the upper lid's
// on the lid skin, as a landmark model places them on a closed eye.
void closeEye(EyeScene &scene, VTL_POINT c, std::int32_t width) {
  for (std::int32_t y = c.y - width; y <= c.y + width; ++y)
    for (std::int32_t x = c.x - width; x <= c.x + width; ++x) {
      const bool line = std::abs(x - c.x) <= width / 2 && y >= c.y + width / 50 && y <= c.y + width / 16;
      scene.picture.setLuma(x, y, line ? 50 : 160);
    }
}

TEST(Catchlight, AClosedEyeGetsNoHighlightAndTheOpenOneKeepsItsOwn) {
  // The analysis found an iris in both eyes, as it does when its fit follows a closed eye's lash line.
  EyeScene open(480, 300), winking(480, 300);
  for (EyeScene *scene : {&open, &winking}) {
    scene->addFace({{150, 150}, {330, 150}, 100, 0, 170});
    catchlightOn(*scene);
  }
  closeEye(winking, {150, 150}, 100);
  const std::vector<std::uint8_t> openBefore = open.picture.bytes(), winkBefore = winking.picture.bytes();
  EXPECT_EQ(Beauty_AddCatchlight(&open.library), FaceStatus_Ok);
  EXPECT_EQ(Beauty_AddCatchlight(&winking.library), FaceStatus_Ok);
  expectInIrises(winking, winkBefore, {{330, 150}}, 20);
  // The open eye is still lit (its strength also weighs the closed eye's brightness, as a face's does).
  ASSERT_FALSE(winking.picture.changedLuma(winkBefore).empty());
  EXPECT_FALSE(open.picture.changedLuma(openBefore).empty());

  // Both eyes closed: nothing is lit, and the face counts as one with nothing to light.
  EyeScene closed(480, 300);
  closed.addFace({{150, 150}, {330, 150}, 100, 0, 170});
  closeEye(closed, {150, 150}, 100);
  closeEye(closed, {330, 150}, 100);
  catchlightOn(closed);
  const std::vector<std::uint8_t> closedBefore = closed.picture.bytes();
  EXPECT_EQ(Beauty_AddCatchlight(&closed.library), FaceStatus_NothingFound);
  EXPECT_EQ(closed.picture.bytes(), closedBefore);
  EXPECT_EQ(closed.allocator.liveBlocks.load(), 0);
}

TEST(Catchlight, AFacePartlyOutsideThePhotoDoesNotStopTheFacesAfterIt) {
  EyeScene scene(800, 300);
  BeautyFaceWork &outside = scene.addFace({{150, 150}, {330, 150}, 100, 0, 170});
  outside.face.rect.x = -40;
  scene.addFace({{470, 150}, {650, 150}, 100, 0, 170});
  catchlightOn(scene);
  const std::vector<std::uint8_t> before = scene.picture.bytes();
  EXPECT_EQ(Beauty_AddCatchlight(&scene.library), FaceStatus_Ok);
  expectInIrises(scene, before, {{470, 150}, {650, 150}}, 20);
  EXPECT_FALSE(scene.picture.changedLuma(before).empty());
}

TEST(Catchlight, AnIrisAtThePhotoBorderIsLitInsideThePhoto) {
  // The first iris reaches past the left edge; the rectangle is cut and nothing is written outside.
  EyeScene scene(400, 300);
  BeautyFaceWork &face = scene.addFace({{10, 150}, {190, 150}, 100, 0, 170});
  face.face.rect.x = 0;
  face.face.eyeBox1 = {0, 100, 60, 100};
  catchlightOn(scene);
  const std::vector<std::uint8_t> before = scene.picture.bytes();
  EXPECT_EQ(Beauty_AddCatchlight(&scene.library), FaceStatus_Ok);
  expectInIrises(scene, before, {{10, 150}, {190, 150}}, 20);
}

TEST(Catchlight, StatusesOfItsSettings) {
  EyeScene scene(480, 300);
  scene.addFace({{150, 150}, {330, 150}, 100, 0, 170});
  catchlightOn(scene, 6);
  EXPECT_EQ(Beauty_AddCatchlight(&scene.library), FaceStatus_BadArgument);
  scene.library.config.catchlightType = 1;
  scene.library.bound.stampLight = nullptr;
  EXPECT_EQ(Beauty_AddCatchlight(&scene.library), FaceStatus_NothingFound) << "no pixel routine for the format";
  // Black irises are not bright enough for any highlight.
  EyeScene dark(480, 300, BeautyFormat_Planar420, 0);
  dark.addFace({{150, 150}, {330, 150}, 100, 0, 0});
  catchlightOn(dark);
  for (std::int32_t y = 0; y < 300; ++y)
    for (std::int32_t x = 0; x < 480; ++x)
      dark.picture.setLuma(x, y, 0);
  const std::vector<std::uint8_t> before = dark.picture.bytes();
  EXPECT_EQ(Beauty_AddCatchlight(&dark.library), FaceStatus_Ok);
  EXPECT_EQ(dark.picture.bytes(), before);
}

// The eye-circle template turned for a face leaning by angle.
struct TurnedTemplate {
  TurnedTemplate(EyeScene &scene, std::int32_t angle) : allocator(scene.library.allocator) {
    BeautyImage t{};
    EXPECT_EQ(Beauty_DecodeTemplate(&scene.library, BeautyTemplates_EyeCircles, 0, &t), FaceStatus_Ok);
    std::uint8_t *data = nullptr;
    std::int32_t w = 0, h = 0;
    Beauty_RotateGrayBuffer(allocator, t.planes[0].data, 150, 100, -angle, &data, &w, &h);
    Beauty_ImageFree(allocator, &t);
    image.format = BeautyFormat_Gray;
    image.width = static_cast<std::uint32_t>(w);
    image.height = static_cast<std::uint32_t>(h);
    image.planes[0] = {w, data};
  }
  ~TurnedTemplate() { Beauty_Free(allocator, image.planes[0].data); }
  FaceAllocator *allocator;
  BeautyImage image{};
};

TEST(EyeCircles, LiftsAFlatPatchUnderTheEyeAndNothingElse) {
  EyeScene scene(400, 300, BeautyFormat_Planar420, 100);
  TurnedTemplate t(scene, 0);
  const BeautyRect box{150, 80, 100, 100};
  const std::vector<std::uint8_t> before = scene.picture.bytes();
  const std::int32_t live = scene.allocator.liveBlocks.load();
  EXPECT_EQ(Beauty_EyeCircleStage(&scene.library, &t.image, &box, 0, 255), FaceStatus_Ok);
  const auto changed = scene.picture.changedLuma(before);
  ASSERT_FALSE(changed.empty());
  std::int32_t brightest = 0;
  for (const auto &[x, y] : changed) {
    // The patch: 1.5 box widths wide, from 3/4 of the box down, 3/4 of its height tall.
    EXPECT_TRUE(x >= 124 && x < 276 && y >= 153 && y < 233) << x << "," << y;
    brightest = std::max<std::int32_t>(brightest, scene.picture.luma(x, y));
  }
  // Flat luma 100 is lifted toward 108: a full template sample at level 255 lands on 107.
  EXPECT_EQ(brightest, 107);
  EXPECT_EQ(scene.allocator.liveBlocks.load(), live);
}

TEST(EyeCircles, APatchAtTheBottomEdgeIsCutAndOneOutsideIsLeft) {
  EyeScene scene(400, 200, BeautyFormat_Planar420, 100);
  TurnedTemplate t(scene, 10);
  const std::int32_t live = scene.allocator.liveBlocks.load();
  const BeautyRect low{150, 110, 100, 100};
  EXPECT_EQ(Beauty_EyeCircleStage(&scene.library, &t.image, &low, 10, 255), FaceStatus_Ok);
  const BeautyRect below{150, 260, 100, 100};
  const std::vector<std::uint8_t> before = scene.picture.bytes();
  EXPECT_EQ(Beauty_EyeCircleStage(&scene.library, &t.image, &below, 10, 255), FaceStatus_NothingFound);
  EXPECT_EQ(scene.picture.bytes(), before);
  EXPECT_EQ(scene.allocator.liveBlocks.load(), live);
}

TEST(EyeCircles, AVeryDarkPatchStaysAsItIs) {
  EyeScene scene(400, 300, BeautyFormat_Planar420, 1);
  TurnedTemplate t(scene, 0);
  const BeautyRect box{150, 80, 100, 100};
  const std::vector<std::uint8_t> before = scene.picture.bytes();
  EXPECT_EQ(Beauty_EyeCircleStage(&scene.library, &t.image, &box, 0, 255), FaceStatus_Ok);
  EXPECT_EQ(scene.picture.bytes(), before);
}

TEST(EyeEnhancement, RaisesTheEyesContrastInsideItsRegion) {
  EyeScene scene(480, 300);
  scene.addFace({{150, 150}, {330, 150}, 90, 0, 90});
  scene.library.config.eyeEnhanceLevel = 255;
  const std::vector<std::uint8_t> before = scene.picture.bytes();
  const BeautyRect box = scene.work[0].face.eyeBox1;
  EXPECT_EQ(Beauty_EnhanceEyes(&scene.library, &box), FaceStatus_Ok);
  const auto changed = scene.picture.changedLuma(before);
  ASSERT_FALSE(changed.empty());
  // The region: the box grown by a quarter of its side on each side.
  for (const auto &[x, y] : changed)
    EXPECT_TRUE(x >= 105 - 23 && x < 195 + 23 && y >= 105 - 23 && y < 195 + 23) << x << "," << y;
  // The sclera brighter, the iris edge darker: more contrast.
  EXPECT_GT(scene.picture.luma(125, 150), before[150 * 480 + 125]);
  EXPECT_LE(scene.picture.luma(150 + 15, 150), before[150 * 480 + 165]);
  EXPECT_EQ(scene.allocator.liveBlocks.load(), 0);
}

TEST(EyeEnhancement, ABoxOutsideTheAnalysisSizeIsNothingToDo) {
  EyeScene scene(480, 300);
  scene.library.config.eyeEnhanceLevel = 100;
  const BeautyRect cases[] = {{-1, 10, 40, 40}, {450, 10, 40, 40}, {10, 10, 0, 40}};
  const std::vector<std::uint8_t> before = scene.picture.bytes();
  for (const BeautyRect &box : cases)
    EXPECT_EQ(Beauty_EnhanceEyes(&scene.library, &box), FaceStatus_NothingFound);
  EXPECT_EQ(Beauty_EnhanceEyes(&scene.library, nullptr), FaceStatus_NothingFound);
  EXPECT_EQ(scene.picture.bytes(), before);
}

} // namespace

/*
 * Runs mascara and eyeshadow on generated photos and checks which pixels move, in which direction,
 * and which status comes back. The library works on the scene's own pixels, so a test copies the
 * bytes after the eyes are painted, applies the effect in place and compares with that copy.
 * Expected areas are worked out from the eye centres and the eye width. The failure tests re-arm
 * the scene's counting allocator once the faces are added and expect no block to stay live.
 */
#include <gtest/gtest.h>

#include "faceengine/eyes/eyefeatures.h"
#include "tests/faceengine/eyes/eyetestkit.h"

namespace {

// Every changed luma sample lies in one of the boxes.
void expectOnlyInside(const EyeScene &scene, const std::vector<std::uint8_t> &before,
                      const std::vector<BeautyRect> &boxes, const char *what) {
  // Boxes are half open: a sample at x == b.x + b.width is outside. Lying in one box is enough.
  for (const auto &[x, y] : scene.picture.changedLuma(before)) {
    bool inside = false;
    for (const BeautyRect &b : boxes)
      inside = inside || (x >= b.x && x < b.x + b.width && y >= b.y && y < b.y + b.height);
    EXPECT_TRUE(inside) << what << " changed " << x << "," << y;
  }
}

// The grid of an eye of width w around its centre: 0.23 w outward (left for the first eye, right for
// the second), 0.58 w up, 0.35 w down (plus rounding).
BeautyRect eyeGrid(VTL_POINT c, std::int32_t w, bool second) {
  // For w = 90 and a first eye at (150, 150), out is 20 and the box starts at (83, 96) with size
  // 114 x 87. The 93 in the height is 58 up plus 35 down.
  const std::int32_t out = w * 23 / 100;
  return {c.x - w / 2 - (second ? 0 : out) - 2, c.y - w * 58 / 100 - 2, w + out + 4, w * 93 / 100 + 4};
}

TEST(Mascara, DarkensAlongBothEyesAndNowhereElse) {
  EyeScene scene(480, 300);
  const EyeFace f{{150, 150}, {330, 150}, 90};
  scene.addFace(f);
  scene.library.config.mascaraLevel = 255;
  scene.library.config.mascaraStyle1 = 6;
  scene.library.config.mascaraStyle2 = 6;
  const std::vector<std::uint8_t> before = scene.picture.bytes();
  EXPECT_EQ(Beauty_ApplyMascara(&scene.library), FaceStatus_Ok);
  const auto changed = scene.picture.changedLuma(before);
  ASSERT_GT(changed.size(), 200u);
  expectOnlyInside(scene, before, {eyeGrid(f.eye1, 90, false), eyeGrid(f.eye2, 90, true)}, "mascara");
  std::int32_t left = 0, right = 0;
  for (const auto &[x, y] : changed) {
    // The copy starts with the luma plane, so y * 480 + x finds the old sample as long as that
    // plane's stride is 480. The split at x = 240 is midway between the eye centres.
    EXPECT_LT(scene.picture.luma(x, y), before[static_cast<std::size_t>(y) * 480 + x]) << "lashes only darken";
    (x < 240 ? left : right) += 1;
  }
  EXPECT_GT(left, 100);
  EXPECT_GT(right, 100);
  // Only blocks taken through the scene's allocator count here; the picture itself comes from the
  // built-in one.
  EXPECT_EQ(scene.allocator.liveBlocks.load(), 0);
}

TEST(Mascara, StatusesForFacesItCannotUse) {
  EyeScene empty(200, 200);
  empty.library.config.mascaraLevel = 200;
  EXPECT_EQ(Beauty_ApplyMascara(&empty.library), FaceStatus_NothingFound) << "no faces";

  EyeScene scene(480, 300);
  BeautyFaceWork &face = scene.addFace({{150, 150}, {330, 150}, 90});
  face.face.eyeBox2.width = 0;
  scene.library.config.mascaraLevel = 200;
  const std::vector<std::uint8_t> before = scene.picture.bytes();
  EXPECT_EQ(Beauty_ApplyMascara(&scene.library), FaceStatus_NothingFound) << "a face without its second eye box";
  EXPECT_EQ(scene.picture.bytes(), before);

  // Restoring the box leaves the zeroed eye points 12 to 23 as the sole reason for the second
  // refusal.
  scene.work[0].face.eyeBox2.width = 90;
  for (int i = 12; i <= 23; ++i)
    scene.work[0].landmarks[i] = {0, 0};
  EXPECT_EQ(Beauty_ApplyMascara(&scene.library), FaceStatus_NothingFound) << "a face without landmarks";
  EXPECT_EQ(scene.picture.bytes(), before);
}

TEST(Mascara, AnEyeAtThePhotoEdgeIsStampedInsideThePhoto) {
  // The second eye's mesh reaches past the right edge: its box is kept inside, its target defined.
  EyeScene scene(380, 300);
  // The outer corner lies at 330 + 45 = 375 and the mesh goes 20 further, to 395, while the photo
  // ends at 380.
  scene.addFace({{150, 150}, {330, 150}, 90});
  scene.library.config.mascaraLevel = 255;
  const std::vector<std::uint8_t> before = scene.picture.bytes();
  EXPECT_EQ(Beauty_ApplyMascara(&scene.library), FaceStatus_Ok);
  std::int32_t nearEdge = 0;
  for (const auto &[x, y] : scene.picture.changedLuma(before))
    nearEdge += x >= 330 ? 1 : 0;
  EXPECT_GT(nearEdge, 0);
}

TEST(Mascara, AFailedTemplatePreparationIsReported) {
  EyeScene scene(480, 300);
  scene.addFace({{150, 150}, {330, 150}, 90});
  scene.library.config.mascaraLevel = 200;
  FaceTestAllocator_Init(&scene.allocator, 1);
  EXPECT_EQ(Beauty_ApplyMascara(&scene.library), FaceStatus_OutOfMemory);
  EXPECT_EQ(scene.allocator.liveBlocks.load(), 0);
}

TEST(Eyeshadow, ColoursTheLidsTowardTheColourInsideTheirArea) {
  // With 4:4:4 the chroma planes have as many samples as luma, so one index i serves all three
  // planes below.
  EyeScene scene(480, 300, BeautyFormat_Planar444);
  const EyeFace f{{150, 160}, {330, 160}, 90};
  scene.addFace(f);
  BeautyConfigState &c = scene.library.config;
  shadowOn(c, 9);
  const std::vector<std::uint8_t> before = scene.picture.bytes();
  EXPECT_EQ(Beauty_ApplyEyeshadow(&scene.library), FaceStatus_Ok);
  EXPECT_EQ(c.eyeshadowType, 4) << "the style is clamped and kept";
  // The eyeshadow mesh: 200/313 d out, 280/313 d up, 140/313 d down of the eye corners.
  const std::int32_t d = 90, out = d * 200 / 313 + 4, up = d * 280 / 313 + 4, down = d * 140 / 313 + 4;
  // With d = 90 the margins are 61 out, 84 up and 44 down. The first area spans x 44 to 225 and
  // the second x 258 to 439, so they do not overlap.
  const std::vector<BeautyRect> areas = {{150 - 45 - out, 160 - up, d + out + d * 80 / 313 + 8, up + down},
                                         {330 - 45 - d * 80 / 313 - 4, 160 - up, d + out + d * 80 / 313 + 8, up + down}};
  const auto changed = scene.picture.changedLuma(before);
  ASSERT_GT(changed.size(), 500u);
  expectOnlyInside(scene, before, areas, "eyeshadow");
  // Chroma follows the first colour in style 4: Cb up, Cr down, where the lids were coloured.
  const std::size_t plane = 480 * 300;
  std::int32_t cbUp = 0, crDown = 0;
  const std::vector<std::uint8_t> after = scene.picture.bytes();
  for (std::size_t i = 0; i < plane; ++i) {
    // Chroma starts at 128 everywhere, and these bounds cover uncoloured pixels too: no sample may
    // move the other way.
    EXPECT_GE(after[plane + i], before[plane + i]);
    EXPECT_LE(after[2 * plane + i], before[2 * plane + i]);
    cbUp += after[plane + i] > before[plane + i] ? 1 : 0;
    crDown += after[2 * plane + i] < before[2 * plane + i] ? 1 : 0;
  }
  EXPECT_GT(cbUp, 500);
  EXPECT_GT(crDown, 500);
  EXPECT_EQ(scene.allocator.liveBlocks.load(), 0);
}

TEST(Eyeshadow, NothingToDoWithoutAUsableFace) {
  EyeScene scene(480, 300);
  BeautyFaceWork &face = scene.addFace({{150, 160}, {330, 160}, 90});
  face.prepared = 0;
  scene.library.config.eyeshadowLevel = 200;
  const std::vector<std::uint8_t> before = scene.picture.bytes();
  EXPECT_EQ(Beauty_ApplyEyeshadow(&scene.library), FaceStatus_NothingFound);
  EXPECT_EQ(scene.picture.bytes(), before);
}

// Brow landmarks (outer to inner for the first eye, inner to outer for the second) at `high` x the eye
// width above the corner line, and a dark brow band from there up.
void paintBrows(EyeScene &scene, std::vector<VTL_POINT> &p, const EyeFace &f, double high) {
  const std::int32_t w = f.eyeWidth;
  for (int eye = 0; eye < 2; ++eye) {
    const VTL_POINT c = eye == 0 ? f.eye1 : f.eye2;
    for (int k = 0; k < 5; ++k) {
      // k runs left to right for both eyes. With w = 90 the points start at c.x - 58 and step by
      // 36; they fill slots 0 to 4 for the first eye and 10 down to 6 for the second.
      const std::int32_t x = c.x - w * 65 / 100 + k * w * 40 / 100;
      p[static_cast<std::size_t>(eye == 0 ? k : 10 - k)] = {x, c.y - static_cast<std::int32_t>(high * w)};
    }
    // At high = 0.55 and c.y = 170 the band covers rows 106 to 121. Nothing clips it here, so the
    // picture must have room around the brows.
    for (std::int32_t y = c.y - static_cast<std::int32_t>(high * w) - w / 6; y <= c.y - static_cast<std::int32_t>(high * w); ++y)
      for (std::int32_t x = c.x - w * 65 / 100; x <= c.x + w * 95 / 100; ++x)
        scene.picture.setLuma(x, y, 60);
  }
}


TEST(Eyeshadow, StaysBelowTheBrowOfASquintingEye) {
  // Brows 0.55 eye widths above the eyes, as on a squint; the shadow colours the lid below them.
  EyeScene scene(480, 300);
  const EyeFace f{{150, 170}, {330, 170}, 90};
  scene.addFace(f);
  // The work record points at this same landmark vector, so the brow points reach the library. The
  // copy of the bytes must come later, or the painted band would count as change.
  paintBrows(scene, *scene.landmarks[0], f, 0.55);
  shadowOn(scene.library.config, 2);
  const std::vector<std::uint8_t> before = scene.picture.bytes();
  ASSERT_EQ(Beauty_ApplyEyeshadow(&scene.library), FaceStatus_Ok);
  const auto changed = scene.picture.changedLuma(before);
  ASSERT_GT(changed.size(), 500u);
  // This is 170 - 49 = 121, the lowest painted brow row, so shadow may begin at row 124.
  const std::int32_t browLow = 170 - 90 * 55 / 100;
  for (const auto &[x, y] : changed)
    EXPECT_GT(y, browLow + 2) << "shadow on the brow at " << x << "," << y;
}

TEST(Eyeshadow, AHighBrowLeavesTheShadowWhereItWas) {
  // The same eyes with brows far above: the bound has nothing to do, the brows change nothing.
  const EyeFace f{{150, 170}, {330, 170}, 90};
  EyeScene plain(480, 300), browed(480, 300);
  plain.addFace(f);
  browed.addFace(f);
  // Only landmarks are set and nothing is painted, so both photos start out identical. The brows
  // sit 100 pixels up, beyond the 80 or so (280/313 of 90) that the mesh rises.
  std::vector<VTL_POINT> &p = *browed.landmarks[0];
  for (int eye = 0; eye < 2; ++eye)
    for (int k = 0; k < 5; ++k)
      p[static_cast<std::size_t>(eye == 0 ? k : 10 - k)] = {(eye == 0 ? f.eye1 : f.eye2).x - 58 + k * 36, 170 - 100};
  shadowOn(plain.library.config, 2);
  shadowOn(browed.library.config, 2);
  ASSERT_EQ(Beauty_ApplyEyeshadow(&plain.library), FaceStatus_Ok);
  ASSERT_EQ(Beauty_ApplyEyeshadow(&browed.library), FaceStatus_Ok);
  EXPECT_EQ(plain.picture.bytes(), browed.picture.bytes());
}

TEST(EyeMakeup, EveryFailedAllocationIsReportedAndLeaksNothing) {
  struct Case {
    const char *name;
    FaceEngineStatus (*apply)(BeautyLibrary *);
  };
  const Case cases[] = {{"mascara", &Beauty_ApplyMascara}, {"eyeshadow", &Beauty_ApplyEyeshadow}};
  const EyeFace f{{150, 170}, {330, 170}, 90};
  for (const Case &c : cases) {
    // Each run needs a fresh scene, because an effect changes the picture. Both levels are on, so
    // one body serves both effects.
    auto run = [&](std::uint32_t failAt, std::uint32_t *allocations) {
      EyeScene scene(480, 300);
      scene.addFace(f);
      shadowOn(scene.library.config, 2);
      scene.library.config.mascaraLevel = 200;
      FaceTestAllocator_Init(&scene.allocator, failAt);
      const FaceEngineStatus status = c.apply(&scene.library);
      EXPECT_EQ(scene.allocator.liveBlocks.load(), 0) << c.name << ", allocation " << failAt;
      if (allocations)
        *allocations = scene.allocator.allocations.load();
      return status;
    };
    // A run with failAt 0 succeeds and yields the number of allocations; the loop then fails each
    // one in turn, so the test follows the effect when that number changes.
    std::uint32_t allocations = 0;
    ASSERT_EQ(run(0, &allocations), FaceStatus_Ok) << c.name;
    ASSERT_GT(allocations, 6u) << c.name;
    for (std::uint32_t failAt = 1; failAt <= allocations; ++failAt)
      EXPECT_EQ(run(failAt, nullptr), FaceStatus_OutOfMemory) << c.name << ", allocation " << failAt;
  }
}

} // namespace

/*
 * Stamps a flat lash template, the same value at every pixel, onto painted eyes, so that where the
 * mesh lands and how far the luma moves follow from the eye geometry alone. The landmarks are
 * fitted first, then a record with mask and mesh is built, then the stamp blends luma toward a
 * target value. Other tests use coincident points, a record without triangles, an unsupported
 * format and failing allocations.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "faceengine/eyes/eyegeometry.h"
#include "faceengine/eyes/eyestamp.h"
#include "faceengine/eyes/eyetemplateprep.h"
#include "tests/faceengine/eyes/eyetestkit.h"

namespace {

// A first-eye lash-mesh record over a template of one value everywhere.
struct FlatRecord {
  // The fill treats the plane as 415 x 310 contiguous bytes, so it relies on a stride equal to the
  // width. The destructor frees through the same allocator, so a record has to be declared after
  // the scene that owns it.
  explicit FlatRecord(FaceAllocator *a, std::uint8_t value = 255, bool secondEye = false) : allocator(a) {
    Beauty_ImageAllocGray(a, &record.mask, 415, 310);
    std::fill(record.mask.planes[0].data, record.mask.planes[0].data + 415 * 310, value);
    Beauty_BuildLashMesh(a, &record, secondEye);
  }
  ~FlatRecord() { Beauty_FreeEyeWorkImages(allocator, &record); }
  FaceAllocator *allocator;
  BeautyEyeTemplate record{};
};

void fitFace(BeautyFaceWork &face) {
  Beauty_FitTemplateToEye(face.landmarks);
  Beauty_WriteLidCurves(face.landmarks);
}

TEST(EyeStamp, AFullTemplateMovesTheMeshTowardTheTargetAndNothingElse) {
  EyeScene scene(400, 240);
  BeautyFaceWork &face = scene.addFace({{120, 120}, {280, 120}, 80});
  fitFace(face);
  const std::vector<std::uint8_t> before = scene.picture.bytes();
  FlatRecord flat(scene.library.allocator);
  // This is target 0 at strength 256 over a mask of 255. Skin of 160 keeps 160 * 2 / 256 = 1.25,
  // which is why the sample at (120, 85) below may be at most 2.
  ASSERT_EQ(Beauty_StampEyeTemplate(scene.library.allocator, &scene.picture.image, &flat.record, &face, 0, 256),
            FaceStatus_Ok);
  const auto changed = scene.picture.changedLuma(before);
  ASSERT_FALSE(changed.empty());
  // Only inside the first eye's grid: from 0.23 d beyond the outer corner to the inner corner, 0.58 d
  // above to 0.35 d below.
  for (const auto &[x, y] : changed) {
    // For width 80 the margins are 18 outward, 46 up and 28 down, each with one pixel of slack.
    EXPECT_TRUE(x >= 80 - 18 - 1 && x <= 160 + 1 && y >= 120 - 46 - 1 && y <= 120 + 28 + 1) << x << "," << y;
    EXPECT_LT(scene.picture.luma(x, y), before[static_cast<std::size_t>(y) * 400 + x]);
  }
  // The skin above the eye went nearly all the way to black (254/256 of the way).
  EXPECT_LE(scene.picture.luma(120, 85), 2);
  const std::vector<std::uint8_t> after = scene.picture.bytes();
  EXPECT_TRUE(std::equal(after.begin() + 400 * 240, after.end(), before.begin() + 400 * 240)) << "chroma untouched";
}

TEST(EyeStamp, StrengthZeroOrATargetEqualToTheLumaChangesNothing) {
  EyeScene scene(400, 240, BeautyFormat_Planar420, 90);
  BeautyFaceWork &face = scene.addFace({{120, 120}, {280, 120}, 80});
  // Overwrites the eyes that addFace painted, so every luma sample equals the later target of 90.
  for (std::int32_t y = 0; y < 240; ++y)
    for (std::int32_t x = 0; x < 400; ++x)
      scene.picture.setLuma(x, y, 90);
  fitFace(face);
  const std::vector<std::uint8_t> before = scene.picture.bytes();
  FlatRecord flat(scene.library.allocator);
  Beauty_StampEyeTemplate(scene.library.allocator, &scene.picture.image, &flat.record, &face, 0, 0);
  EXPECT_EQ(scene.picture.bytes(), before);
  Beauty_StampEyeTemplate(scene.library.allocator, &scene.picture.image, &flat.record, &face, 90, 256);
  EXPECT_EQ(scene.picture.bytes(), before);
}

TEST(EyeStamp, TheSecondEyeMeshStampsTheSecondEye) {
  EyeScene scene(400, 240);
  BeautyFaceWork &face = scene.addFace({{120, 120}, {280, 120}, 80});
  fitFace(face);
  const std::vector<std::uint8_t> before = scene.picture.bytes();
  FlatRecord flat(scene.library.allocator, 255, true);
  ASSERT_EQ(Beauty_StampEyeTemplate(scene.library.allocator, &scene.picture.image, &flat.record, &face, 0, 256),
            FaceStatus_Ok);
  for (const auto &[x, y] : scene.picture.changedLuma(before))
    EXPECT_TRUE(x >= 240 - 1 && x <= 320 + 18 + 1) << x << "," << y;
}

TEST(EyeStamp, CoincidentLandmarksStampWithoutDividingByZero) {
  EyeScene scene(200, 200);
  BeautyFaceWork &face = scene.addFace({{60, 100}, {140, 100}, 40});
  // All twelve eye points on one spot leave the eye with neither width nor height.
  for (int i = 12; i <= 23; ++i)
    face.landmarks[i] = {60, 100};
  fitFace(face);
  FlatRecord flat(scene.library.allocator);
  EXPECT_EQ(Beauty_StampEyeTemplate(scene.library.allocator, &scene.picture.image, &flat.record, &face, 0, 256),
            FaceStatus_Ok);
  // Degenerate triangles with two corners apart map along them.
  const VTL_POINT p{0, 0}, q{10, 0}, r{20, 0}, tp{0, 0}, tq{100, 0}, tr{200, 50};
  std::int32_t u = 0, v = 0;
  // The point (5, 0) is halfway from p to q, so u is half of 100 in 16.16 fixed point. Going along
  // p to r would also give 50 for u but 12.5 for v, so v == 0 tells which edge was used.
  Beauty_MapPointToTemplate(&p, &q, &r, &tp, &tq, &tr, 5, 0, &u, &v);
  EXPECT_EQ(u, 50 * 65536);
  EXPECT_EQ(v, 0);
}

TEST(EyeStamp, ARecordWithoutItsMeshOrAnUnknownFormatLeavesThePicture) {
  EyeScene scene(400, 240);
  BeautyFaceWork &face = scene.addFace({{120, 120}, {280, 120}, 80});
  fitFace(face);
  const std::vector<std::uint8_t> before = scene.picture.bytes();
  FlatRecord flat(scene.library.allocator);
  BeautyEyeTemplate noTriangles = flat.record;
  noTriangles.triangleCount = 0;
  EXPECT_EQ(Beauty_StampEyeTemplate(scene.library.allocator, &scene.picture.image, &noTriangles, &face, 0, 256),
            FaceStatus_NothingFound);
  // Only the format label changes; the planes are still the scene's, so a stray write would show
  // in the final comparison.
  BeautyImage rgb = scene.picture.image;
  rgb.format = BeautyFormat_Rgb24;
  EXPECT_EQ(Beauty_StampEyeTemplate(scene.library.allocator, &rgb, &flat.record, &face, 0, 256),
            FaceStatus_Unsupported);
  EXPECT_EQ(Beauty_EyeMakeupStage(&scene.library, &scene.picture.image, nullptr, &face, 0, 256),
            FaceStatus_NothingFound);
  EXPECT_EQ(scene.picture.bytes(), before);
}

TEST(EyeStamp, PreparingALashTemplatePassesAFailedAllocationOn) {
  EyeScene scene(64, 64);
  // The number of allocations is not known in advance: the loop raises failAt until a run finishes
  // without reaching it.
  for (std::uint32_t failAt = 1;; ++failAt) {
    FaceTestAllocator_Init(&scene.allocator, failAt);
    BeautyEyeTemplate record{};
    const FaceEngineStatus status = Beauty_PrepareLashTemplateSecondEye(&scene.library, &record, 3);
    const bool reached = scene.allocator.allocations.load() >= failAt;
    if (reached) {
      EXPECT_EQ(status, FaceStatus_OutOfMemory) << "allocation " << failAt;
      EXPECT_EQ(record.triangleCount, 0) << "allocation " << failAt;
    } else {
      EXPECT_EQ(status, FaceStatus_Ok);
      EXPECT_EQ(record.contourCount, 31);
      EXPECT_EQ(record.triangleCount, 42);
      EXPECT_EQ(record.points[21].x, 343);
    }
    // Runs after failures as well, so the release has to cope with a partly filled record, and it
    // must come before the live count is read.
    Beauty_FreeEyeWorkImages(scene.library.allocator, &record);
    EXPECT_EQ(scene.allocator.liveBlocks.load(), 0);
    if (!reached)
      break;
  }
}

} // namespace

/*
 * Tests the engine's face lists and the geometry helpers for face and eye boxes. The list tests
 * start from a null list with count 0, which FaceEngine_ImportFaces extends and
 * FaceEngine_ReleaseFaces gives back. Entries own their landmark and key point blocks, so the
 * fixture counts allocations and checks at the end that nothing stays live. The geometry tests
 * need no engine and compare results with hand-computed values.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "faceengine/engine/facegeometry.h"
#include "faceengine/engine/facelists.h"
#include "tests/faceengine/engine/enginetestkit.h"

namespace {

class FaceListTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(FaceEngine_CreateWithAllocator(m_allocator.get(), &m_engine), FaceStatus_Ok);
  }
  // The faces go first because their release still needs the engine. The counts are read last,
  // when both should have returned their blocks.
  void TearDown() override {
    FaceEngine_ReleaseFaces(m_engine, m_list, m_count);
    FaceEngine_Destroy(m_engine);
    EXPECT_EQ(m_allocator.live(), 0);
    EXPECT_EQ(m_allocator.test.foreignFrees.load(), 0u);
  }

  CountingAllocator m_allocator;
  FaceEngine *m_engine = nullptr;
  VTL_FACE *m_list = nullptr;
  std::int32_t m_count = 0;
};

TEST_F(FaceListTest, ImportedFacesGetTheNextIdsAndNoBorrowedBlocks) {
  VTL_FACE two[2] = {faceWithEyes(-4, {100, 100}, {150, 100}), faceWithEyes(9, {300, 100}, {350, 100})};
  ASSERT_EQ(FaceEngine_ImportFaces(m_engine, two, 2, &m_list, &m_count), FaceStatus_Ok);
  // The ids -4 and 9 that came with the records are replaced.
  EXPECT_EQ(m_list[0].id, 1);
  EXPECT_EQ(m_list[1].id, 2);
  // Tells numbering by the ids in the list from numbering by its length: the next face gets 8, not
  // 3.
  m_list[1].id = 7;

  // A record carrying the caller's blocks: the list must not take them over (they would be freed twice).
  VTL_POINT landmarks[251] = {};
  VTL_POINT keyPoints[250] = {};
  VTL_FACE withBlocks = faceWithEyes(0, {500, 100}, {550, 100});
  withBlocks.landmarks = landmarks;
  withBlocks.keyPoints = keyPoints;
  withBlocks.landmarkCount = 250;
  ASSERT_EQ(FaceEngine_ImportFaces(m_engine, &withBlocks, 1, &m_list, &m_count), FaceStatus_Ok);
  ASSERT_EQ(m_count, 3);
  EXPECT_EQ(m_list[2].id, 8);
  EXPECT_EQ(m_list[2].landmarks, nullptr);
  EXPECT_EQ(m_list[2].keyPoints, nullptr);
  EXPECT_EQ(m_list[2].landmarkCount, 0);
  EXPECT_EQ(m_list[2].eye1.x, 500);
}

TEST_F(FaceListTest, ListsStopAtAHundredFaces) {
  std::vector<VTL_FACE> faces(60, faceWithEyes(0, {100, 100}, {150, 100}));
  ASSERT_EQ(FaceEngine_ImportFaces(m_engine, faces.data(), 60, &m_list, &m_count), FaceStatus_Ok);
  // 60 and 41 make 101. The import is refused as a whole and does not fill up the remaining
  // places; the 40 below fit exactly.
  EXPECT_EQ(FaceEngine_ImportFaces(m_engine, faces.data(), 41, &m_list, &m_count), FaceStatus_BadArgument);
  EXPECT_EQ(m_count, 60);
  ASSERT_EQ(FaceEngine_ImportFaces(m_engine, faces.data(), 40, &m_list, &m_count), FaceStatus_Ok);
  EXPECT_EQ(m_count, 100);
  // A count that would wrap the block size in 32 bits.
  EXPECT_EQ(FaceEngine_ImportFaces(m_engine, faces.data(), 0x3333334, &m_list, &m_count),
            FaceStatus_BadArgument);
}

TEST_F(FaceListTest, UpdateTakesTheGeometryAndKeepsTheEntrysBlocks) {
  VTL_FACE face = faceWithEyes(0, {100, 100}, {150, 100});
  ASSERT_EQ(FaceEngine_ImportFaces(m_engine, &face, 1, &m_list, &m_count), FaceStatus_Ok);
  ASSERT_TRUE(FaceEngine_AllocateBlocks(m_allocator.get(), m_list[0]));
  m_list[0].landmarkCount = 250;
  // Kept to show that the update leaves the entry with the very same block, not a copy.
  VTL_POINT *own = m_list[0].landmarks;

  // Id 1 is the one the import gave, and the update finds its entry by it. The record brings no
  // blocks, and taking over its pointers would lose the entry's own.
  VTL_FACE moved = faceWithEyes(1, {110, 100}, {160, 100});
  EXPECT_EQ(FaceEngine_UpdateFace(m_engine, &moved, m_list, m_count), FaceStatus_Ok);
  EXPECT_EQ(m_list[0].eye1.x, 110);
  EXPECT_EQ(m_list[0].landmarks, own);
  EXPECT_NE(m_list[0].keyPoints, nullptr);
  EXPECT_EQ(m_list[0].landmarkCount, 250);
  // No entry has id 5, so nothing is updated.
  moved.id = 5;
  EXPECT_EQ(FaceEngine_UpdateFace(m_engine, &moved, m_list, m_count), FaceStatus_NoFace);
  EXPECT_EQ(m_list[0].eye1.x, 110);
}

TEST_F(FaceListTest, ClassificationReadsTheEntryAfterTheLandmarks) {
  VTL_FACE face = faceWithEyes(0, {100, 100}, {150, 100});
  ASSERT_EQ(FaceEngine_ImportFaces(m_engine, &face, 1, &m_list, &m_count), FaceStatus_Ok);
  // Without blocks there is no class to read, and the answer is 0.
  EXPECT_EQ(FaceEngine_GetFaceClassification(m_engine, &m_list[0]), 0);
  ASSERT_TRUE(FaceEngine_AllocateBlocks(m_allocator.get(), m_list[0]));
  // The class is the y of the entry at index landmarkCount. The count is still 0 here, so that is
  // the first entry.
  m_list[0].landmarks[0] = {0, 2};
  EXPECT_EQ(FaceEngine_GetFaceClassification(m_engine, &m_list[0]), 2);
  m_list[0].landmarkCount = 250;
  // With 250 landmarks the class moves to index 250, which is why a landmark block needs 251
  // entries.
  m_list[0].landmarks[250] = {0, 4};
  EXPECT_EQ(FaceEngine_GetFaceClassification(m_engine, &m_list[0]), 4);
}

TEST(EyeBoxes, HalfTheEyeDistanceInsideTheImage) {
  struct Case {
    const char *name;
    VTL_POINT eye1, eye2;
    std::int32_t side;
  };
  // Eyes 10 apart give side 5, and the box at x 3 still fits. Eyes 100 apart would give 50, but
  // the first eye is only 20 from the left border, which limits the side to 40 for both boxes.
  // Coinciding eyes or an eye outside the image give empty boxes.
  for (const Case &c :
       {Case{"near the left border", {3, 100}, {13, 100}, 5}, Case{"wide apart", {20, 100}, {120, 100}, 40},
        Case{"the same point", {50, 50}, {50, 50}, 0}, Case{"an eye outside", {-5, 50}, {60, 50}, 0}}) {
    BeautyRect a, b;
    Beauty_EyeBoxesFromPoints(c.eye1, c.eye2, 640, 480, &a, &b);
    EXPECT_EQ(a.width, c.side) << c.name;
    EXPECT_EQ(b.height, c.side) << c.name;
    if (c.side > 0) {
      EXPECT_EQ(a.x, c.eye1.x - c.side / 2) << c.name;
      EXPECT_EQ(b.y, c.eye2.y - c.side / 2) << c.name;
    }
  }
}

TEST(Geometry, MouthEstimateFollowsTheRoll) {
  const BeautyRect face = {50, 50, 200, 200}, eye1 = {90, 100, 21, 21}, eye2 = {190, 100, 21, 21};
  struct Case {
    std::int32_t angle;
    BeautyPoint centre;
  };
  // The eye centres are (100, 110) and (200, 110), their middle (150, 110). The mouth lies 112
  // below it at angle 0 and 112 above it at 180, where -2 shows that the result is not clamped to
  // the image. Angles beyond 180 either way give a centre of (0, 0), while the size is still
  // filled in.
  for (const Case &c : {Case{0, {150, 222}}, Case{180, {150, -2}}, Case{181, {0, 0}}, Case{-181, {0, 0}}}) {
    BeautyPoint centre = {-1, -1}, size = {-1, -1};
    Beauty_EstimateMouthCentre(&face, &eye1, &eye2, c.angle, &centre, &size);
    EXPECT_EQ(centre.x, c.centre.x) << c.angle;
    EXPECT_EQ(centre.y, c.centre.y) << c.angle;
    EXPECT_EQ(size.x, 110);
    EXPECT_EQ(size.y, 70);
  }
}

TEST(Geometry, ScalingRoundsHalvesAwayFromZero) {
  const BeautyRect r = {10, 20, 30, 40};
  BeautyRect out;
  // Factors are in 1/1024, one for each axis: 512 halves x and width, 1536 makes y and height one
  // and a half times as large.
  Beauty_ScaleRect(&r, &out, 512, 1536);
  EXPECT_EQ(out.x, 5);
  EXPECT_EQ(out.y, 30);
  EXPECT_EQ(out.width, 15);
  EXPECT_EQ(out.height, 60);
  const BeautyRect small = {-3, 0, 1, 1};
  // -3 halves to -1.5 and becomes -2, and a width of 1 halves to 0.5 and becomes 1, so this small
  // box does not vanish.
  Beauty_ScaleRect(&small, &out, 512, 512);
  EXPECT_EQ(out.x, -2);
  EXPECT_EQ(out.width, 1);
}

TEST(Geometry, BoxCentresAngleAndIntersection) {
  const BeautyRect a = {0, 0, 10, 10}, right = {100, 0, 10, 10}, below = {0, 100, 10, 10};
  std::int32_t angle = 0, distance = 0;
  // Coinciding centres have no direction, so the angle passed in, 7, comes back with distance 0.
  Beauty_BoxCentresAngle(&a, &a, 7, &angle, &distance);
  EXPECT_EQ(angle, 7);
  EXPECT_EQ(distance, 0);
  Beauty_BoxCentresAngle(&a, &right, 7, &angle, &distance);
  EXPECT_EQ(angle, 0);
  EXPECT_EQ(distance, 100);
  // The y axis points down, so a box straight below is at 90 degrees.
  Beauty_BoxCentresAngle(&a, &below, 7, &angle, &distance);
  EXPECT_EQ(angle, 90);

  const BeautyRect face = {10, 10, 50, 50}, none = {0, 0, 0, 0}, eye = {20, 20, 8, 8};
  // Empty eye boxes do not count against a face that lies inside the image.
  EXPECT_EQ(Beauty_IntersectRects(&face, &none, &none, 100, 100), 1);
  EXPECT_EQ(Beauty_IntersectRects(&face, &eye, &eye, 100, 100), 1);
  // Reaches from 60 to 110 in an image 100 wide, so it crosses the right edge.
  const BeautyRect across = {60, 10, 50, 50};
  EXPECT_EQ(Beauty_IntersectRects(&across, &none, &none, 100, 100), 0);
}

} // namespace

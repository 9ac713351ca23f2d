/*
 * Plants hand-made detection hits in a real detector's face list, then checks how that list is
 * merged, how a current face is picked and how faces are handed out. The fixture creates the
 * detector on a counting allocator, and the tests add hits, call the detector and read the list
 * back. Destroying the detector must bring the live block count to zero, so every test is also a
 * leak check.
 */
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "faceengine/kit/faceallocator.h"
#include "faceengine/kit/facetestallocator.h"
#include "tests/faceengine/detector/detectortestkit.h"

namespace {

// Filled by position in the tests: {box, 30, 0, 50} is angle 30, pose 0, score 50.
struct Hit {
  DetectorRegion box;
  std::int32_t angle, pose, score;
};

struct ListFixture : ::testing::Test {
  FaceTestAllocator allocator;
  FaceDetector *d = nullptr;
  void SetUp() override {
    FaceTestAllocator_Init(&allocator, 0);
    ASSERT_EQ(FaceDetector_Create(FaceTestAllocator_Base(&allocator), nullptr, &d, nullptr), 0);
  }
  void TearDown() override {
    FaceDetector_Destroy(d);
    EXPECT_EQ(allocator.liveBlocks.load(), 0);
  }
  // Node and buffer come from the detector's own allocator, because the detector releases them
  // when it drops the face or is destroyed.
  void add(const Hit &h) {
    auto *node = static_cast<FaceNode *>(Beauty_Alloc(d->allocator, sizeof(FaceNode)));
    std::memset(node, 0, sizeof *node);
    node->buffers[0] = Beauty_Alloc(d->allocator, 160);
    node->trackRect = node->reportedRect = h.box;
    node->detectAngle = node->faceAngle = h.angle;
    node->detectPose = node->pose = h.pose;
    node->score = h.score;
    FaceDetector_AppendFace(&d->faces, node);
  }
  // The pointers are the list's own nodes, so take a new snapshot after a merge, which frees the
  // hits it drops.
  std::vector<FaceNode *> faces() const {
    std::vector<FaceNode *> out;
    for (FaceNode *n = d->faces.first; n; n = n->next)
      out.push_back(n);
    return out;
  }
};

TEST_F(ListFixture, OverlappingHitsBlendIntoTheBestByScore) {
  add({{100, 100, 40, 40}, 0, 0, 100});
  add({{104, 100, 40, 40}, 0, 0, 300});
  add({{100, 108, 40, 40}, 0, 0, 100});
  FaceDetector_MergeFaces(d);
  const auto list = faces();
  ASSERT_EQ(list.size(), 1u);
  // Blended in list order with the best's own score: x (100 x 100 + 104 x 300) / 400 = 103, then
  // (100 x 100 + 103 x 300) / 400 = 102; y (108 x 100 + 100 x 300) / 400 = 102.
  EXPECT_EQ(list[0]->reportedRect.x, 102);
  EXPECT_EQ(list[0]->reportedRect.y, 102);
  EXPECT_EQ(list[0]->reportedRect.width, 40);
  EXPECT_EQ(list[0]->faceId, 1);
  EXPECT_EQ(list[0]->lastRawRect.x, 102);
}

// The score does not decide here: pose 0 with score 50 outlives pose 45 with score 900.
TEST_F(ListFixture, DifferentAnglesNeverMergeAndTheFrontalOneSurvives) {
  add({{100, 100, 40, 40}, 30, 0, 50});
  add({{102, 100, 40, 40}, 0, 45, 900});
  FaceDetector_MergeFaces(d);
  const auto list = faces();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]->detectAngle, 30);
}

TEST_F(ListFixture, FarWidthsJoinWithoutMovingTheBoxAndProfilesRepresentTheirGroup) {
  add({{100, 100, 50, 50}, 0, 45, 100});
  add({{100, 100, 40, 40}, 0, 90, 300});
  add({{10, 10, 30, 30}, 0, 0, 10});
  FaceDetector_MergeFaces(d);
  const auto list = faces();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->detectPose, 90);
  // A score-weighted blend would give (50 x 100 + 40 x 300) / 400 = 42; 40 shows the box was left
  // alone.
  EXPECT_EQ(list[0]->reportedRect.width, 40);
  EXPECT_EQ(list[1]->reportedRect.x, 10);
}

// Pose and score tie and the angles differ, so only list order is left to choose the survivor.
TEST_F(ListFixture, EqualOverlappingResultsDropTheEarlierOne) {
  add({{100, 100, 40, 40}, 0, 0, 100});
  add({{100, 100, 40, 40}, 90, 0, 100});
  FaceDetector_MergeFaces(d);
  const auto list = faces();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]->detectAngle, 90);
}

TEST_F(ListFixture, FacesAreHandedOutLimitedAndTheCentralOneIsCurrent) {
  add({{0, 0, 20, 20}, 0, 0, 60});
  // This box is centred on (160, 120), the middle of the 320 x 240 picture; quality and confidence
  // are equal, so position alone decides.
  add({{140, 100, 40, 40}, 0, 0, 60});
  for (FaceNode *n : faces()) {
    n->quality = 128;
    n->confidence = 60;
    n->faceId = n->reportedRect.x == 0 ? 1 : 2;
  }
  d->imageWidth = 320;
  d->imageHeight = 240;
  FaceDetector_SelectCurrentFace(d);
  ASSERT_NE(FaceDetector_FindCurrentFace(d), nullptr);
  EXPECT_EQ(FaceDetector_FindCurrentFace(d)->faceId, 2);
  FaceNode *first = FaceDetector_NextFace(d, nullptr);
  ASSERT_NE(first, nullptr);
  // The 128 set above is capped at 100 on the way out.
  EXPECT_EQ(first->quality, 100);
  EXPECT_EQ(first->rect.x, 0);
  FaceNode *second = FaceDetector_NextFace(d, first);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->rect.width, 40);
  EXPECT_EQ(FaceDetector_NextFace(d, second), nullptr);
  EXPECT_EQ(FaceDetector_ClearFaces(d), 0);
  EXPECT_EQ(d->faces.first, nullptr);
  FaceDetector_SelectCurrentFace(d);
  EXPECT_EQ(FaceDetector_FindCurrentFace(d), nullptr);
}

} // namespace

/*
 * Checks the locator's life cycle, argument checks, result and history lists and module table,
 * without running a detection. Faces enter through SetFace into the result list, and UpdateHistory
 * moves them to the history, from which later SetFace calls take records back: in order without
 * tracking, by face id with it. The tests look straight into the locator's fields and records as
 * well as at return codes. A counting allocator, which can be told to fail at a chosen allocation,
 * backs each locator so that leaks and out-of-memory paths show up.
 */
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>

#include "faceengine/kit/facetestallocator.h"
#include "faceengine/landmarks/landmarklocator.h"
#include "faceengine/landmarks/landmarkpose.h"
#include "tests/faceengine/landmarks/landmarktestkit.h"

namespace {

// Each test gets a fresh allocator and at most one current locator. The destructor destroys that
// locator and then checks the block counts, so a test that destroys it early must set the pointer
// back to null to prevent a second destroy. This also relies on Destroy accepting null.
struct LocatorFixture : ::testing::Test {
  LocatorFixture() { FaceTestAllocator_Init(&allocator, 0); }
  ~LocatorFixture() override {
    LandmarkLocator_Destroy(locator);
    EXPECT_EQ(allocator.liveBlocks.load(), 0) << "the locator gives back every block";
    EXPECT_EQ(allocator.foreignFrees.load(), 0u);
  }
  FaceEngineStatus create(std::int32_t flags = 0, std::int32_t levels = 0) {
    // The leading 12 is the size of the parameter block, three 32-bit fields; creation rejects a
    // block that gives another size.
    const LandmarkLocatorParams params = {12, flags, levels};
    return LandmarkLocator_Create(FaceTestAllocator_Base(&allocator), &params, &locator);
  }
  FaceEngineStatus set(const LandmarkLocatorFace &f) { return LandmarkLocator_SetFace(locator, &f); }
  FaceTestAllocator allocator;
  LandmarkLocator *locator = nullptr;
};

TEST_F(LocatorFixture, CreationReadsFlagsAndLevelsAndChecksItsArguments) {
  struct Case {
    std::int32_t flags, levels, expectLevels, tracking, pin;
  } cases[] = {{0, 0, 4, 0, 0}, {2, 1, 1, 1, 0}, {0, -1, 4, 0, 0}, {1, 3, 3, 0, 1}, {3, 7, 4, 1, 1}, {4, 2, 2, 0, 0}};
  for (const Case &c : cases) {
    ASSERT_EQ(create(c.flags, c.levels), FaceStatus_Ok);
    EXPECT_EQ(locator->modelLevels, c.expectLevels) << c.levels;
    EXPECT_EQ(locator->tracking, c.tracking);
    EXPECT_EQ(locator->pinEyes, c.pin);
    EXPECT_EQ(locator->referenceSize, 220);
    // Slot level - 2 holds the record for that level, so the array starts at level 2. With 3
    // levels, slots 0 and 1 are filled and slot 2 stays null; with 1 level all three are null.
    for (int level = 2; level <= 4; ++level)
      EXPECT_EQ(locator->levels[level - 2] != nullptr, level <= c.expectLevels) << level;
    LandmarkLocator_Destroy(locator);
    locator = nullptr;
  }
  // A made-up address that is compared but not dereferenced. It tells the two failures apart: a
  // wrong size leaves the output as it was, while a null allocator sets it to null.
  LandmarkLocator *out = reinterpret_cast<LandmarkLocator *>(0x20);
  const LandmarkLocatorParams wrong = {11, 0, 0}, right = {12, 0, 0};
  EXPECT_EQ(LandmarkLocator_Create(FaceTestAllocator_Base(&allocator), &wrong, &out), FaceStatus_DataRejected);
  EXPECT_EQ(out, reinterpret_cast<LandmarkLocator *>(0x20)) << "a wrong size leaves out untouched";
  EXPECT_EQ(LandmarkLocator_Create(nullptr, &right, &out), FaceStatus_Failed);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(LandmarkLocator_Create(FaceTestAllocator_Base(&allocator), nullptr, &out), FaceStatus_BadArgument);
  EXPECT_EQ(LandmarkLocator_Create(FaceTestAllocator_Base(&allocator), &right, nullptr), FaceStatus_BadArgument);
}

TEST_F(LocatorFixture, CreationOutOfMemoryAtAnyStepLeavesNothing) {
  // Object, four level records and two list headers.
  for (std::uint32_t failAt = 1; failAt <= 7; ++failAt) {
    // Starting the allocator afresh restarts its count, so failAt names the allocation within this
    // one creation that fails. Whatever was allocated before that point must have been freed
    // again.
    FaceTestAllocator_Init(&allocator, failAt);
    EXPECT_EQ(create(), FaceStatus_OutOfMemory) << failAt;
    EXPECT_EQ(locator, nullptr);
    EXPECT_EQ(allocator.liveBlocks.load(), 0) << failAt;
  }
  // The eighth allocation lies past the seven that creation makes, so nothing fails. If creation
  // gains or loses an allocation, this limit and the loop's must change together.
  FaceTestAllocator_Init(&allocator, 8);
  EXPECT_EQ(create(), FaceStatus_Ok);
}

TEST_F(LocatorFixture, FaceBlocksAreCheckedAndStored) {
  ASSERT_EQ(create(), FaceStatus_Ok);
  struct Case {
    LandmarkLocatorFace face;
    FaceEngineStatus code;
  } cases[] = {
      {landmarkFace(1, 0, 0, 100, 100, 100, 100, 2149, 100), -103},
      {landmarkFace(2, 0, 0, 5000, 5000, 100, 100, 2148, 100), 0},
      {landmarkFace(3, 0, 0, 100, 100, 100, 100, 100, 2149), -103},
      {landmarkFace(4, 0, 0, 4097, 100, 0, 100, 200, 100), -103},
      {landmarkFace(5, 0, 0, 100, 4097), -103},
      {landmarkFace(6, 0, 0, 4096, 4096), 0},
  };
  for (const Case &c : cases)
    EXPECT_EQ(set(c.face), c.code) << c.face.faceId;
  LandmarkLocatorFace bad = landmarkFace(7, 0, 0, 10, 10);
  bad.size = 59;
  EXPECT_EQ(set(bad), FaceStatus_DataRejected);
  EXPECT_EQ(LandmarkLocator_SetFace(nullptr, &bad), FaceStatus_BadArgument);
  EXPECT_EQ(LandmarkLocator_SetFace(locator, nullptr), FaceStatus_BadArgument);
  // Rejected faces take no slot: only ids 2 and 6 were stored, so id 2 sits at index 0 and index 2
  // is already past the end.
  EXPECT_EQ(LandmarkLocator_GetResultCount(locator), 2);
  EXPECT_EQ(LandmarkLocator_GetResult(locator, 0)->faceId, 2);
  EXPECT_EQ(LandmarkLocator_GetResult(locator, 1)->size, 60);
  EXPECT_EQ(LandmarkLocator_GetResult(locator, 2), nullptr);
  EXPECT_EQ(LandmarkLocator_GetResult(locator, -1), nullptr);
  EXPECT_EQ(LandmarkLocator_GetResultCount(nullptr), 0);
}

TEST_F(LocatorFixture, RollAnglesAndPoseHintsAreKeptInTheirRanges) {
  ASSERT_EQ(create(), FaceStatus_Ok);
  struct Case {
    std::int32_t roll, storedRoll, hint, storedHint;
    bool eyes;
  } cases[] = {{181, 0, 35, 20, true}, {-179, -179, -35, -20, true}, {180, 180, 7, 7, true},
               {-180, 0, 35, 0, false}, {90, 90, -35, 0, false}};
  int i = 0;
  for (const Case &c : cases) {
    LandmarkLocatorFace f = c.eyes ? landmarkFace(i, 0, 0, 100, 100, 10, 10, 50, 10) : landmarkFace(i, 0, 0, 100, 100);
    f.rollAngle = c.roll;
    f.poseHint1 = c.hint;
    f.poseHint2 = 3 * c.hint;
    ASSERT_EQ(set(f), FaceStatus_Ok);
    const LandmarkResult *r = LandmarkLocator_ResultAt(locator, i++);
    EXPECT_EQ(r->face.rollAngle, c.storedRoll) << c.roll;
    EXPECT_EQ(r->poseHint1, c.storedHint) << c.hint;
    EXPECT_EQ(r->poseHint2, c.eyes ? 3 * c.hint : 0) << c.hint;
  }
}

TEST_F(LocatorFixture, AccessorsAnswerTheirCodes) {
  ASSERT_EQ(create(), FaceStatus_Ok);
  ASSERT_EQ(set(landmarkFace(9, 0, 0, 100, 100)), FaceStatus_Ok);
  ASSERT_EQ(set(landmarkFace(9, 0, 0, 120, 100)), FaceStatus_Ok);
  EXPECT_EQ(LandmarkLocator_FindResultById(locator, 9), 0) << "the first of two with the same id";
  EXPECT_EQ(LandmarkLocator_FindResultById(locator, 8), -1);
  EXPECT_EQ(LandmarkLocator_FindResultById(nullptr, 9), FaceStatus_BadArgument);
  // A non-null start value and a count of 5 prove that an index past the end clears both outputs
  // instead of leaving them alone.
  const std::int32_t *points = reinterpret_cast<const std::int32_t *>(0x10);
  std::int32_t count = 5;
  EXPECT_EQ(LandmarkLocator_GetLandmarks(locator, 2, &points, &count), -102);
  EXPECT_EQ(points, nullptr);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(LandmarkLocator_GetLandmarks(locator, 1, &points, nullptr), FaceStatus_Ok);
  EXPECT_NE(points, nullptr);
  EXPECT_EQ(LandmarkLocator_GetLandmarks(locator, 0, &points, &count), FaceStatus_Ok);
  EXPECT_EQ(count, 62);
  EXPECT_EQ(LandmarkLocator_GetLandmarks(locator, -1, &points, &count), FaceStatus_BadArgument);
  EXPECT_EQ(LandmarkLocator_GetLandmarks(locator, 0, nullptr, &count), FaceStatus_BadArgument);
  // A lost face answers with the positive code 102, unlike the negative codes for bad calls, and
  // its attributes are still written. Attribute outputs may each be null.
  LandmarkLocator_ResultAt(locator, 1)->status = LandmarkResult_Lost;
  LandmarkLocator_ResultAt(locator, 1)->attributes[2] = 77;
  EXPECT_EQ(LandmarkLocator_GetLandmarks(locator, 1, &points, &count), 102);
  std::int32_t a3 = 0;
  EXPECT_EQ(LandmarkLocator_GetResultAttributes(locator, 1, nullptr, nullptr, &a3), 102);
  EXPECT_EQ(a3, 77);
  EXPECT_EQ(LandmarkLocator_GetResultAttributes(locator, 0, nullptr, nullptr, nullptr), FaceStatus_Ok);
  EXPECT_EQ(LandmarkLocator_GetResultAttributes(locator, 2, nullptr, nullptr, nullptr), -102);
  EXPECT_EQ(LandmarkLocator_GetResultAttributes(nullptr, 0, nullptr, nullptr, nullptr), FaceStatus_BadArgument);
}

TEST_F(LocatorFixture, WithoutTrackingRecordsComeBackFromTheHistoryInOrder) {
  ASSERT_EQ(create(), FaceStatus_Ok);
  ASSERT_EQ(set(landmarkFace(1, 0, 0, 100, 100)), FaceStatus_Ok);
  ASSERT_EQ(set(landmarkFace(2, 0, 0, 100, 100)), FaceStatus_Ok);
  LandmarkResult *first = LandmarkLocator_ResultAt(locator, 0), *second = LandmarkLocator_ResultAt(locator, 1);
  LandmarkLocator_UpdateHistory(locator);
  EXPECT_EQ(LandmarkLocator_GetResultCount(locator), 0);
  EXPECT_EQ(locator->history->count, 2);
  // Taken after the first cycle, so the comparison below covers just the two SetFace calls that
  // should reuse records.
  const std::uint32_t allocations = allocator.allocations.load();
  ASSERT_EQ(set(landmarkFace(3, 0, 0, 100, 100)), FaceStatus_Ok);
  ASSERT_EQ(set(landmarkFace(4, 0, 0, 100, 100)), FaceStatus_Ok);
  EXPECT_EQ(allocator.allocations.load(), allocations) << "a second cycle allocates nothing";
  EXPECT_EQ(LandmarkLocator_ResultAt(locator, 0), first);
  EXPECT_EQ(LandmarkLocator_ResultAt(locator, 1), second);
  EXPECT_EQ(locator->history->count, 0);
  // If the tail pointer kept its old value, it would still refer to a record that is now in the
  // result list.
  EXPECT_EQ(locator->history->last, nullptr);
}

TEST_F(LocatorFixture, ARecycledRecordForgetsTheLastFacesPoseHints) {
  ASSERT_EQ(create(), FaceStatus_Ok);
  // The eyes matter here, since hints are dropped for a face without them. The second face has no
  // eyes and reuses this record, so leftover values of 15 and -4 would show.
  LandmarkLocatorFace turned = landmarkFace(1, 0, 0, 100, 100, 10, 10, 50, 10);
  turned.poseHint1 = 15;
  turned.poseHint2 = -4;
  ASSERT_EQ(set(turned), FaceStatus_Ok);
  LandmarkLocator_UpdateHistory(locator);
  ASSERT_EQ(set(landmarkFace(2, 0, 0, 100, 100)), FaceStatus_Ok);
  const LandmarkResult *r = LandmarkLocator_ResultAt(locator, 0);
  EXPECT_EQ(r->poseHint1, 0);
  EXPECT_EQ(r->poseHint2, 0);
}

TEST_F(LocatorFixture, TrackingTakesBackTheSameFaceAndDropsFacesUnseenForThirtyCycles) {
  ASSERT_EQ(create(LandmarkLocatorFlag_Tracking), FaceStatus_Ok);
  ASSERT_EQ(set(landmarkFace(1, 0, 0, 100, 100)), FaceStatus_Ok);
  ASSERT_EQ(set(landmarkFace(2, 0, 0, 100, 100)), FaceStatus_Ok);
  LandmarkResult *two = LandmarkLocator_ResultAt(locator, 1);
  // Marks the record, so that getting it back with its old contents can be told from getting a
  // cleared one. Face 2 was second in the history but is set first, so matching by id, not by
  // order, must find it.
  two->points[0] = 321;
  LandmarkLocator_UpdateHistory(locator);
  ASSERT_EQ(set(landmarkFace(2, 0, 0, 100, 100)), FaceStatus_Ok);
  ASSERT_EQ(set(landmarkFace(5, 0, 0, 100, 100)), FaceStatus_Ok);
  EXPECT_EQ(LandmarkLocator_ResultAt(locator, 0), two);
  EXPECT_EQ(two->points[0], 321) << "the old fit comes back with its face";
  EXPECT_EQ(two->age, 0u);
  EXPECT_NE(LandmarkLocator_ResultAt(locator, 1)->face.faceId, 1);
  const std::int32_t *points = nullptr;
  std::int32_t count = 0;
  EXPECT_EQ(LandmarkLocator_GetLandmarks(locator, 0, &points, &count), FaceStatus_Ok);
  // Tracking mode reports 47 points, where a locator without tracking reports 62.
  EXPECT_EQ(count, 47);
  // Face 1 has seen one update since it was set; it survives 29 in all. Records age only in cycles
  // that had faces.
  LandmarkLocator_UpdateHistory(locator);
  // The result list is empty at this call, so it ages nothing. Face 1 therefore stands at two
  // updates, and the loop's 27 rounds bring it to 29.
  LandmarkLocator_UpdateHistory(locator);
  for (int update = 3; update <= 29; ++update) {
    ASSERT_EQ(set(landmarkFace(2, 0, 0, 100, 100)), FaceStatus_Ok);
    LandmarkLocator_UpdateHistory(locator);
  }
  const std::int32_t before = locator->history->count;
  bool found = false;
  for (const LandmarkResult *r = locator->history->first; r; r = r->next)
    found = found || r->face.faceId == 1;
  EXPECT_TRUE(found);
  // Face 2 leaves the history here and returns in the update, so it does not change the count.
  // Face 5 was set one update later than face 1 and is still within its limit, which leaves face 1
  // as the single record dropped.
  ASSERT_EQ(set(landmarkFace(2, 0, 0, 100, 100)), FaceStatus_Ok);
  LandmarkLocator_UpdateHistory(locator);
  EXPECT_EQ(locator->history->count, before - 1) << "dropped at the 30th update";
}

TEST_F(LocatorFixture, ResetTrackingClearsWorkRecordsOnlyInTrackingMode) {
  for (std::int32_t flags : {std::int32_t{0}, std::int32_t{LandmarkLocatorFlag_Tracking}}) {
    ASSERT_EQ(create(flags), FaceStatus_Ok);
    ASSERT_EQ(set(landmarkFace(1, 0, 0, 100, 100, 10, 10, 50, 10)), FaceStatus_Ok);
    LandmarkResult *r = LandmarkLocator_ResultAt(locator, 0);
    // Fills the work record, so the reset has something to clear. The scale is saved first because
    // without tracking it must come through unchanged.
    ASSERT_GE(LandmarkLocator_InitPose(r, locator->level1, 220, 0), 0);
    const std::int32_t scale = r->work->scaleX;
    LandmarkLocator_ResetTracking(locator);
    EXPECT_EQ(r->work->scaleX, flags ? 0 : scale) << flags;
    LandmarkLocator_Destroy(locator);
    locator = nullptr;
  }
  LandmarkLocator_ResetTracking(nullptr);
  LandmarkLocator_UpdateHistory(nullptr);
}

TEST_F(LocatorFixture, SetFaceOutOfMemoryLeavesBothLists) {
  ASSERT_EQ(create(), FaceStatus_Ok);
  // Counts from the allocations already made by creation, so the next one, needed for the new
  // record while the history is empty, is the one that fails.
  allocator.failAt = allocator.allocations.load() + 1;
  EXPECT_EQ(set(landmarkFace(1, 0, 0, 100, 100)), FaceStatus_OutOfMemory);
  EXPECT_EQ(LandmarkLocator_GetResultCount(locator), 0);
  EXPECT_EQ(locator->history->count, 0);
}

TEST(LandmarkModule, TablesAndInfoRecordAreInPlace) {
  const LandmarkLocatorModule *module = LandmarkLocator_GetModule();
  const LandmarkLocatorInfo *info = module->getInfo();
  EXPECT_EQ(info->size, 64u);
  EXPECT_EQ(info->version[0], 2u);
  EXPECT_EQ(info->version[2], 16u);
  EXPECT_EQ(info->capabilities, 0x1000Bu);
  EXPECT_EQ(std::strlen(info->buildDate), 20u);
  const std::uint32_t formats[] = {0x40000001, 0x30200001, 0x20200001, 0x30100001, 0x30100002, 0x10200001, 0};
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(info->formats[i], formats[i]) << i;
  EXPECT_EQ(module->create, &LandmarkLocator_Create);
  // This test runs without the fixture, so it sets up its own allocator and checks for leaks
  // itself. Creation and destruction go through the module and operations tables, which proves
  // that those entries work when called.
  FaceTestAllocator allocator;
  FaceTestAllocator_Init(&allocator, 0);
  const LandmarkLocatorParams params = {12, 0, 0};
  LandmarkLocator *locator = nullptr;
  ASSERT_EQ(module->create(FaceTestAllocator_Base(&allocator), &params, &locator), FaceStatus_Ok);
  const LandmarkLocatorOperations *ops = locator->operations;
  EXPECT_EQ(ops->detect, &LandmarkLocator_Detect);
  EXPECT_EQ(ops->getLandmarks, &LandmarkLocator_GetLandmarks);
  EXPECT_EQ(ops->resetTracking, &LandmarkLocator_ResetTracking);
  ops->destroy(locator);
  EXPECT_EQ(allocator.liveBlocks.load(), 0);
}

} // namespace

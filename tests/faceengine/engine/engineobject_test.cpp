/*
 * Tests the life of an engine from creation to destruction and the argument checks of its
 * whole-image operations, then two parts of the library beneath it: result codes looked up by
 * feature bit, and queries on a library that has analysed nothing. Creation also runs over a
 * counting allocator, where a leaked block shows as a live one.
 */
#include <gtest/gtest.h>

#include "faceengine/engine/beautyconfig.h"
#include "faceengine/engine/beautylibrary.h"
#include "faceengine/engine/faceengine.h"
#include "tests/faceengine/engine/enginetestkit.h"

namespace {

TEST(FaceEngineObject, EveryAllocationFailureOfCreationLeavesNothing) {
  // The loop needs no upper bound: it moves the failing allocation one further each round and ends
  // at the first creation that succeeds, so each allocation of the creation has failed once by
  // then.
  for (std::uint32_t failAt = 1;; ++failAt) {
    CountingAllocator allocator(failAt);
    // Starts as a non-null value so that the check for null below proves that a failed creation
    // writes the output.
    FaceEngine *engine = reinterpret_cast<FaceEngine *>(1);
    const FaceEngineStatus status = FaceEngine_CreateWithAllocator(allocator.get(), &engine);
    if (status == FaceStatus_Ok) {
      ASSERT_GE(failAt, 3u) << "the engine and its library are two blocks";
      FaceEngine_Destroy(engine);
      EXPECT_EQ(allocator.live(), 0);
      break;
    }
    EXPECT_EQ(status, FaceStatus_OutOfMemory) << "allocation " << failAt;
    EXPECT_EQ(engine, nullptr);
    EXPECT_EQ(allocator.live(), 0) << "allocation " << failAt;
  }
}

TEST(FaceEngineObject, BuiltInEngineStartsWithEveryFeatureOff) {
  EXPECT_EQ(FaceEngine_Create(nullptr), FaceStatus_BadArgument);
  FaceEngine *engine = nullptr;
  ASSERT_EQ(FaceEngine_Create(&engine), FaceStatus_Ok);
  EXPECT_EQ(engine->ownsAllocator, 1);
  EXPECT_EQ(engine->library->config.enabledFeatures, 0u);
  EXPECT_EQ(engine->library->config.options, 3u);
  EXPECT_EQ(engine->library->skinTexture, 15);
  EXPECT_EQ(engine->operations->importFaces, &FaceEngine_ImportFaces);
  // Detection angles: -179..180.
  EXPECT_EQ(FaceEngine_SetDetectionAngle(engine, 180), FaceStatus_Ok);
  // The range leaves out -180, which is the same direction as 180, so a direction has one value
  // only.
  EXPECT_EQ(FaceEngine_SetDetectionAngle(engine, -180), FaceStatus_BadArgument);
  EXPECT_EQ(FaceEngine_SetDetectionAngle(engine, 181), FaceStatus_BadArgument);
  // The two refused angles have not replaced the accepted one.
  EXPECT_EQ(engine->detectionAngle, 180);
  FaceEngine_Destroy(engine);
  // Destroying null has to be harmless.
  FaceEngine_Destroy(nullptr);
}

TEST(FaceEngineObject, ArgumentChecksOfTheWholeImageOperations) {
  FaceEngine *engine = nullptr;
  ASSERT_EQ(FaceEngine_Create(&engine), FaceStatus_Ok);
  TestPicture picture(64, 64);
  FaceBeautyConfig config{};
  EXPECT_EQ(FaceEngine_Beautify(engine, &picture.image, nullptr, 0, &config), FaceStatus_Ok)
      << "nothing requested, nothing to report";
  // One more than the hundred faces a list may hold.
  VTL_FACE many[101];
  EXPECT_EQ(FaceEngine_Beautify(engine, &picture.image, many, 101, &config), FaceStatus_BadArgument);
  const std::int32_t parameters[2] = {1, 2};
  EXPECT_EQ(FaceEngine_RetouchSkinWholeImage(engine, &picture.image, many, 0, parameters),
            FaceStatus_BadArgument)
      << "the pass needs a face";
  // NothingFound rather than BadArgument shows that 64 pixels pass the size check; the width of 63
  // below does not.
  EXPECT_EQ(FaceEngine_ApplyColourEffect(engine, &picture.image, 1), FaceStatus_NothingFound);
  TestPicture narrow(63, 64);
  EXPECT_EQ(FaceEngine_ApplyColourEffect(engine, &narrow.image, 1), FaceStatus_BadArgument);
  FaceEngine_Destroy(engine);
}

TEST(BeautyResult, CodesByFeatureBit) {
  BeautyResult *result = Beauty_ResultCreate(FaceAllocator_Builtin());
  ASSERT_NE(result, nullptr);
  // A new result has code 96 for all 17 features, bits 0 to 16.
  EXPECT_EQ(Beauty_ResultFeaturesWithCode(result, 96), 0x1FFFFu);
  // A code's index is its bit number: codes[4] belongs to 0x10 and codes[5] to 0x20.
  result->codes[4] = 0;
  result->codes[5] = -3;
  EXPECT_EQ(Beauty_ResultGetFeatureCode(result, 0x10), 0);
  EXPECT_EQ(Beauty_ResultGetFeatureCode(result, 0x30), -3) << "the highest bit of the mask";
  // Bit 17 is one past the last feature.
  EXPECT_EQ(Beauty_ResultGetFeatureCode(result, 0x20000), FaceStatus_BadArgument);
  // The value -100 is not matched literally: it selects bit 5, whose code is -3, and leaves out
  // bit 4 with code 0 and the others with 96.
  EXPECT_EQ(Beauty_ResultFeaturesWithCode(result, -100), 0x20u);
  Beauty_ResultDestroy(result);
}

TEST(BeautyLibrary, QueryWithoutCacheFindsNothingApplicable) {
  FaceEngine *engine = nullptr;
  ASSERT_EQ(FaceEngine_Create(&engine), FaceStatus_Ok);
  // With every feature on and value preset to 77, a zero afterwards can only have been written by
  // the failed query.
  engine->library->config.enabledFeatures = 0x1FFFF;
  std::uint32_t value = 77;
  EXPECT_EQ(Beauty_QueryFaceValue(engine->library, 1, &value), FaceStatus_BadArgument);
  EXPECT_EQ(value, 0u) << "a failed lookup never hands out the enabled features";
  Beauty_ReleaseWorkState(engine->library);
  // The second release finds the work state already gone and must do no harm, nor may the
  // destruction that follows.
  Beauty_ReleaseWorkState(engine->library);
  FaceEngine_Destroy(engine);
}

} // namespace

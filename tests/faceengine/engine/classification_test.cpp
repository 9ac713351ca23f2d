#include <gtest/gtest.h>

#include <vector>

#include "faceengine/engine/facelists.h"
#include "tests/faceengine/engine/enginetestkit.h"

namespace {

// More faces than the classifier holds are classified in chunks of its capacity: every face, the
// last chunk's too, gets its class entry, and the call succeeds.
TEST(EngineClassification, MoreFacesThanTheClassifierHoldsAreClassifiedInChunks) {
  CountingAllocator allocator;
  FaceEngine *engine = nullptr;
  ASSERT_EQ(FaceEngine_CreateWithAllocator(allocator.get(), &engine), FaceStatus_Ok);
  TestPicture picture(1280, 960);
  const int count = FaceEngineMaxFaces + 3;
  std::vector<VTL_FACE> faces;
  for (int i = 0; i < count; ++i) {
    const std::int32_t x = 60 + (i % 11) * 110, y = 60 + (i / 11) * 90;
    faces.push_back(faceWithEyes(i + 1, {x, y}, {x + 40, y}));
    ASSERT_TRUE(FaceEngine_AllocateBlocks(allocator.get(), faces.back()));
    faces.back().landmarkCount = 0;
    faces.back().landmarks[0] = {7, 7};
  }
  EXPECT_EQ(FaceEngine_ClassifyFaces(engine, &picture.image, faces.data(), count), FaceStatus_Ok);
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(faces[i].landmarks[0].x, 0) << "face " << i;
    const std::int32_t category = faces[i].landmarks[0].y;
    EXPECT_TRUE(category == 0 || category == 1 || category == 2 || category == 4) << "face " << i;
  }
  for (VTL_FACE &face : faces)
    FaceEngine_FreeBlocks(allocator.get(), face);
  FaceEngine_Destroy(engine);
  EXPECT_EQ(allocator.live(), 0);
}

} // namespace

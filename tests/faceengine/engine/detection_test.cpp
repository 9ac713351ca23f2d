#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "faceengine/engine/beautyconfig.h"
#include "faceengine/engine/beautylibrary.h"
#include "faceengine/engine/facelists.h"
#include "faceengine/engine/recommendationtables.h"
#include "faceengine/landmarks/landmarklocator.h"
#include "tests/faceengine/engine/enginetestkit.h"

namespace {

class EngineImageTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(FaceEngine_CreateWithAllocator(m_allocator.get(), &m_engine), FaceStatus_Ok);
  }
  void TearDown() override {
    FaceEngine_ReleaseFaces(m_engine, m_list, m_count);
    FaceEngine_Destroy(m_engine);
    EXPECT_EQ(m_allocator.live(), 0);
  }

  CountingAllocator m_allocator;
  FaceEngine *m_engine = nullptr;
  VTL_FACE *m_list = nullptr;
  std::int32_t m_count = 0;
};

TEST_F(EngineImageTest, AFaceFreePictureFindsNoFaceAndLeavesTheOutputs) {
  TestPicture flat(200, 150, 90);
  VTL_FACE *faces = reinterpret_cast<VTL_FACE *>(0x10);
  std::int32_t count = 3;
  EXPECT_EQ(FaceEngine_DetectFaces(m_engine, &flat.image, &faces, &count), FaceStatus_NoFace);
  EXPECT_EQ(faces, reinterpret_cast<VTL_FACE *>(0x10));
  EXPECT_EQ(count, 3);
  TestPicture narrow(63, 200);
  EXPECT_EQ(FaceEngine_DetectFaces(m_engine, &narrow.image, &faces, &count), FaceStatus_BadArgument);
  TestPicture smallest(64, 64);
  EXPECT_NE(FaceEngine_DetectFaces(m_engine, &smallest.image, &faces, &count), FaceStatus_BadArgument);
}

FaceEngineStatus createNoLocator(FaceAllocator *, const LandmarkLocatorParams *, LandmarkLocator **) {
  return FaceStatus_Unsupported;
}
const LandmarkLocatorModule kNoLocatorModule = {nullptr, nullptr, &createNoLocator};

TEST_F(EngineImageTest, WithoutTheLandmarkLocatorTheAnalysisIsUnsupportedAndLeavesNoBlocks) {
  TestPicture picture(400, 300);
  VTL_FACE faces[2] = {faceWithEyes(0, {100, 100}, {150, 100}), faceWithEyes(0, {250, 120}, {250, 120})};
  ASSERT_EQ(FaceEngine_ImportFaces(m_engine, faces, 2, &m_list, &m_count), FaceStatus_Ok);
  LandmarkLocator_InstallModule(&kNoLocatorModule);
  EXPECT_EQ(FaceEngine_AnalyseFaces(m_engine, &picture.image, m_list, m_count), FaceStatus_Unsupported);
  LandmarkLocator_InstallModule(nullptr);
  for (int i = 0; i < m_count; ++i) {
    EXPECT_EQ(m_list[i].landmarks, nullptr);
    EXPECT_EQ(m_list[i].landmarkCount, 0);
  }
  EXPECT_NE(m_engine->usageBits & FaceEngineUsage_AnalyseFaces, 0u);
}

TEST_F(EngineImageTest, EveryFaceGetsRecommendationsEvenWhenOneCrossesThePhotoEdge) {
  const ClassifierUnavailable unclassified;
  TestPicture picture(400, 300);
  // The second face's box, made from its eyes, reaches past the right edge.
  VTL_FACE faces[2] = {faceWithEyes(0, {100, 100}, {150, 100}), faceWithEyes(0, {330, 120}, {390, 120})};
  ASSERT_EQ(FaceEngine_ImportFaces(m_engine, faces, 2, &m_list, &m_count), FaceStatus_Ok);
  ASSERT_GT(m_list[1].x + m_list[1].width, 400);
  FaceBeautyConfig configs[2];
  std::memset(configs, 0xEE, sizeof configs);
  ASSERT_EQ(GetRecommendedConfigurations(m_engine, &picture.image, m_list, m_count, configs), FaceStatus_Ok);
  for (const FaceBeautyConfig &c : configs) {
    // Class 0 on a library that has analysed nothing: the first column, unmasked.
    EXPECT_EQ(c.eyeEnhanceLevel, 100);
    EXPECT_EQ(c.eyeCirclesLevel, 120);
    EXPECT_EQ(c.blemishLevel, 96);
    EXPECT_EQ(c.smoothLevel, 56);
    EXPECT_EQ(c.toningType, 1);
    EXPECT_EQ(c.toningMode, 2);
    EXPECT_EQ(c.slimLevel, 0);
    EXPECT_EQ(c.toningColour[0], 254);
    EXPECT_EQ(c.lipstickColour[1], 107);
  }
  EXPECT_NE(m_list[0].landmarks, nullptr) << "an unanalysed face gets blocks with count 0";
  EXPECT_EQ(m_list[0].landmarkCount, 0);
}

TEST(RecommendationTables, EyeTablesAndForestKeepTheirPromises) {
  EXPECT_EQ(Beauty_EyeTable1[512] / 2, 50);
  EXPECT_EQ(Beauty_EyeTable2[512] / 2, 75);
  for (int j = 0; j < 140; ++j)
    ASSERT_EQ(Beauty_EyeTable1[j], 0) << j;
  for (int j = 0; j <= 1024; ++j) {
    ASSERT_EQ(Beauty_EyeTable1[j] == 100, j >= 501 && j <= 534) << j;
    ASSERT_EQ(Beauty_EyeTable2[j] == 150, j >= 499 && j <= 530) << j;
  }
  // The slimming threshold is out of the forest's reach, so slimming stays at 35 and 25.
  std::int64_t highest = 0;
  for (int t = 0; t < BeautyForestTrees; ++t) {
    std::int32_t best = 0;
    const std::int32_t size = Beauty_FaceShapeTreeStarts[t + 1] - Beauty_FaceShapeTreeStarts[t];
    EXPECT_GE(size, 261);
    EXPECT_LE(size, 287);
    for (int i = Beauty_FaceShapeTreeStarts[t]; i < Beauty_FaceShapeTreeStarts[t + 1]; ++i)
      best = std::max(best, Beauty_FaceShapeForest[i].value);
    highest += best;
  }
  EXPECT_LE(highest, BeautyForestSlimmingVote);
}

} // namespace

namespace {

// A landmark locator that answers each face as the test says: its code and whether it gives points.
struct ScriptedLocator {
  LandmarkLocator base;
  std::int32_t faces = 0;
  std::int32_t points[2 * 250] = {};
};

const FaceEngineStatus kScript[3] = {101, -102, 0};
ScriptedLocator g_locator;

void destroyLocator(LandmarkLocator *) {}
FaceEngineStatus setFace(LandmarkLocator *locator, const LandmarkLocatorFace *) {
  reinterpret_cast<ScriptedLocator *>(locator)->faces += 1;
  return FaceStatus_Ok;
}
std::int32_t resultCount(LandmarkLocator *locator) {
  return reinterpret_cast<ScriptedLocator *>(locator)->faces;
}
FaceEngineStatus detect(LandmarkLocator *, const BeautyImage *) {
  return FaceStatus_Ok;
}
FaceEngineStatus landmarks(LandmarkLocator *locator, std::int32_t index, const std::int32_t **points,
                           std::int32_t *count) {
  *points = reinterpret_cast<ScriptedLocator *>(locator)->points;
  *count = kScript[index] == -102 ? 0 : 250;
  return kScript[index];
}
const LandmarkLocatorOperations kLocatorOperations = {&destroyLocator, &setFace, &resultCount, nullptr,
                                                      nullptr,         &detect,  &landmarks, nullptr, nullptr, nullptr};
FaceEngineStatus createLocator(FaceAllocator *, const LandmarkLocatorParams *, LandmarkLocator **out) {
  g_locator.base.operations = &kLocatorOperations;
  g_locator.faces = 0;
  for (int i = 0; i < 250; ++i) {
    g_locator.points[2 * i] = 100 + i;
    g_locator.points[2 * i + 1] = 50;
  }
  *out = &g_locator.base;
  return FaceStatus_Ok;
}
const LandmarkLocatorModule kScriptedModule = {nullptr, nullptr, &createLocator};

// Lower-quality results are results, and a face without one loses only its own blocks.
TEST_F(EngineImageTest, AFaceWithoutLandmarksLeavesTheOthersTheirs) {
  LandmarkLocator_InstallModule(&kScriptedModule);
  TestPicture picture(640, 480);
  VTL_FACE faces[3] = {faceWithEyes(0, {100, 100}, {150, 100}), faceWithEyes(0, {300, 100}, {350, 100}),
                       faceWithEyes(0, {500, 100}, {550, 100})};
  ASSERT_EQ(FaceEngine_ImportFaces(m_engine, faces, 3, &m_list, &m_count), FaceStatus_Ok);
  // The classifier is not built in yet, so the analysis ends unsupported after the landmarks.
  EXPECT_EQ(FaceEngine_AnalyseFaces(m_engine, &picture.image, m_list, m_count), FaceStatus_Unsupported);
  LandmarkLocator_InstallModule(nullptr);
  ASSERT_NE(m_list[0].landmarks, nullptr);
  EXPECT_EQ(m_list[0].landmarkCount, 250);
  EXPECT_EQ(m_list[0].keyPoints[12].x, 112) << "the key points follow the located landmarks";
  EXPECT_EQ(m_list[1].landmarks, nullptr);
  EXPECT_EQ(m_list[1].keyPoints, nullptr);
  ASSERT_NE(m_list[2].landmarks, nullptr);
  EXPECT_EQ(m_list[2].landmarks[3].x, 103);
}

} // namespace

namespace {

// A face of the given class on a picture whose face skin is flat or rough.
FaceBeautyConfig recommendFor(FaceEngine *engine, std::int32_t cls, bool rough, VTL_FACE **list,
                              std::int32_t *count) {
  // The class stays the one given.
  const ClassifierUnavailable unclassified;
  TestPicture picture(400, 300);
  if (rough) {
    for (std::uint32_t y = 0; y < 300; ++y)
      for (std::uint32_t x = 0; x < 400; ++x)
        picture.pixels[y * 400 + x] = ((x + y) & 1) != 0 ? 113 : 143;
  }
  VTL_FACE face = faceWithEyes(0, {150, 100}, {200, 100});
  EXPECT_EQ(FaceEngine_ImportFaces(engine, &face, 1, list, count), FaceStatus_Ok);
  EXPECT_TRUE(FaceEngine_AllocateBlocks(engine->allocator, (*list)[0]));
  (*list)[0].landmarks[0] = {0, cls};
  FaceBeautyConfig config{};
  EXPECT_EQ(GetRecommendedConfigurations(engine, &picture.image, *list, *count, &config), FaceStatus_Ok);
  return config;
}

TEST_F(EngineImageTest, TheClassAndTheSkinTextureChooseTheLevels) {
  struct Case {
    std::int32_t cls;
    bool rough;
    std::int32_t smooth, smoothType, blemish, toning, slim, eyeEnhance, teeth;
  };
  for (const Case &c : {Case{2, false, 50, 3, 190, 36, 25, 100, 0},
                        Case{2, true, 150, 3, 190, 36, 25, 100, 0}, Case{1, false, 25, 1, 96, 36, 35, 150, 0},
                        Case{4, true, 75, 1, 96, 0, 0, 100, 50}, Case{0, true, 56, 1, 96, 0, 0, 100, 0}}) {
    const FaceBeautyConfig config = recommendFor(m_engine, c.cls, c.rough, &m_list, &m_count);
    EXPECT_EQ(config.smoothLevel, c.smooth) << "class " << c.cls << " rough " << c.rough;
    EXPECT_EQ(config.smoothType, c.smoothType) << "class " << c.cls;
    EXPECT_EQ(config.blemishLevel, c.blemish) << "class " << c.cls;
    EXPECT_EQ(config.toningLevel, c.toning) << "class " << c.cls;
    EXPECT_EQ(config.slimLevel, c.slim) << "class " << c.cls;
    EXPECT_EQ(config.eyeEnhanceLevel, c.eyeEnhance) << "class " << c.cls;
    EXPECT_EQ(config.teethLevel, c.teeth) << "class " << c.cls;
    EXPECT_EQ(config.eyeCirclesLevel, 120);
    FaceEngine_ReleaseFaces(m_engine, m_list, m_count);
    m_list = nullptr;
    m_count = 0;
  }
}

} // namespace

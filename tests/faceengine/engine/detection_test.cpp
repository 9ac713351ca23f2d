#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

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

TEST_F(EngineImageTest, WithoutTheLandmarkLocatorNoFaceKeepsBlocks) {
  TestPicture picture(400, 300);
  VTL_FACE faces[2] = {faceWithEyes(0, {100, 100}, {150, 100}), faceWithEyes(0, {250, 120}, {250, 120})};
  ASSERT_EQ(FaceEngine_ImportFaces(m_engine, faces, 2, &m_list, &m_count), FaceStatus_Ok);
  LandmarkLocator_InstallModule(&kNoLocatorModule);
  // The faces are classified without landmarks; the library then refuses the face placed with both
  // eyes at one point, whose box has no size.
  EXPECT_EQ(FaceEngine_AnalyseFaces(m_engine, &picture.image, m_list, m_count), FaceStatus_BadArgument);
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

// A landmark locator that answers each face as the test says. Faces are scripted by id: whether the
// locator takes the face, the code of its result and what points the result has. Result r's placed
// point k is (100 r + k, 200 + r), so a face's points tell which result it was given.
// NearEyes places the eye contours a few pixels from the eyes the face was handed over with.
enum class Points { None, Placed, NeverPlaced, NearEyes };

struct FaceScript {
  std::int32_t id;
  FaceEngineStatus setCode;
  FaceEngineStatus resultCode;
  Points points;
};

struct ScriptedLocator {
  LandmarkLocator base;
  const FaceScript *script = nullptr;
  int scriptCount = 0;
  std::vector<LandmarkLocatorFace> offered;
  std::vector<FaceScript> taken;
  std::vector<std::int32_t> points;
  bool detected = false;
};

ScriptedLocator g_locator;

const FaceScript *scriptOf(std::int32_t id) {
  for (int i = 0; i < g_locator.scriptCount; ++i)
    if (g_locator.script[i].id == id)
      return &g_locator.script[i];
  return nullptr;
}

void destroyLocator(LandmarkLocator *) {}
FaceEngineStatus setFace(LandmarkLocator *, const LandmarkLocatorFace *face) {
  g_locator.offered.push_back(*face);
  const FaceScript *script = scriptOf(face->faceId);
  const FaceScript answer =
      script ? *script : FaceScript{face->faceId, FaceStatus_Ok, FaceStatus_Ok, Points::Placed};
  if (answer.setCode == FaceStatus_Ok)
    g_locator.taken.push_back(answer);
  return answer.setCode;
}
std::int32_t resultCount(LandmarkLocator *) {
  return static_cast<std::int32_t>(g_locator.taken.size());
}
FaceEngineStatus detect(LandmarkLocator *, const BeautyImage *) {
  g_locator.detected = true;
  return FaceStatus_Ok;
}
FaceEngineStatus landmarks(LandmarkLocator *, std::int32_t index, const std::int32_t **points,
                           std::int32_t *count) {
  *points = nullptr;
  *count = 0;
  if (index < 0 || index >= resultCount(nullptr))
    return -102;
  const FaceScript &face = g_locator.taken[static_cast<std::size_t>(index)];
  g_locator.points.assign(2 * 62, 0);
  for (int k = 0; face.points == Points::Placed && k < 62; ++k) {
    g_locator.points[static_cast<std::size_t>(2 * k)] = 100 * index + k;
    g_locator.points[static_cast<std::size_t>(2 * k + 1)] = 200 + index;
  }
  if (face.points == Points::NearEyes) {
    const LandmarkLocatorFace &given = g_locator.offered[static_cast<std::size_t>(index)];
    for (int k = 0; k < 62; ++k) {
      const bool first = k >= 12 && k < 18, second = k >= 18 && k < 24;
      g_locator.points[static_cast<std::size_t>(2 * k)] =
          first ? given.eye1X + 3 : second ? given.eye2X - 2 : given.x + given.width / 2;
      g_locator.points[static_cast<std::size_t>(2 * k + 1)] =
          first ? given.eye1Y + 2 : second ? given.eye2Y + 1 : given.y + given.height / 2;
    }
  }
  if (face.points != Points::None) {
    *points = g_locator.points.data();
    *count = 62;
  }
  return face.resultCode;
}
LandmarkLocatorOperations scriptedOperations() {
  LandmarkLocatorOperations operations{};
  operations.destroy = &destroyLocator;
  operations.setFace = &setFace;
  operations.getResultCount = &resultCount;
  operations.detect = &detect;
  operations.getLandmarks = &landmarks;
  return operations;
}
const LandmarkLocatorOperations kLocatorOperations = scriptedOperations();
FaceEngineStatus createLocator(FaceAllocator *, const LandmarkLocatorParams *, LandmarkLocator **out) {
  g_locator.base.operations = &kLocatorOperations;
  *out = &g_locator.base;
  return FaceStatus_Ok;
}
LandmarkLocatorModule scriptedModule() {
  LandmarkLocatorModule module{};
  module.create = &createLocator;
  return module;
}
const LandmarkLocatorModule kScriptedModule = scriptedModule();

class ScriptedLocatorTest : public EngineImageTest {
protected:
  void SetUp() override {
    EngineImageTest::SetUp();
    g_locator = ScriptedLocator{};
    LandmarkLocator_InstallModule(&kScriptedModule);
  }
  void TearDown() override {
    LandmarkLocator_InstallModule(nullptr);
    EngineImageTest::TearDown();
  }
  void script(const FaceScript *faces, int count) {
    g_locator.script = faces;
    g_locator.scriptCount = count;
  }
};

// Each face's result is its own: a face the locator refuses, does not fit or gives no points for keeps
// its box and eyes without blocks, and every other face keeps the landmarks of its own result, also
// after a refused face has shifted the locator's numbering.
TEST_F(ScriptedLocatorTest, AFaceWithoutLandmarksLeavesTheOthersTheirs) {
  const FaceScript faces[] = {
      {1, FaceStatus_Ok, 101, Points::Placed},                // lower quality: still landmarks (result 0)
      {2, FaceStatus_Ok, -102, Points::None},                 // unfitted after the locator ran out of memory
      {3, -103, FaceStatus_Ok, Points::Placed},               // refused: no result at all
      {4, FaceStatus_Ok, FaceStatus_Ok, Points::None},        // fitted without points
      {5, FaceStatus_Ok, 102, Points::Placed},                // lost but with points (result 3)
      {6, FaceStatus_Ok, FaceStatus_Ok, Points::NeverPlaced}, // not fitted: its points are all zero
  };
  script(faces, 6);
  TestPicture picture(760, 480);
  VTL_FACE given[6];
  for (int i = 0; i < 6; ++i)
    given[i] = faceWithEyes(i + 1, {40 + 120 * i, 100}, {80 + 120 * i, 100});
  ASSERT_EQ(FaceEngine_ImportFaces(m_engine, given, 6, &m_list, &m_count), FaceStatus_Ok);
  FaceEngine_AnalyseFaces(m_engine, &picture.image, m_list, m_count);
  EXPECT_EQ(g_locator.offered.size(), 6u) << "every face reaches the locator";
  EXPECT_TRUE(g_locator.detected);
  struct Expected {
    bool landmarks;
    std::int32_t firstX;
  };
  const Expected expected[] = {{true, 0}, {false, 0}, {false, 0}, {false, 0}, {true, 300}, {false, 0}};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i + 1);
    const VTL_FACE &face = m_list[i];
    EXPECT_EQ(face.id, given[i].id);
    EXPECT_EQ(face.x, given[i].x) << "the box stays";
    EXPECT_EQ(face.width, given[i].width);
    EXPECT_EQ(face.eye1.x, given[i].eye1.x) << "the eyes stay";
    EXPECT_EQ(face.eye2.y, given[i].eye2.y);
    ASSERT_EQ(face.landmarks != nullptr, expected[i].landmarks);
    EXPECT_EQ(face.keyPoints != nullptr, expected[i].landmarks);
    EXPECT_EQ(face.landmarkCount, expected[i].landmarks ? 250 : 0);
    if (expected[i].landmarks) {
      EXPECT_EQ(face.landmarks[0].x, expected[i].firstX);
      EXPECT_EQ(face.landmarks[61].x, expected[i].firstX + 61);
      EXPECT_EQ(face.keyPoints[12].x, expected[i].firstX + 12) << "the key points follow the landmarks";
    }
  }
}

// A face whose eyes the detector did not find still reaches the locator, from its box alone, and takes
// its eyes from the eye contours of its landmarks; a face the user placed by its eyes is handed over
// with them.
TEST_F(ScriptedLocatorTest, EyesTheDetectorMissedComeFromTheLandmarks) {
  TestPicture picture(640, 480);
  VTL_FACE faces[2] = {faceWithEyes(1, {100, 100}, {150, 100}), VTL_FACE{}};
  faces[1].id = 2;
  faces[1].x = 300;
  faces[1].y = 150;
  faces[1].width = faces[1].height = 120;
  ASSERT_EQ(FaceEngine_ImportFaces(m_engine, faces, 2, &m_list, &m_count), FaceStatus_Ok);
  FaceEngine_AnalyseFaces(m_engine, &picture.image, m_list, m_count);
  ASSERT_EQ(g_locator.offered.size(), 2u);
  const LandmarkLocatorFace &placed = g_locator.offered[0];
  EXPECT_EQ(placed.eye1X, 100);
  EXPECT_EQ(placed.eye2X, 150);
  EXPECT_EQ(placed.eye1Y, 100);
  const LandmarkLocatorFace &boxOnly = g_locator.offered[1];
  EXPECT_EQ(boxOnly.x, 300);
  EXPECT_EQ(boxOnly.width, 120);
  EXPECT_EQ(boxOnly.eye1X, 0);
  EXPECT_EQ(boxOnly.eye2Y, 0);
  // The placed face keeps the user's eyes; the other's are the means of points 12..17 and 18..23.
  EXPECT_EQ(m_list[0].eye1.x, 100);
  EXPECT_EQ(m_list[0].eye2.x, 150);
  ASSERT_NE(m_list[1].landmarks, nullptr);
  EXPECT_EQ(m_list[1].eye1.x, 114);
  EXPECT_EQ(m_list[1].eye1.y, 201);
  EXPECT_EQ(m_list[1].eye2.x, 120);
  EXPECT_EQ(m_list[1].eye2.y, 201);
}

// Eyes handed over move to the centres of the eye contours the locator places within a quarter of the eye
// distance of them, so that the analysis' eye boxes sit on the eyes; contours farther away leave them.
TEST_F(ScriptedLocatorTest, EyesMoveToTheirEyeContoursCentresNearby) {
  const FaceScript faces[] = {{1, FaceStatus_Ok, FaceStatus_Ok, Points::NearEyes},
                              {2, FaceStatus_Ok, FaceStatus_Ok, Points::Placed}};
  script(faces, 2);
  TestPicture picture(640, 480);
  VTL_FACE given[2] = {faceWithEyes(1, {100, 100}, {150, 100}), faceWithEyes(2, {400, 200}, {460, 200})};
  ASSERT_EQ(FaceEngine_ImportFaces(m_engine, given, 2, &m_list, &m_count), FaceStatus_Ok);
  FaceEngine_AnalyseFaces(m_engine, &picture.image, m_list, m_count);
  ASSERT_NE(m_list[0].landmarks, nullptr);
  EXPECT_EQ(m_list[0].eye1.x, 103);
  EXPECT_EQ(m_list[0].eye1.y, 102);
  EXPECT_EQ(m_list[0].eye2.x, 148);
  EXPECT_EQ(m_list[0].eye2.y, 101);
  ASSERT_NE(m_list[1].landmarks, nullptr);
  EXPECT_EQ(m_list[1].eye1.x, 400) << "contours far from the eyes leave them";
  EXPECT_EQ(m_list[1].eye2.y, 200);
}

// A list longer than the classifier's capacity is analysed whole: every face reaches the locator, keeps
// its landmarks and is analysed by the library.
TEST_F(ScriptedLocatorTest, MoreFacesThanTheClassifierHoldsAreAnalysed) {
  TestPicture picture(1280, 960);
  const int count = FaceEngineMaxFaces + 3;
  std::vector<VTL_FACE> faces;
  for (int i = 0; i < count; ++i) {
    const std::int32_t x = 60 + (i % 11) * 110, y = 60 + (i / 11) * 90;
    faces.push_back(faceWithEyes(i + 1, {x, y}, {x + 40, y}));
  }
  EXPECT_EQ(FaceEngine_AnalyseFaces(m_engine, &picture.image, faces.data(), count), FaceStatus_Ok);
  EXPECT_EQ(g_locator.offered.size(), std::size_t(count));
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_NE(faces[i].landmarks, nullptr);
    EXPECT_EQ(faces[i].applicableFeatures, faces[0].applicableFeatures) << "analysed like the first";
  }
  EXPECT_NE(faces[count - 1].applicableFeatures, 0u);
  for (VTL_FACE &face : faces)
    FaceEngine_FreeBlocks(m_engine->allocator, face);
}

// Without any face the locator can take, nothing is located, no face keeps blocks and the analysis
// goes on with the classification.
TEST_F(ScriptedLocatorTest, ALocatorThatTakesNoFaceLeavesEveryFaceWithoutBlocks) {
  const FaceScript faces[] = {{1, -103, FaceStatus_Ok, Points::Placed}};
  script(faces, 1);
  TestPicture picture(640, 480);
  VTL_FACE face = faceWithEyes(1, {100, 100}, {150, 100});
  ASSERT_EQ(FaceEngine_ImportFaces(m_engine, &face, 1, &m_list, &m_count), FaceStatus_Ok);
  EXPECT_EQ(FaceEngine_AnalyseFaces(m_engine, &picture.image, m_list, m_count), FaceStatus_Ok);
  EXPECT_FALSE(g_locator.detected) << "no detection without a face";
  EXPECT_EQ(m_list[0].landmarks, nullptr);
  EXPECT_EQ(m_list[0].eye1.x, 100);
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

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "faceengine/kit/faceallocator.h"
#include "faceengine/kit/facestatus.h"
#include "tests/faceengine/detector/detectortestkit.h"

namespace {

// What the stand-in face model answers: boxes of six values, or a code.
std::vector<std::int32_t> g_boxes;
std::int32_t g_code = 0;
std::int32_t g_calls = 0;

std::int32_t standInSearch(FaceAllocator *, const std::uint8_t *working, std::int32_t width,
                           std::int32_t height, std::int32_t *boxes, std::int32_t capacity) {
  ++g_calls;
  EXPECT_NE(working, nullptr);
  EXPECT_EQ(width, 320);
  EXPECT_EQ(height, 240);
  if (g_code < 0)
    return g_code;
  const std::int32_t n =
      std::min<std::int32_t>(std::int32_t(g_boxes.size() / FaceDetectorSearchBoxValues), capacity);
  std::copy(g_boxes.begin(), g_boxes.begin() + FaceDetectorSearchBoxValues * n, boxes);
  return n;
}

// 320 x 240 grey 130 with the planted cascade's dark square, its face about (100, 80, 44, 44).
struct SearchRun {
  PlantedCascade planted;
  TestModels models;
  FaceDetector *d = nullptr;
  std::int32_t result = 0;
  std::vector<DetectorRegion> faces;
  // The roll of each face, in the order of faces.
  std::vector<std::int32_t> rolls;

  // lying: the cascade and the scan's only angle at a roll of 90 degrees instead of 0.
  explicit SearchRun(bool installed, bool lying = false) {
    static const std::int16_t upright[] = {0, 8191};
    static const std::int16_t turned[] = {90, 8191};
    const std::int16_t *angles = lying ? turned : upright;
    FaceDetectorParams p{};
    p.size = 80;
    p.options = 0x8000 | 0x20000;
    p.minFaceSize = 44;
    p.maxFaceSize = 44;
    p.angles = angles;
    models.put(CascadePoseFrontal, lying ? 6 : 0, 22, &planted.cascade.model);
    GreyPicture picture(320, 240, 130);
    for (int y = 96; y < 108; ++y)
      for (int x = 116; x < 128; ++x)
        picture.at(x, y) = 60;
    EXPECT_EQ(FaceDetector_Create(FaceAllocator_Builtin(), &p, &d, nullptr), 0);
    FaceDetector_SetModels(d, &models.tables);
    if (installed)
      FaceDetector_SetFaceSearch(d, standInSearch);
    const FaceDetectorImage in = picture.input();
    result = FaceDetector_Detect(d, &in, nullptr, nullptr);
    std::vector<std::pair<DetectorRegion, std::int32_t>> found;
    for (FaceNode *f = FaceDetector_NextFace(d, nullptr); f; f = FaceDetector_NextFace(d, f))
      found.emplace_back(f->rect, f->faceAngle);
    std::sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first.x < b.first.x; });
    for (const auto &[rect, roll] : found) {
      faces.push_back(rect);
      rolls.push_back(roll);
    }
  }
  ~SearchRun() { FaceDetector_Destroy(d); }
};

TEST(FaceSearch, BoxesNoCascadeFaceHoldsBecomeSquareFaces) {
  g_code = 0;
  g_boxes = {
      110, 85,  30, 40, 900, 0,  // on the planted face: the cascade's face stays
      200, 100, 60, 80, 800, 0,  // a square of the mean side around the box's centre
      20,  180, 10, 12, 990, 0,  // smaller than the smallest face
      300, 10,  60, 60, 700, 90, // over the right edge: moved inside, lying on its side
  };
  g_calls = 0;
  SearchRun run(true);
  EXPECT_EQ(g_calls, 1);
  ASSERT_EQ(run.result, 0);
  ASSERT_EQ(run.faces.size(), 3u);
  EXPECT_NEAR(run.faces[0].x + run.faces[0].width / 2, 122, 6);
  EXPECT_LE(run.faces[0].width, 44);
  EXPECT_EQ(run.faces[1].x, 195);
  EXPECT_EQ(run.faces[1].y, 105);
  EXPECT_EQ(run.faces[1].width, 70);
  EXPECT_EQ(run.faces[1].height, 70);
  EXPECT_EQ(run.faces[2].x, 260);
  EXPECT_EQ(run.faces[2].y, 10);
  EXPECT_EQ(run.faces[2].width, 60);
  // Each face keeps the roll its box was found at, for the eye search and the landmarks.
  EXPECT_EQ(run.rolls[1], 0);
  EXPECT_EQ(run.rolls[2], 90);
}

// A face the model is sure stands upright tells that the photo is held upright: the cascades leave out
// the rolls beyond 60 degrees. A doubtful upright box, or one at a quarter turn, does not.
TEST(FaceSearch, ASureUprightFaceLeavesOutTheCascadesOnTheirSide) {
  g_code = 0;
  struct Case {
    const char *name;
    std::int32_t score, roll;
    bool lyingFaceFound;
  };
  for (const Case &c : {Case{"sure upright", 900, 0, false}, Case{"doubtful upright", 550, 0, true},
                        Case{"sure on its side", 900, 90, true}}) {
    g_boxes = {220, 120, 60, 60, c.score, c.roll};
    SearchRun run(true, true);
    ASSERT_EQ(run.result, 0) << c.name;
    const bool lyingFound = std::any_of(run.faces.begin(), run.faces.end(), [](const DetectorRegion &r) {
      return r.x < 150 && r.x + r.width > 122;
    });
    EXPECT_EQ(lyingFound, c.lyingFaceFound) << c.name;
    // The model's own face stands in every case.
    EXPECT_TRUE(std::any_of(run.faces.begin(), run.faces.end(), [](const DetectorRegion &r) {
      return r.x >= 200;
    })) << c.name;
  }
  // Without the model the scan's face at 90 degrees is found as before.
  SearchRun none(false, true);
  EXPECT_EQ(none.faces.size(), 1u);
}

TEST(FaceSearch, WithoutTheModelOrWhenItFailsTheCascadeFacesStand) {
  g_boxes = {200, 100, 60, 80, 800, 0};
  g_code = 0;
  SearchRun none(false);
  EXPECT_EQ(none.result, 0);
  EXPECT_EQ(none.faces.size(), 1u);
  g_code = FaceStatus_Failed;
  SearchRun failed(true);
  EXPECT_EQ(failed.result, 0);
  EXPECT_EQ(failed.faces.size(), 1u);
  // Short of memory the pass fails as the scan would.
  g_code = FaceStatus_OutOfMemory;
  SearchRun starved(true);
  EXPECT_EQ(starved.result, FaceStatus_OutOfMemory);
}

} // namespace

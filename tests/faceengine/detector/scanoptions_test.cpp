/*
 * Runs the face detector on synthetic pictures and checks how its options steer the scan. Three
 * tests draw dark squares with plant(), take parameters from block() and let detect() install
 * models, run and gather the faces. The last test scans flat grey pictures and reads the state
 * left in the detector. Faces are read before FaceDetector_Destroy, since the vectors hold node
 * pointers, not copies.
 */
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "faceengine/kit/faceallocator.h"
#include "tests/faceengine/detector/detectortestkit.h"

namespace {

// The parameters refer to this array, so it has to outlive them; a local inside block() would
// dangle.
constexpr std::int16_t kUpright[] = {0, 8191};

// Equal size limits ask for one face size, by default the window plant() centres its square in: 16
// + 12 + 16 = 44.
FaceDetectorParams block(std::uint32_t options, std::int32_t size = 44) {
  FaceDetectorParams p{};
  p.size = 80;
  p.options = options | 0x8000 | 0x20000;
  p.minFaceSize = size;
  p.maxFaceSize = size;
  p.angles = kUpright;
  return p;
}

// A dark 12 x 12 square in the middle of the 44-pixel window at (x, y).
template <typename Picture> void plant(Picture &picture, int x, int y) {
  for (int py = y + 16; py < y + 28; ++py)
    for (int px = x + 16; px < x + 28; ++px)
      picture.set(px, py, 60, 60, 60);
}

// Gives a grey picture the three-channel set() that plant() calls; only the first value is kept.
struct GreyCanvas : GreyPicture {
  GreyCanvas(int w, int h) : GreyPicture(w, h, 130) {}
  void set(int x, int y, std::uint8_t v, std::uint8_t, std::uint8_t) { at(x, y) = v; }
};

std::vector<FaceNode *> detect(FaceDetector *d, const FaceDetectorImage &in, const TestModels &models,
                               std::int32_t *result) {
  FaceDetector_SetModels(d, &models.tables);
  *result = FaceDetector_Detect(d, &in, nullptr, nullptr);
  std::vector<FaceNode *> faces;
  // Null starts the walk and null ends it. The list is walked whatever the result, so a run
  // returning -5 can be checked for leftover faces.
  for (FaceNode *f = FaceDetector_NextFace(d, nullptr); f; f = FaceDetector_NextFace(d, f))
    faces.push_back(f);
  return faces;
}

struct Planted : ::testing::Test {
  // Declared before models, which is given an address inside it, so that it is destroyed after
  // them.
  PlantedCascade planted;
  TestModels models;
  void SetUp() override { models.put(CascadePoseFrontal, 0, 22, &planted.cascade.model); }
};

TEST_F(Planted, SkinGuidedScanFindsTheSkinColouredFace) {
  // Two skin tones, so that the face's luma bounds enclose some of its samples.
  RgbPicture picture(320, 240, 130, 130, 130);
  // Columns 100 and 101 get the first tone, 102 and 103 the second. Each channel differs by 8,
  // which shifts luma and leaves chroma alone.
  for (int y = 80; y < 124; ++y)
    for (int x = 100; x < 144; ++x)
      picture.set(x, y, x % 4 < 2 ? 224 : 232, x % 4 < 2 ? 172 : 180, x % 4 < 2 ? 140 : 148);
  // Drawn after the patch, which would otherwise paint over it.
  plant(picture, 100, 80);
  FaceDetectorParams p = block(0x2);
  FaceDetector *d = nullptr;
  ASSERT_EQ(FaceDetector_Create(FaceAllocator_Builtin(), &p, &d, nullptr), 0);
  std::int32_t result = 0;
  const FaceDetectorImage in = picture.input();
  const auto faces = detect(d, in, models, &result);
  EXPECT_EQ(d->imageStats.skinEnabled, 1);
  EXPECT_EQ(d->imageStats.skinMode, 1);
  ASSERT_EQ(result, 0);
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_NEAR(faces[0]->rect.x + faces[0]->rect.width / 2, 122, 6);
  EXPECT_NEAR(faces[0]->rect.y + faces[0]->rect.height / 2, 102, 6);
  EXPECT_EQ(faces[0]->colourCheck, 1);
  EXPECT_LE(faces[0]->cbLow, faces[0]->cbHigh);
  EXPECT_GT(faces[0]->skinLevelCounts[1] + faces[0]->skinLevelCounts[2], 0);
  // The same picture without its skin patch gives the scan nothing to look at.
  RgbPicture bare(320, 240, 130, 130, 130);
  // This skin strip ends at column 39, while the square starts at 116, so the square has no skin
  // around it.
  for (int y = 80; y < 124; ++y)
    for (int x = 0; x < 40; ++x)
      bare.set(x, y, 224, 172, 140);
  plant(bare, 100, 80);
  const FaceDetectorImage bareInput = bare.input();
  EXPECT_EQ(detect(d, bareInput, models, &result).size(), 0u);
  EXPECT_EQ(result, -5);
  FaceDetector_Destroy(d);
}

TEST_F(Planted, FaceLimitEndsTheScanAtTheFirstFace) {
  GreyCanvas picture(320, 240);
  plant(picture, 40, 40);
  plant(picture, 200, 150);
  const FaceDetectorImage in = picture.input();
  // A limit of 0 must yield both faces, so it does not mean an empty list.
  for (std::int32_t limit : {0, 1}) {
    FaceDetectorParams p = block(0);
    p.faceListLimit = limit;
    FaceDetector *d = nullptr;
    ASSERT_EQ(FaceDetector_Create(FaceAllocator_Builtin(), &p, &d, nullptr), 0);
    std::int32_t result = 0;
    const auto faces = detect(d, in, models, &result);
    EXPECT_EQ(result, 0);
    ASSERT_EQ(faces.size(), limit == 1 ? 1u : 2u);
    EXPECT_NEAR(faces[0]->rect.x + 22, 62, 6);
    FaceDetector_Destroy(d);
  }
}

TEST_F(Planted, WeakWindowsAreRefinedOnAFinerGrid) {
  // Each window scores 40, so a position needs nine of its ten windows to reach 350.
  TestCascade weak;
  weak.addBox(planted.cascade.boxes[0], planted.cascade.tables[0]);
  TestModels weakModels;
  weakModels.put(CascadePoseFrontal, 0, 22, weak.finish(5243));
  GreyCanvas picture(320, 240);
  plant(picture, 101, 81);
  FaceDetectorParams p = block(0);
  FaceDetector *d = nullptr;
  ASSERT_EQ(FaceDetector_Create(FaceAllocator_Builtin(), &p, &d, nullptr), 0);
  std::int32_t result = 0;
  const FaceDetectorImage in = picture.input();
  const auto faces = detect(d, in, weakModels, &result);
  ASSERT_EQ(result, 0);
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_NEAR(faces[0]->rect.x + 22, 123, 6);
  // Nine windows give 360, eight only 320.
  EXPECT_GE(faces[0]->score, 350);
  FaceDetector_Destroy(d);
}

TEST(DetectionSetup, SearchRegionStepsAndSecondPass) {
  TestDetector det;
  FaceDetectorParams p{};
  p.size = 24;
  // Half of 320 x 240 is 160 x 120, centred at x = (320 - 160) / 2 = 80 and y = (240 - 120) / 2 =
  // 60.
  p.regionWidthPercent = 50;
  p.regionHeightPercent = 50;
  ASSERT_EQ(FaceDetector_SetParameters(det.d, &p), 0);
  GreyPicture picture(320, 240, 90);
  FaceDetectorImage in = picture.input();
  EXPECT_EQ(FaceDetector_Detect(det.d, &in, nullptr, nullptr), -5);
  EXPECT_EQ(det.d->scanRegion.x, 80);
  EXPECT_EQ(det.d->scanRegion.y, 60);
  EXPECT_EQ(det.d->scanRegion.width, 160);
  EXPECT_EQ(det.d->scanRegion.height, 120);
  struct Size {
    int w, h, coarse, fine;
  } sizes[] = {{119, 80, 5, 2}, {60, 60, 3, 2}, {320, 240, 5, 1}};
  // The 50 percent region still applies here. Each small picture dies with its iteration, so the
  // input is taken afresh before the next run.
  for (const Size &s : sizes) {
    GreyPicture small(s.w, s.h, 90);
    in = small.input();
    FaceDetector_Detect(det.d, &in, nullptr, nullptr);
    EXPECT_EQ(det.d->coarseStep, s.coarse) << s.w;
    EXPECT_EQ(det.d->fineStep, s.fine) << s.w;
  }
  // Sensitivity above 90 asks for a second, brightened pass when nothing was found.
  TestDetector eager(0x2);
  FaceDetectorParams sensitive{};
  sensitive.size = 60;
  sensitive.options = 0x2;
  sensitive.effort = 95;
  ASSERT_EQ(FaceDetector_SetParameters(eager.d, &sensitive), 0);
  in = picture.input();
  EXPECT_EQ(FaceDetector_Detect(eager.d, &in, nullptr, nullptr), -5);
  // The parameters asked only for 0x2, so the detector itself must have set this bit.
  EXPECT_NE(eager.d->options & 0x10000u, 0u);
  EXPECT_EQ(eager.d->imageStats.lightingMode, 4);
  EXPECT_EQ(eager.d->currentStep, 1);
}

} // namespace

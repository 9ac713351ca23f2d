/*
 * Runs a face detector end to end on synthetic grey pictures, with a hand-made cascade that
 * answers to one dark square. The search tests hand a parameter block, a set of model slots and a
 * picture to a DetectionRun, whose constructor creates the detector and makes one pass; they then
 * read its result code and face list. Other tests call the threshold helpers, the face insertion
 * and the rotated resampler directly, and the last repeats a pass with each allocation failing in
 * turn. Models are handed over by address, so they are declared ahead of the run that uses them.
 */
#include <algorithm>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "faceengine/detector/addface.h"
#include "faceengine/detector/windowscan.h"
#include "faceengine/kit/facetestallocator.h"
#include "tests/faceengine/detector/detectortestkit.h"

namespace {

// 320 x 240 grey 130 with a dark 12 x 12 square whose 44-pixel window starts at (100, 80).
GreyPicture plantedPicture() {
  GreyPicture picture(320, 240, 130);
  // The cascade's middle block covers units 8 to 13 of 22. In a 44-pixel window a unit is 2
  // pixels, so the block spans offsets 16 to 27: from x = 100 that is 116 to 127, and from y = 80
  // it is 96 to 107.
  for (int y = 96; y < 108; ++y)
    for (int x = 116; x < 128; ++x)
      picture.at(x, y) = 60;
  return picture;
}

FaceDetectorParams searchBlock(const std::int16_t *angles, std::uint32_t options) {
  FaceDetectorParams p{};
  p.size = 80;
  p.options = options;
  // Equal limits leave one window size to search, twice the 22-unit base of the models.
  p.minFaceSize = 44;
  p.maxFaceSize = 44;
  p.angles = angles;
  return p;
}

constexpr std::uint32_t kFrontalOnly = 0x8000 | 0x20000;

struct DetectionRun {
  FaceDetector *d = nullptr;
  std::int32_t created = 0;
  std::int32_t result = 0;
  // The whole pass runs during construction, so callers may give a temporary picture, which lives
  // until the constructor returns.
  DetectionRun(const FaceDetectorParams &p, const TestModels &models, const GreyPicture &picture,
               FaceAllocator *allocator = nullptr, FaceDetectorProgress progress = nullptr,
               void *data = nullptr) {
    created = FaceDetector_Create(allocator ? allocator : FaceAllocator_Builtin(), &p, &d, nullptr);
    // A failed creation leaves result at 0, the value of a successful pass, so tests of creation
    // have to look at created.
    if (created != 0)
      return;
    FaceDetector_SetModels(d, &models.tables);
    const FaceDetectorImage in = picture.input();
    result = FaceDetector_Detect(d, &in, progress, data);
  }
  ~DetectionRun() {
    if (d)
      FaceDetector_Destroy(d);
  }
  // The nodes belong to the detector, so the pointers are of use only while the run is alive.
  std::vector<FaceNode *> faces() const {
    std::vector<FaceNode *> out;
    for (FaceNode *f = FaceDetector_NextFace(d, nullptr); f; f = FaceDetector_NextFace(d, f))
      out.push_back(f);
    return out;
  }
};

// The planted window's centre is (100 + 22, 80 + 22) = (122, 102). The merged box may lie up to 6
// pixels off on each axis and be up to 4 pixels smaller than the window, but it must be square.
void expectAtPlantedBox(const FaceNode *face) {
  const int cx = face->rect.x + face->rect.width / 2, cy = face->rect.y + face->rect.height / 2;
  EXPECT_NEAR(cx, 122, 6);
  EXPECT_NEAR(cy, 102, 6);
  EXPECT_GE(face->rect.width, 40);
  EXPECT_LE(face->rect.width, 44);
  EXPECT_EQ(face->rect.width, face->rect.height);
}

TEST(Detection, PlantedPatternGivesOneMergedFace) {
  static const std::int16_t angles[] = {0, 8191};
  PlantedCascade planted;
  TestModels models;
  models.put(CascadePoseFrontal, 0, 22, &planted.cascade.model);
  DetectionRun run(searchBlock(angles, kFrontalOnly), models, plantedPicture());
  ASSERT_EQ(run.result, 0);
  const auto faces = run.faces();
  ASSERT_EQ(faces.size(), 1u);
  expectAtPlantedBox(faces[0]);
  EXPECT_EQ(faces[0]->faceAngle, 0);
  EXPECT_EQ(faces[0]->pose, 0);
  EXPECT_EQ(faces[0]->quality, 100);
  EXPECT_EQ(FaceDetector_FindCurrentFace(run.d), faces[0]);
  EXPECT_EQ(faces[0]->eyeA.width, 0);
  EXPECT_EQ(run.d->detectionCount, 1);
}

TEST(Detection, RollAndPoseOfTheEntryThatFound) {
  PlantedCascade planted;
  {
    static const std::int16_t angles[] = {90, 8191};
    TestModels models;
    // The square looks the same after a quarter turn, so the pixels cannot supply the angle: 90
    // has to come from the entry that fired.
    models.put(CascadePoseFrontal, 6, 22, &planted.cascade.model);
    DetectionRun run(searchBlock(angles, kFrontalOnly), models, plantedPicture());
    ASSERT_EQ(run.result, 0);
    const auto faces = run.faces();
    ASSERT_EQ(faces.size(), 1u);
    expectAtPlantedBox(faces[0]);
    EXPECT_EQ(faces[0]->faceAngle, 90);
    EXPECT_EQ(faces[0]->pose, 0);
  }
  {
    static const std::int16_t angles[] = {0, 8191};
    TestModels models;
    models.put(CascadePoseHalf, 0, 22, &planted.cascade.model);
    // Both half poses share one cascade and answer alike on the square. One merged face is
    // required, but either sign of the pose will do.
    models.put(CascadePoseHalfMirrored, 0, 22, &planted.cascade.model);
    DetectionRun run(searchBlock(angles, 0x20000), models, plantedPicture());
    ASSERT_EQ(run.result, 0);
    const auto faces = run.faces();
    ASSERT_EQ(faces.size(), 1u);
    expectAtPlantedBox(faces[0]);
    EXPECT_EQ(faces[0]->faceAngle, 0);
    EXPECT_TRUE(faces[0]->pose == 45 || faces[0]->pose == -45) << faces[0]->pose;
  }
}

TEST(Detection, TiltedCandidatesAreVerifiedOnAnUprightCrop) {
  static const std::int16_t angles[] = {30, 8191};
  PlantedCascade planted;
  // Without an upright model the crop scores nothing and the candidate goes.
  TestModels tiltOnly;
  tiltOnly.put(CascadePoseFrontal, 2, 22, &planted.cascade.model);
  DetectionRun rejected(searchBlock(angles, kFrontalOnly), tiltOnly, plantedPicture());
  EXPECT_EQ(rejected.result, -5);
  EXPECT_TRUE(rejected.faces().empty());
  // An upright model scoring 40 everywhere sums seven crop windows to 280.
  TestCascade constant;
  // A response of 100 against a threshold of 60 leaves the 40 for each window.
  constant.addConstant(100, 60);
  TestModels both = tiltOnly;
  both.put(CascadePoseFrontal, 0, 22, constant.finish());
  DetectionRun kept(searchBlock(angles, kFrontalOnly), both, plantedPicture());
  ASSERT_EQ(kept.result, 0);
  const auto faces = kept.faces();
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_EQ(faces[0]->faceAngle, 30);
  EXPECT_EQ(faces[0]->score, 280);
  EXPECT_EQ(faces[0]->hitCount, 7);
}

TEST(Detection, ScanThresholdsAndSmallImageBoost) {
  EXPECT_EQ(FaceDetector_ScanThreshold(18, false), 288);
  EXPECT_EQ(FaceDetector_ScanThreshold(14, false), 283);
  EXPECT_EQ(FaceDetector_ScanThreshold(22, false), 350);
  EXPECT_EQ(FaceDetector_SmallImageBoost(300, 100), 550);
  EXPECT_EQ(FaceDetector_SmallImageBoost(300, 120), 300);
  // 200 wraps round to -160, which is 10 away from -150. 15 is not an allowed angle itself and
  // goes to 0, while 40 is 5 away from 45.
  EXPECT_EQ(FaceDetector_NearestAllowedAngle(200), -150);
  EXPECT_EQ(FaceDetector_NearestAllowedAngle(15), 0);
  EXPECT_EQ(FaceDetector_NearestAllowedAngle(40), 45);
}

TEST(Detection, BlankPictureStopsAndBadInputs) {
  static const std::int16_t angles[] = {0, 8191};
  PlantedCascade planted;
  TestModels models;
  models.put(CascadePoseFrontal, 0, 22, &planted.cascade.model);
  DetectionRun blank(searchBlock(angles, kFrontalOnly), models, GreyPicture(320, 240, 130));
  EXPECT_EQ(blank.result, -5);

  struct Stop {
    std::int32_t phase;
    std::int32_t calls = 0;
  };
  // It captures nothing, so it converts to a plain function pointer, and its state arrives through
  // data. Returning 1 stops the pass.
  auto stopAt = [](void *data, std::int32_t phase, std::int32_t) -> std::int32_t {
    auto *stop = static_cast<Stop *>(data);
    ++stop->calls;
    return phase == stop->phase ? 1 : 0;
  };
  for (std::int32_t phase : {0, 1}) {
    Stop stop{phase};
    DetectionRun stopped(searchBlock(angles, kFrontalOnly), models, plantedPicture(), nullptr, stopAt, &stop);
    EXPECT_EQ(stopped.result, -2) << phase;
    // An interrupted pass still counts as a detection.
    EXPECT_EQ(stopped.d->detectionCount, 1);
  }

  TestDetector det;
  GreyPicture grey(32, 32, 90);
  FaceDetectorImage in = grey.input();
  EXPECT_EQ(FaceDetector_Detect(nullptr, &in, nullptr, nullptr), -4);
  EXPECT_EQ(FaceDetector_Detect(det.d, nullptr, nullptr, nullptr), -4);
  // FaceDetector_CheckInput itself returns 0 for a record with a wrong extension, so this refusal
  // comes from another step of Detect.
  std::uint32_t wrongExtension = 87;
  in.extra = &wrongExtension;
  EXPECT_EQ(FaceDetector_Detect(det.d, &in, nullptr, nullptr), -4);
  in = grey.input();
  in.format = 0;
  EXPECT_EQ(FaceDetector_Detect(det.d, &in, nullptr, nullptr), -4);
  in = grey.input();
  int timing[8] = {};
  EXPECT_EQ(FaceDetector_DetectEx(det.d, &in, nullptr, nullptr, timing), -6);
  // A second pass on the same detector starts from an empty list.
  DetectionRun twice(searchBlock(angles, kFrontalOnly), models, plantedPicture());
  ASSERT_EQ(twice.result, 0);
  const GreyPicture empty(320, 240, 130);
  const FaceDetectorImage again = empty.input();
  EXPECT_EQ(FaceDetector_Detect(twice.d, &again, nullptr, nullptr), -5);
  EXPECT_EQ(FaceDetector_NextFace(twice.d, nullptr), nullptr);
}

TEST(Detection, FaceStatisticsOfTheCentreGrid) {
  TestDetector det;
  GreyPicture picture(200, 200, 0);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x)
      picture.at(x, y) = std::uint8_t((x * 7 + y * 3) % 251);
  const FaceDetectorImage in = picture.input();
  // No models are set, so the result is of no interest. The pass makes the detector take in the
  // picture, which AddFace needs for its statistics and does not get as an argument.
  FaceDetector_Detect(det.d, &in, nullptr, nullptr);
  det.d->scanAngle = 0;
  det.d->scanPose = 0;
  const DetectorRegion box{40, 60, 50, 50};
  ASSERT_EQ(FaceDetector_AddFace(det.d, &box, 420, 0, 0, 3), 0);
  const FaceNode *face = det.d->faces.first;
  ASSERT_NE(face, nullptr);
  // Centre window 20 x 20 at (55, 75), sampled at every second pixel.
  std::vector<int> samples;
  for (int j = 0; j < 10; ++j)
    for (int k = 0; k < 10; ++k)
      samples.push_back(picture.at(55 + 2 * k, 75 + 2 * j));
  long long sum = 0, squares = 0;
  for (int v : samples) {
    sum += v;
    squares += v * v;
  }
  std::vector<int> sorted = samples;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(face->lumaMean, sum / 100);
  // Sample variance of n = 100 values in whole numbers: (n * sum of squares - square of the sum) /
  // (n * (n - 1)). The single division rounds only once.
  const long long variance = (squares * 100 - sum * sum) / (100 * 99);
  long long root = 0;
  while ((root + 1) * (root + 1) <= variance)
    ++root;
  EXPECT_EQ(face->lumaDeviation, root);
  // Index 14 is the 15th smallest of the 100 samples and index 97 the 98th; each limit is one
  // level below its sample.
  EXPECT_EQ(face->lumaLow, sorted[14] - 1);
  EXPECT_EQ(face->lumaHigh, sorted[97] - 1);
  EXPECT_EQ(face->confidence, 100);
  EXPECT_EQ(face->score, 420);
  EXPECT_EQ(face->hitCount, 3);
  EXPECT_EQ(face->startArea, 2500);
  EXPECT_EQ(face->colourCheck, 0);
  // A box may touch the picture's border: 150 + 50 = 200 is accepted, 151 + 50 = 201 is not.
  const DetectorRegion edge{150, 150, 50, 50}, outside{151, 150, 50, 50}, empty{10, 10, 0, 5};
  EXPECT_EQ(FaceDetector_AddFace(det.d, &edge, 10, 0, 0, 1), 0);
  EXPECT_EQ(FaceDetector_AddFace(det.d, &outside, 10, 0, 0, 1), -4);
  EXPECT_EQ(FaceDetector_AddFace(det.d, &empty, 10, 0, 0, 1), -4);
}

TEST(Detection, RotatedCropStaysInsideThePlane) {
  // A face box at the bottom-right corner reaches past the plane when turned.
  std::vector<std::uint8_t> plane(40 * 30);
  // The plane holds only 0 to 199, so a crop byte of 200 or more would have come from elsewhere.
  for (int i = 0; i < 40 * 30; ++i)
    plane[i] = std::uint8_t(i % 200);
  std::vector<std::uint8_t> crop(26 * 26, 0);
  FaceDetector_ResampleRotated(40, 30, plane.data(), 26, 26, crop.data(), 30, 20, 12, 35, 26, 1024);
  for (int y = 0; y < 26; ++y)
    for (int x = 0; x < 26; ++x)
      ASSERT_LT(crop[y * 26 + x], 200);
  // Roll 0 samples straight around the centre, two pixels per crop pixel.
  FaceDetector_ResampleRotated(40, 30, plane.data(), 26, 26, crop.data(), 0, 0, 0, 20, 15, 2048);
  // The first crop pixel falls at (-5, -10) and takes the corner pixel.
  EXPECT_EQ(crop[0], plane[0]);
  // The samples of a 2 x 2 crop lie half a crop pixel, or one plane pixel, to each side of (20,
  // 15): the first at (19, 14), the last at (21, 16). By the same rule a crop 26 wide starts at 20
  // - 25 = -5.
  FaceDetector_ResampleRotated(40, 30, plane.data(), 2, 2, crop.data(), 0, 0, 0, 20, 15, 2048);
  EXPECT_EQ(crop[0], plane[14 * 40 + 19]);
  EXPECT_EQ(crop[3], plane[16 * 40 + 21]);
}

TEST(Detection, EveryFailingAllocationOfAPassLeavesNothingBehind) {
  static const std::int16_t angles[] = {0, 8191};
  PlantedCascade planted;
  TestModels models;
  models.put(CascadePoseFrontal, 0, 22, &planted.cascade.model);
  const GreyPicture picture = plantedPicture();
  FaceTestAllocator counting;
  FaceTestAllocator_Init(&counting, 0);
  std::uint32_t creation = 0, total = 0;
  {
    FaceDetectorParams p = searchBlock(angles, kFrontalOnly);
    FaceDetector *d = nullptr;
    ASSERT_EQ(FaceDetector_Create(FaceTestAllocator_Base(&counting), &p, &d, nullptr), 0);
    // Allocations up to here belong to creation, later ones to the pass. The loop below uses the
    // same inputs, so this boundary holds for its runs too.
    creation = counting.allocations.load();
    FaceDetector_SetModels(d, &models.tables);
    const FaceDetectorImage in = picture.input();
    ASSERT_EQ(FaceDetector_Detect(d, &in, nullptr, nullptr), 0);
    total = counting.allocations.load();
    FaceDetector_Destroy(d);
    ASSERT_EQ(counting.liveBlocks.load(), 0);
  }
  ASSERT_GT(total, creation);
  for (std::uint32_t failAt = 1; failAt <= total; ++failAt) {
    FaceTestAllocator failing;
    FaceTestAllocator_Init(&failing, failAt);
    {
      // The inner scope destroys the run before the live blocks are counted, while its allocator
      // still exists.
      DetectionRun run(searchBlock(angles, kFrontalOnly), models, picture, FaceTestAllocator_Base(&failing));
      if (failAt <= creation) {
        EXPECT_EQ(run.created, -3) << failAt;
        EXPECT_EQ(run.d, nullptr);
      } else {
        // Only the face statistics' histogram may fail softly: the face stays, without statistics.
        EXPECT_TRUE(run.result == -3 || run.result == 0) << failAt << " gave " << run.result;
        // Face nodes would add to the count, so the figures apply to an empty list. A number
        // between 3 and 8 would mean that one failed plane left others allocated.
        if (run.result == -3 && !run.d->faces.first) {
          // The detector with its two entry arrays, and its five planes unless one of them failed.
          const std::int32_t live = failing.liveBlocks.load();
          EXPECT_TRUE(live == 3 || live == 8) << failAt << " left " << live;
        }
      }
    }
    EXPECT_EQ(failing.liveBlocks.load(), 0) << failAt;
  }
}

} // namespace

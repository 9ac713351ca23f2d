#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "faceengine/detector/cascademodel.h"
#include "faceengine/detector/eyelocation.h"
#include "faceengine/detector/eyewindowsearch.h"
#include "faceengine/detector/facedetector.h"
#include "tests/faceengine/detector/detectortestkit.h"

namespace {

struct Point {
  double x, y;
};

Point centre(const DetectorRegion &r) {
  return {r.x + r.width / 2.0, r.y + r.height / 2.0};
}

double distance(Point a, Point b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

// The luma of a packed RGB picture.
std::vector<std::uint8_t> luma(const RgbPicture &p) {
  std::vector<std::uint8_t> out(std::size_t(p.width) * p.height);
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = std::uint8_t(
        (19595 * p.pixels[3 * i] + 38470 * p.pixels[3 * i + 1] + 7471 * p.pixels[3 * i + 2] + 32768) >> 16);
  return out;
}

// The astronaut's eyes in tests/engines/data/astronaut-384.jpg, looked up on the picture: her right
// eye (left in the picture) and her left eye.
constexpr Point kLeftEye = {152, 76}, kRightEye = {187, 77};

} // namespace

// The eye model as the scan reads it: two stages of box records, thresholds that never decrease and end
// at the final threshold, responses inside the model's range and boxes inside its 14-unit window.
TEST(EyeModel, TheTablesWalkAsTheirLayoutSays) {
  const CascadeModel *eye = FaceDetector_BuiltinModels()->eye;
  ASSERT_EQ(eye, &FaceDetector_EyeModel);
  EXPECT_EQ(eye->stageCount, 2);
  EXPECT_EQ(eye->modelNumber, 2);
  EXPECT_EQ((eye->strictSpan * 128 + 512) >> 10, 5);
  ASSERT_EQ(eye->stages[0].recordSize, 24);
  EXPECT_EQ(eye->stages[1].recordCount, 0);
  const auto *records = static_cast<const BoxClassifier *>(eye->stages[0].records);
  const std::int32_t n = eye->stages[0].recordCount;
  ASSERT_GT(n, 0);
  EXPECT_EQ(eye->firstTable, records[0].responses);
  std::int32_t previous = 0;
  const int shapes[][3] = {{9, 2, 1}, {10, 1, 2}, {11, 3, 1}, {12, 1, 3}, {13, 2, 2}};
  for (std::int32_t i = 0; i < n; ++i) {
    const BoxClassifier &r = records[i];
    EXPECT_GE(r.threshold, previous) << i;
    previous = r.threshold;
    int columns = 0, rows = 0;
    for (const auto &s : shapes)
      if (s[0] == r.kind) {
        columns = s[1];
        rows = s[2];
      }
    ASSERT_GT(columns, 0) << "record " << i << " kind " << int(r.kind);
    EXPECT_GE(int(r.x) - r.w, 0) << i;
    EXPECT_GE(int(r.y) - r.h, 0) << i;
    EXPECT_LE(int(r.x) - r.w + columns * r.w, 14) << i;
    EXPECT_LE(int(r.y) - r.h + rows * r.h, 14) << i;
    for (int k = 0; k < 64; ++k) {
      EXPECT_GE(r.responses[k], 0) << i;
      EXPECT_LE(r.responses[k], 1643) << i;
    }
  }
  EXPECT_EQ(previous, eye->finalThreshold);
}

// A detection of the astronaut with the eye search gives her two eyes, the left one of the picture as
// eye A, each within a fifth of the eye distance of where it is.
TEST(EyeSearch, FindsTheAstronautsEyes) {
  const RgbPicture astronaut = LoadAstronaut();
  ASSERT_GT(astronaut.width, 0);
  TestDetector det(FaceDetectorOption_EyeSearch);
  ASSERT_NE(det.d, nullptr);
  FaceDetector_SetEyeSearch(nullptr);
  const FaceDetectorImage in = astronaut.input();
  ASSERT_EQ(FaceDetector_Detect(det.d, &in, nullptr, nullptr), 0);
  FaceNode *face = FaceDetector_NextFace(det.d, nullptr);
  ASSERT_NE(face, nullptr);
  const double eyeDistance = distance(kLeftEye, kRightEye);
  ASSERT_GT(face->eyeA.width, 0);
  ASSERT_GT(face->eyeB.width, 0);
  EXPECT_LT(distance(centre(face->eyeA), kLeftEye), eyeDistance / 5)
      << centre(face->eyeA).x << ", " << centre(face->eyeA).y;
  EXPECT_LT(distance(centre(face->eyeB), kRightEye), eyeDistance / 5)
      << centre(face->eyeB).x << ", " << centre(face->eyeB).y;
  EXPECT_GT(face->eyeDistance, 0);
}

// Crops as the eye search cuts them, 68 pixels wide: the upper part of the astronaut's face shows two
// eyes, one in each half; her suit and the background beside her head show none.
TEST(EyeSearch, FindsTwoEyesInAFaceCropAndNoneInPatchesWithoutFaces) {
  const RgbPicture astronaut = LoadAstronaut();
  ASSERT_GT(astronaut.width, 0);
  const std::vector<std::uint8_t> grey = luma(astronaut);
  TestDetector det;
  ASSERT_NE(det.d, nullptr);
  det.d->imageStats.contrastShift = 16;
  struct Case {
    const char *name;
    // The 100 x 70 part of the picture brought to 68 x 48.
    std::int32_t x, y;
    int eyes;
  } cases[] = {
      {"face", 120, 40, 2},
      {"suit", 40, 250, 0},
      {"background", 250, 20, 0},
  };
  for (const Case &c : cases) {
    std::vector<std::uint8_t> crop(68 * 48);
    FaceDetector_RotatedCrop(astronaut.width, astronaut.height, grey.data(), 68, 48, crop.data(), 0, c.x, c.y,
                             c.x + 50, c.y + 35, 100 * 1024 / 68);
    DetectorRegion first{}, second{};
    ASSERT_TRUE(FaceDetector_SearchEyeWindows(det.d, crop.data(), 68, 48, 17, false, &first, &second));
    const int found = (first.width > 0) + (second.width > 0);
    EXPECT_EQ(found, c.eyes) << c.name;
    if (c.eyes == 2 && found == 2) {
      // One eye in each half, at the eyes' height.
      EXPECT_NE(centre(first).x < 34, centre(second).x < 34) << c.name;
      const double scale = 100.0 / 68;
      for (const DetectorRegion &e : {first, second}) {
        const Point inPicture = {c.x + centre(e).x * scale, c.y + centre(e).y * scale};
        EXPECT_LT(std::min(distance(inPicture, kLeftEye), distance(inPicture, kRightEye)), 7.0)
            << c.name << " " << inPicture.x << ", " << inPicture.y;
      }
    }
  }
  // The search left the detector's scan state as it was.
  EXPECT_EQ(det.d->baseSize, 0);
  EXPECT_EQ(det.d->integral.data, nullptr);
}

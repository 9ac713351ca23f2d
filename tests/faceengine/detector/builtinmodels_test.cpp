#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "faceengine/detector/facedetector.h"
#include "faceengine/kit/faceallocator.h"
#include "tests/faceengine/detector/detectortestkit.h"

namespace {

// The picture turned clockwise by quarter turns.
RgbPicture turned(const RgbPicture &p, int quarters) {
  RgbPicture out = p;
  for (int q = 0; q < quarters; ++q) {
    RgbPicture next(out.height, out.width, 0, 0, 0);
    for (int y = 0; y < out.height; ++y)
      for (int x = 0; x < out.width; ++x)
        for (int c = 0; c < 3; ++c)
          next.pixels[(std::size_t(x) * next.width + (out.height - 1 - y)) * 3 + c] =
              out.pixels[(std::size_t(y) * out.width + x) * 3 + c];
    out = next;
  }
  return out;
}

// Upside down is searched only when asked for; the default list stops at the quarter turns.
constexpr std::int16_t kQuarterTurns[] = {0, 90, -90, 180, FaceDetector_AngleListEnd};

std::vector<FaceNode> detect(const RgbPicture &picture) {
  FaceDetector *d = nullptr;
  FaceDetectorParams params{};
  params.size = 80;
  params.angles = kQuarterTurns;
  std::vector<FaceNode> faces;
  if (FaceDetector_Create(FaceAllocator_Builtin(), &params, &d, nullptr) != 0)
    return faces;
  const FaceDetectorImage in = picture.input();
  FaceDetector_Detect(d, &in, nullptr, nullptr);
  for (FaceNode *f = FaceDetector_NextFace(d, nullptr); f; f = FaceDetector_NextFace(d, f))
    faces.push_back(*f);
  FaceDetector_Destroy(d);
  return faces;
}

TEST(BuiltinModels, FindTheAstronautUprightAndTurned) {
  const RgbPicture upright = LoadAstronaut();
  ASSERT_EQ(upright.width, 384);
  // The face as OpenCV's frontal cascade boxes it, about (136, 52) to (214, 130), turned with the picture.
  struct Case {
    int quarters;
    int centreX, centreY, angle;
  };
  const Case cases[] = {{0, 175, 91, 0}, {1, 292, 175, 90}, {2, 208, 292, 180}, {3, 91, 208, -90}};
  for (const Case &c : cases) {
    const auto faces = detect(turned(upright, c.quarters));
    ASSERT_EQ(faces.size(), 1u) << c.quarters;
    const FaceNode &f = faces[0];
    EXPECT_NEAR(f.rect.x + f.rect.width / 2, c.centreX, 12) << c.quarters;
    EXPECT_NEAR(f.rect.y + f.rect.height / 2, c.centreY, 12) << c.quarters;
    EXPECT_NEAR(f.rect.width, 85, 20) << c.quarters;
    EXPECT_EQ(f.faceAngle, c.angle) << c.quarters;
    EXPECT_EQ(f.confidence, 100) << c.quarters;
  }
}

TEST(BuiltinModels, FindNothingInFaceFreePictures) {
  std::mt19937 random(7);
  RgbPicture noise(320, 240, 0, 0, 0), ramp(320, 240, 0, 0, 0), edges(320, 240, 0, 0, 0);
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) {
      const auto n = std::uint8_t(random() & 255);
      noise.set(x, y, n, std::uint8_t(n / 2 + 60), std::uint8_t(255 - n));
      ramp.set(x, y, std::uint8_t(x * 255 / 319), std::uint8_t(y * 255 / 239), 128);
      const bool light = ((x / 40) + (y / 30)) % 2 == 0;
      edges.set(x, y, light ? 230 : 40, light ? 200 : 50, light ? 180 : 60);
    }
  for (const RgbPicture *p : {&noise, &ramp, &edges})
    EXPECT_TRUE(detect(*p).empty());
}

} // namespace

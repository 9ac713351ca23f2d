#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "faceengine/detector/facedetector.h"
#include "faceengine/detector/faceprofiles.h"
#include "faceengine/kit/facetestallocator.h"

namespace {

// A detector whose working image (200 x 160, luma then interleaved chroma) shows a smooth texture
// moved by (dx, dy).
struct Frames {
  FaceTestAllocator allocator;
  FaceDetector d{};
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(200 * 160 * 3 / 2, 128);
  FaceNode face{};
  Frames() {
    FaceTestAllocator_Init(&allocator, 0);
    d.allocator = FaceTestAllocator_Base(&allocator);
    d.workingImage = DetectorPlane{200, 160, 1, 1, 0, pixels.data(), pixels.data(), {}};
  }
  ~Frames() {
    Beauty_Free(d.allocator, face.columnProfile.data);
    Beauty_Free(d.allocator, face.rowProfile.data);
    Beauty_Free(d.allocator, d.profileBand.data);
    EXPECT_EQ(allocator.liveBlocks.load(), 0);
  }
  void show(int dx, int dy) {
    for (int y = 0; y < 160; ++y)
      for (int x = 0; x < 200; ++x) {
        const double u = x - dx, v = y - dy;
        const double f = 128 + 50 * std::sin(0.21 * u + 0.6 * std::sin(0.13 * v)) +
                         40 * std::cos(0.17 * v + 0.02 * u * u / 10);
        pixels[std::size_t(y) * 200 + x] = std::uint8_t(f);
      }
    // Chroma follows the luma a little, so that all three profiles carry the motion.
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 100; ++x) {
        pixels[200 * 160 + std::size_t(y) * 200 + 2 * x] =
            std::uint8_t(100 + pixels[std::size_t(2 * y) * 200 + 2 * x] / 4);
        pixels[200 * 160 + std::size_t(y) * 200 + 2 * x + 1] = 140;
      }
  }
};

// A face missed by the scan follows the texture's motion through its profiles.
TEST(FaceProfiles, AMissedFaceFollowsItsProfiles) {
  Frames f;
  f.show(0, 0);
  DetectorRegion square{};
  ASSERT_EQ(FaceDetector_TrackByProfiles(&f.d, &f.face, DetectorRegion{60, 50, 44, 50}, &square), 1);
  // Found in this frame: only new profiles, over the square of the box.
  EXPECT_EQ(square.x, 60);
  EXPECT_EQ(square.y, 50);
  EXPECT_EQ(square.width, 44);
  EXPECT_EQ(square.height, 44);
  EXPECT_TRUE(f.face.columnProfile.valid && f.face.rowProfile.valid);
  EXPECT_EQ(f.face.columnProfile.sampleCount, 22u);
  const struct { int dx, dy; } moves[] = {{6, 3}, {3, 8}, {-2, 5}};
  for (const auto &m : moves) {
    f.show(m.dx + 0, m.dy + 0);
    f.face.missedFrames = 1;
    DetectorRegion moved{};
    ASSERT_EQ(FaceDetector_TrackByProfiles(&f.d, &f.face, square, &moved), 1);
    EXPECT_NEAR(moved.x, 60 + m.dx, 1) << m.dx << "," << m.dy;
    EXPECT_NEAR(moved.y, 50 + m.dy, 1) << m.dx << "," << m.dy;
    EXPECT_EQ(moved.width, 44);
    // Back to the start for the next move.
    f.show(0, 0);
    f.face.missedFrames = 0;
    ASSERT_EQ(FaceDetector_TrackByProfiles(&f.d, &f.face, DetectorRegion{60, 50, 44, 44}, &square), 1);
  }
}

// Out of memory, the face keeps its profiles and its box.
TEST(FaceProfiles, ShortMemoryKeepsTheOldProfiles) {
  Frames f;
  f.show(0, 0);
  DetectorRegion square{};
  ASSERT_EQ(FaceDetector_TrackByProfiles(&f.d, &f.face, DetectorRegion{60, 50, 44, 44}, &square), 1);
  const std::int32_t *columns = f.face.columnProfile.data;
  const std::int32_t first = columns[0];
  // The band's buffer is the next allocation.
  f.allocator.failAt = f.allocator.allocations.load() + 1;
  f.face.missedFrames = 1;
  f.show(4, 0);
  DetectorRegion moved{-1, -1, -1, -1};
  EXPECT_EQ(FaceDetector_TrackByProfiles(&f.d, &f.face, square, &moved), 0);
  EXPECT_EQ(moved.x, -1);
  EXPECT_EQ(f.face.columnProfile.data, columns);
  EXPECT_EQ(f.face.columnProfile.data[0], first);
  EXPECT_TRUE(f.face.columnProfile.valid);
}

} // namespace

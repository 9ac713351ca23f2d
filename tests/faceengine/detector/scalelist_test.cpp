/*
 * Builds scale lists for several picture sizes and compares them with lists worked out by hand.
 * Entries for the 22 pixel window come first, largest face first, and scaleCount22 counts them;
 * those for the small window follow. Without a limit set, the largest face is nine tenths of the
 * shorter side, so 240 gives 216.
 */
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "faceengine/detector/scalelist.h"
#include "tests/faceengine/detector/detectortestkit.h"

namespace {

// Converts a face size to a scale with 10 fractional bits, rounded. Size 22 gives 1049098 >> 10 =
// 1024, the unit scale.
std::int32_t scale22(std::int32_t size) {
  return (size * 47663 + 512) >> 10;
}

std::vector<std::int32_t> listOf(const FaceDetector *d) {
  return {d->scales, d->scales + d->scaleCount};
}

TEST(ScaleList, EngineCopyGivesThirtyEntries) {
  TestDetector det;
  FaceDetector_BuildScaleList(det.d, 320, 240);
  EXPECT_EQ(det.d->maxFaceSize, 216);
  ASSERT_EQ(det.d->scaleCount, 30);
  ASSERT_EQ(det.d->scaleCount22, 26);
  const std::int32_t sizes[] = {211, 192, 175, 159, 145, 132, 120, 109, 99, 90, 82, 75, 68,
                                62,  56,  51,  46,  42,  38,  35,  32,  29, 26, 24, 22};
  for (int i = 0; i < 25; ++i)
    EXPECT_EQ(det.d->scales[i], scale22(sizes[i])) << i;
  // One extra entry uses a smaller factor and gives 931, just below unit scale.
  EXPECT_EQ(det.d->scales[25], (22 * 43330 + 512) >> 10);
  const std::vector<std::int32_t> small(det.d->scales + 26, det.d->scales + 30);
  EXPECT_EQ(small, (std::vector<std::int32_t>{1317, 1170, 1024, 951}));
}

TEST(ScaleList, SmallPictureLeavesTheLargestSizeOut) {
  TestDetector det;
  FaceDetector_BuildScaleList(det.d, 60, 40);
  EXPECT_EQ(det.d->maxFaceSize, 36);
  const std::vector<std::int32_t> expected = {
      scale22(32), scale22(29), scale22(26), scale22(24), scale22(22), (22 * 43330 + 512) >> 10,
      1317,        1170,        1024,        951};
  EXPECT_EQ(listOf(det.d), expected);
  EXPECT_EQ(det.d->scaleCount22, 6);
}

TEST(ScaleList, LimitsShapeTheList) {
  TestDetector det;
  // Contradictory limits leave the list empty.
  det.d->minFaceSize = 40;
  det.d->maxFaceSize = 30;
  FaceDetector_BuildScaleList(det.d, 320, 240);
  EXPECT_EQ(det.d->scaleCount, 0);
  // Below 22 pixels only the small window serves.
  det.d->minFaceSize = 0;
  det.d->maxFaceSize = 0;
  FaceDetector_BuildScaleList(det.d, 20, 20);
  EXPECT_EQ(det.d->maxFaceSize, 18);
  EXPECT_EQ(det.d->scaleCount22, 0);
  EXPECT_EQ(listOf(det.d), (std::vector<std::int32_t>{1317, 1170, 1024, (14 * 67659 + 512) >> 10}));
}

} // namespace

/*
 * Checks how a parameter block is validated, normalised and stored, both when a detector is
 * created and when FaceDetector_SetParameters changes it later. The size in a block says how much
 * of it is read, so the tests choose sizes that reach just the field they need. Results are read
 * directly from the detector's fields. The rest covers how angle lists turn into search entries,
 * what refused calls leave behind, and the small constant operations.
 */
#include <cstdint>

#include <gtest/gtest.h>

#include "faceengine/detector/facedetector.h"
#include "faceengine/kit/faceallocator.h"
#include "faceengine/kit/facetestallocator.h"

namespace {

// 8191 ends the list. The twelve angles before it become search entries in this order.
constexpr std::int16_t kEngineAngles[] = {0, 90, -90, 30, -30, 60, -60, 45, -45, 135, -135, 180, 8191};

FaceDetectorParams block(std::uint32_t size) {
  FaceDetectorParams p{};
  p.size = size;
  return p;
}

// Owns one detector for the length of a test. It must not be copied, since both copies would
// destroy the same pointer. A creation result above 0 also counts as success here.
struct Detector {
  FaceDetector *d = nullptr;
  explicit Detector(const FaceDetectorParams *p = nullptr) {
    EXPECT_GE(FaceDetector_Create(FaceAllocator_Builtin(), p, &d, nullptr), 0);
  }
  ~Detector() { FaceDetector_Destroy(d); }
};

// Twelve rolls with pose 0 are followed by the poses 45 and 90 at roll 0, which makes fourteen
// entries. The last two reuse a roll, so there are still twelve distinct ones.
TEST(DetectorParameters, EngineBlockGivesFourteenSearchEntries) {
  FaceDetectorParams p = block(80);
  p.options = 0x822;
  p.regionWidthPercent = p.regionHeightPercent = 100;
  p.angles = kEngineAngles;
  Detector det(&p);
  ASSERT_NE(det.d, nullptr);
  ASSERT_EQ(det.d->entryCount, 14);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(det.d->entryRolls[i], kEngineAngles[i]);
    EXPECT_EQ(det.d->entryPoses[i], 0);
  }
  EXPECT_EQ(det.d->entryRolls[12], 0);
  EXPECT_EQ(det.d->entryPoses[12], 45);
  EXPECT_EQ(det.d->entryRolls[13], 0);
  EXPECT_EQ(det.d->entryPoses[13], 90);
  EXPECT_EQ(det.d->distinctRolls, 12);
}

TEST(DetectorParameters, DefaultListAndCreationResults) {
  Detector plain;
  ASSERT_EQ(plain.d->entryCount, 7);
  const std::int16_t rolls[] = {0, 90, -90, 45, -45, 0, 0};
  const std::int16_t poses[] = {0, 0, 0, 0, 0, 45, 90};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(plain.d->entryRolls[i], rolls[i]);
    EXPECT_EQ(plain.d->entryPoses[i], poses[i]);
  }

  // Starts as a non-null dummy, so the checks show that creation really writes the pointer.
  FaceDetector *d = reinterpret_cast<FaceDetector *>(1);
  FaceDetectorParams p = block(8);
  p.options = 0x100;
  // Option 0x100 gives the positive result 1, which still comes with a usable detector that has to
  // be destroyed.
  EXPECT_EQ(FaceDetector_Create(FaceAllocator_Builtin(), &p, &d, nullptr), 1);
  ASSERT_NE(d, nullptr);
  FaceDetector_Destroy(d);

  struct Case {
    const char *name;
    FaceDetectorParams params;
    std::int32_t expected;
  };
  static const std::int16_t startsWithEnd[] = {8191};
  static const std::int16_t twenty[] = {0, 20, 8191};
  FaceDetectorParams emptyList = block(40), badAngle = block(40), unsupported = block(8);
  emptyList.angles = startsWithEnd;
  badAngle.angles = twenty;
  unsupported.options = 0x200;
  const Case cases[] = {
      {"size 0", block(0), -4},   {"size 8192", block(8192), -4}, {"empty angle list", emptyList, -4},
      {"angle 20", badAngle, -6}, {"option bit 9", unsupported, -6}};
  FaceTestAllocator counting;
  FaceTestAllocator_Init(&counting, 0);
  for (const Case &c : cases) {
    FaceDetector *out = reinterpret_cast<FaceDetector *>(1);
    EXPECT_EQ(FaceDetector_Create(FaceTestAllocator_Base(&counting), &c.params, &out, nullptr), c.expected)
        << c.name;
    // A bad size is refused before the output is touched, so the dummy stays. The other refusals
    // set it to null, including the empty list, which shares the code -4 but has size 40.
    EXPECT_EQ(out, c.expected == -4 && c.params.size != 40 ? reinterpret_cast<FaceDetector *>(1) : nullptr)
        << c.name;
  }
  // Refused creations must give back whatever they allocated.
  EXPECT_EQ(counting.liveBlocks.load(), 0);
  EXPECT_EQ(FaceDetector_Create(nullptr, nullptr, &d, nullptr), -1);
  EXPECT_EQ(FaceDetector_Create(FaceAllocator_Builtin(), nullptr, nullptr, nullptr), -4);
}

TEST(DetectorParameters, BlocksValidateAndNormalise) {
  Detector det;
  FaceDetector *d = det.d;
  struct Case {
    const char *name;
    FaceDetectorParams params;
    std::int32_t expected;
  };
  // Starts from a zeroed block and sets one field, so a refusal can be blamed on that field alone.
  auto with = [](std::uint32_t size, auto change) {
    FaceDetectorParams p = block(size);
    change(p);
    return p;
  };
  const Case cases[] = {
      {"size 0", block(0), -4},
      {"size 8192", block(8192), -4},
      {"region 101", with(20, [](FaceDetectorParams &p) { p.regionWidthPercent = 101; }), -4},
      {"smoothing 101", with(48, [](FaceDetectorParams &p) { p.smoothing = 101; }), -4},
      {"tolerance 101", with(52, [](FaceDetectorParams &p) { p.tolerance = 101; }), -4},
      {"effort -101", with(60, [](FaceDetectorParams &p) { p.effort = -101; }), -4},
      {"bit 9", with(8, [](FaceDetectorParams &p) { p.options = 0x200; }), -6},
      {"bit 14", with(8, [](FaceDetectorParams &p) { p.options = 0x4000; }), -6},
  };
  // Gives the detector known values first, so that the loop can tell whether a refused block
  // changed them. Positive tolerances are scaled by 128 / 100: 50 is stored as 64.
  FaceDetectorParams good = block(80);
  good.minFaceSize = 20;
  good.tolerance = 50;
  good.regionWidthPercent = 60;
  ASSERT_EQ(FaceDetector_SetParameters(d, &good), 0);
  EXPECT_EQ(d->tolerance, 64);
  for (const Case &c : cases) {
    EXPECT_EQ(FaceDetector_SetParameters(d, &c.params), c.expected) << c.name;
    // A refused block changes nothing.
    EXPECT_EQ(d->tolerance, 64) << c.name;
    EXPECT_EQ(d->minFaceSize, 20) << c.name;
    EXPECT_EQ(d->regionWidthPercent, 60) << c.name;
    EXPECT_EQ(d->options, 0u) << c.name;
  }

  // Five bytes end inside the options, which are still taken. Fields beyond the size keep their
  // held value, so the minimum face size remains 20.
  FaceDetectorParams small = block(5);
  small.options = 0x2;
  ASSERT_EQ(FaceDetector_SetParameters(d, &small), 0);
  EXPECT_EQ(d->options, 0x2u);
  EXPECT_EQ(d->config.keepFrames, 7);
  EXPECT_EQ(d->config.holdFrames, 0);
  EXPECT_EQ(d->config.minFramesPerScan, 1u);
  EXPECT_EQ(d->minFaceSize, 20);

  FaceDetectorParams p = block(80);
  p.tolerance = -50;
  p.framesPerScan = 7;
  // A minimum above the maximum is not refused; both limits are cleared to 0 instead. Likewise 7
  // frames per scan fall back to 1, a zero region width becomes 100, and a negative tolerance is
  // stored unscaled.
  p.minFaceSize = 40;
  p.maxFaceSize = 30;
  ASSERT_EQ(FaceDetector_SetParameters(d, &p), 0);
  EXPECT_EQ(d->tolerance, -50);
  EXPECT_EQ(d->framesPerScan, 1u);
  EXPECT_EQ(d->minFaceSize, 0);
  EXPECT_EQ(d->maxFaceSize, 0);
  EXPECT_EQ(d->regionWidthPercent, 100);
  p.minFaceSize = 40;
  // A maximum of 0 does not conflict with the minimum, so 40 is kept this time.
  p.maxFaceSize = 0;
  p.tolerance = 100;
  ASSERT_EQ(FaceDetector_SetParameters(d, &p), 0);
  EXPECT_EQ(d->minFaceSize, 40);
  EXPECT_EQ(d->tolerance, 128);
  // Re-checking the held values neither refuses nor scales the tolerance twice.
  ASSERT_EQ(FaceDetector_SetParameters(d, nullptr), 0);
  EXPECT_EQ(d->tolerance, 128);
}

TEST(DetectorParameters, FixedOptionBitsStayAfterADetection) {
  Detector det;
  // Stands in for a completed detection. From then on option 0x20 is ignored without an error,
  // while 0x2 can still be changed.
  det.d->detectionCount = 1;
  FaceDetectorParams p = block(8);
  p.options = 0x20;
  EXPECT_EQ(FaceDetector_SetParameters(det.d, &p), 0);
  EXPECT_EQ(det.d->options, 0u);
  p.options = 0x2;
  EXPECT_EQ(FaceDetector_SetParameters(det.d, &p), 0);
  EXPECT_EQ(det.d->options, 0x2u);
}

TEST(DetectorObject, ConstantOperationsModeAndSquareRoot) {
  Detector det;
  FaceDetector *d = det.d;
  EXPECT_EQ(d->operations->getSupportedOptions(d), 0x1001Eu);
  // Non-zero, so the test can see that the unsupported operation clears it.
  std::int32_t out = 5;
  EXPECT_EQ(d->operations->unsupported(d, nullptr, &out), -6);
  EXPECT_EQ(out, 0);
  // Mode 1 is refused with -6 and yet marks the mode as changed; mode 0 clears that mark again.
  EXPECT_EQ(FaceDetector_SetMode(d, 1), -6);
  EXPECT_EQ(d->modeChanged, 1);
  EXPECT_EQ(FaceDetector_SetMode(d, 3), -4);
  EXPECT_EQ(FaceDetector_SetMode(d, 0), 0);
  EXPECT_EQ(d->modeChanged, 0);
  EXPECT_EQ(FaceDetector_NextFace(d, nullptr), nullptr);
  EXPECT_EQ(FaceDetector_FindCurrentFace(d), nullptr);
  EXPECT_EQ(FaceDetector_ClearFaces(d), 0);
  EXPECT_EQ(FaceDetector_GetInfo()->size, 48u);
  EXPECT_EQ(FaceDetector_GetInfo()->supportedOptions, 0x1001Eu);
  // 65535 squared is 4294836225, so that value and everything above it give 65535, and one less
  // gives 65534.
  const std::uint32_t roots[][2] = {
      {0, 0}, {15, 3}, {16, 4}, {4294967295u, 65535}, {4294836225u, 65535}, {4294836224u, 65534}};
  for (const auto &r : roots)
    EXPECT_EQ(FaceDetector_ISqrt(r[0]), r[1]) << r[0];
  // Tests the definition of the rounded-down root. Roots stay below 265 here, so the squares
  // cannot overflow.
  for (std::uint32_t v = 0; v < 70000; v += 7) {
    const std::uint32_t s = FaceDetector_ISqrt(v);
    EXPECT_TRUE(s * s <= v && (s + 1) * (s + 1) > v) << v;
  }
}

} // namespace

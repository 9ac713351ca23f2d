#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "faceengine/detector/facedetector.h"
#include "faceengine/detector/searcharoundface.h"
#include "faceengine/detector/tracking.h"
#include "faceengine/kit/facestatus.h"
#include "faceengine/kit/facetestallocator.h"
#include "tests/faceengine/detector/detectortestkit.h"

namespace {

// The astronaut's face with a margin: the face is about (136, 52) to (214, 130) in the picture.
constexpr int kCropX = 105, kCropY = 21, kCrop = 140;
constexpr int kWidth = 320, kHeight = 200, kStartX = 20, kTop = 30, kSpeed = 4, kBlock = 20;

// A generated background with the face pasted at x, its brightness scaled by percent; a hidden face
// is coarsely pixelated so that no window finds it, while its brightness and colour sums stay.
RgbPicture frame(const RgbPicture &astronaut, int x, int percent, bool present = true, bool hidden = false) {
  RgbPicture p(kWidth, kHeight, 0, 0, 0);
  for (int yy = 0; yy < kHeight; ++yy)
    for (int xx = 0; xx < kWidth; ++xx)
      p.set(xx, yy, std::uint8_t(60 + yy / 4), std::uint8_t(90 + xx / 8), std::uint8_t(120 + (xx + yy) % 7));
  if (!present)
    return p;
  for (int yy = 0; yy < kCrop; ++yy)
    for (int xx = 0; xx < kCrop; ++xx) {
      const std::uint8_t *s =
          &astronaut.pixels[(std::size_t(kCropY + yy) * astronaut.width + kCropX + xx) * 3];
      std::uint8_t v[3];
      for (int c = 0; c < 3; ++c) {
        int value = s[c] * percent / 100;
        if (hidden) {
          const int bx = xx / kBlock * kBlock, by = yy / kBlock * kBlock;
          int sum = 0, n = 0;
          for (int j = by; j < by + kBlock && j < kCrop; ++j)
            for (int k = bx; k < bx + kBlock && k < kCrop; ++k, ++n)
              sum += astronaut.pixels[(std::size_t(kCropY + j) * astronaut.width + kCropX + k) * 3 + c];
          value = sum / n * percent / 100;
        }
        v[c] = std::uint8_t(value);
      }
      if (x + xx >= 0 && x + xx < kWidth)
        p.set(x + xx, kTop + yy, v[0], v[1], v[2]);
    }
  return p;
}

// Every second pixel of every second row: a quicker frame with a face of about 50 pixels.
RgbPicture halved(const RgbPicture &p) {
  RgbPicture h(p.width / 2, p.height / 2, 0, 0, 0);
  for (int y = 0; y < h.height; ++y)
    for (int x = 0; x < h.width; ++x) {
      const std::uint8_t *s = &p.pixels[(std::size_t(2 * y) * p.width + 2 * x) * 3];
      h.set(x, y, s[0], s[1], s[2]);
    }
  return h;
}

FaceDetector *createTracking(FaceAllocator *allocator, std::int32_t *code = nullptr,
                             std::int32_t widthPercent = 0) {
  FaceDetectorParams p{};
  p.size = 24;
  p.options = FaceDetectorOption_Tracking;
  p.regionWidthPercent = widthPercent;
  FaceDetector *d = nullptr;
  const std::int32_t result = FaceDetector_Create(allocator, &p, &d, nullptr);
  if (code)
    *code = result;
  return d;
}

std::vector<FaceNode> reported(FaceDetector *d) {
  std::vector<FaceNode> faces;
  for (FaceNode *f = FaceDetector_NextFace(d, nullptr); f; f = FaceDetector_NextFace(d, f))
    faces.push_back(*f);
  return faces;
}

std::int32_t run(FaceDetector *d, const RgbPicture &p, FaceDetectorProgress progress = nullptr,
                 void *data = nullptr) {
  const FaceDetectorImage input = p.input();
  return FaceDetector_DetectEx(d, &input, progress, data, nullptr);
}

} // namespace

TEST(Tracking, FollowsAMovingFaceWithOneIdAndDropsItAfterItsAge) {
  const RgbPicture astronaut = LoadAstronaut();
  FaceDetector *d = createTracking(FaceAllocator_Builtin());
  ASSERT_NE(d, nullptr);
  std::int32_t id = 0;
  int lastCentre = 0;
  for (int i = 0; i < 10; ++i) {
    const int x = kStartX + kSpeed * i;
    const bool hidden = i == 5 || i == 6;
    const std::int32_t result = run(d, frame(astronaut, x, 100 - 2 * i, true, hidden));
    const auto faces = reported(d);
    if (i == 0) {
      // Seen once: not yet confirmed.
      EXPECT_EQ(result, FaceStatus_NoFace);
      EXPECT_TRUE(faces.empty());
      continue;
    }
    EXPECT_EQ(result, FaceStatus_Ok) << i;
    ASSERT_EQ(faces.size(), 1u) << i;
    const FaceNode &f = faces[0];
    if (id == 0)
      id = f.faceId;
    EXPECT_NE(id, 0);
    EXPECT_EQ(f.faceId, id) << i;
    const int centre = f.rect.x + f.rect.width / 2;
    // Hidden frames are bridged by the profiles, not by a detection.
    EXPECT_EQ(f.missedFrames > 0, hidden) << i;
    // The smoothed box trails the motion by less than a third of the face.
    EXPECT_NEAR(centre, x + 175 - kCropX, f.rect.width / 3) << i;
    EXPECT_NEAR(f.rect.y + f.rect.height / 2, kTop + 91 - kCropY, 16) << i;
    if (i > 1) {
      EXPECT_GE(centre, lastCentre) << i;
      EXPECT_LE(centre - lastCentre, 3 * kSpeed) << i;
    }
    lastCentre = centre;
  }
  // Gone from the picture: kept for its age limit (7 frames), then removed.
  const RgbPicture empty = frame(astronaut, 0, 100, false);
  int removedAt = -1;
  for (int i = 0; i < 12 && removedAt < 0; ++i) {
    run(d, empty);
    if (!d->faces.first)
      removedAt = i;
  }
  EXPECT_GE(removedAt, 6);
  EXPECT_LE(removedAt, 9);
  EXPECT_EQ(run(d, empty), FaceStatus_NoFace);
  // A face that comes back is a new face with an id of its own.
  run(d, frame(astronaut, kStartX, 100));
  ASSERT_EQ(run(d, frame(astronaut, kStartX, 100)), FaceStatus_Ok);
  const auto back = reported(d);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_NE(back[0].faceId, 0);
  EXPECT_NE(back[0].faceId, id);
  FaceDetector_Destroy(d);
}

TEST(Tracking, AFaceSeenOnceIsDroppedWhenMissedAtOnce) {
  const RgbPicture astronaut = LoadAstronaut();
  FaceDetector *d = createTracking(FaceAllocator_Builtin());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(run(d, frame(astronaut, kStartX, 100)), FaceStatus_NoFace);
  ASSERT_NE(d->faces.first, nullptr);
  EXPECT_EQ(run(d, frame(astronaut, 0, 100, false)), FaceStatus_NoFace);
  EXPECT_EQ(d->faces.first, nullptr);
  FaceDetector_Destroy(d);
}

TEST(Tracking, AFollowedFaceLeavingTheSearchRegionIsStillFound) {
  const RgbPicture astronaut = LoadAstronaut();
  // The region is the middle half of the width; the face starts inside it and moves out to the left.
  FaceDetector *d = createTracking(FaceAllocator_Builtin(), nullptr, 50);
  ASSERT_NE(d, nullptr);
  const int start = kWidth / 2 - kCrop / 2;
  std::int32_t id = 0;
  for (int i = 0; i < 12; ++i) {
    const int x = start - 8 * i;
    run(d, frame(astronaut, x, 100));
    if (i == 0)
      continue;
    const auto faces = reported(d);
    ASSERT_EQ(faces.size(), 1u) << i;
    id = id ? id : faces[0].faceId;
    EXPECT_EQ(faces[0].faceId, id) << i;
    EXPECT_EQ(faces[0].missedFrames, 0) << i;
  }
  // The face's centre is now left of the region's edge at 80.
  const DetectorRegion raw = d->faces.first->trackRect;
  EXPECT_LT(raw.x + raw.width / 2, 80);
  FaceDetector_Destroy(d);
}

TEST(Tracking, SizeRangeKeepsTheFullSearchToTheFollowedSizes) {
  const RgbPicture astronaut = LoadAstronaut();
  // A face of half the size is followed first; one of full size joins it at the right.
  const RgbPicture small = halved(frame(astronaut, 0, 100));
  const RgbPicture big = frame(astronaut, 170, 100);
  RgbPicture first = frame(astronaut, 0, 100, false), both = big;
  for (int y = 0; y < kCrop / 2; ++y)
    for (int x = 0; x < kCrop / 2; ++x) {
      const std::uint8_t *s = &small.pixels[(std::size_t(kTop / 2 + y) * small.width + x) * 3];
      first.set(20 + x, 70 + y, s[0], s[1], s[2]);
      both.set(20 + x, 70 + y, s[0], s[1], s[2]);
    }
  for (const std::uint32_t options : {0u, 0x40u}) {
    FaceDetectorParams params{};
    params.size = 8;
    params.options = FaceDetectorOption_Tracking | options;
    FaceDetector *d = nullptr;
    ASSERT_EQ(FaceDetector_Create(FaceAllocator_Builtin(), &params, &d, nullptr), 0);
    for (int i = 0; i < 4; ++i)
      run(d, first);
    ASSERT_EQ(reported(d).size(), 1u) << options;
    for (int i = 0; i < 8; ++i)
      run(d, both);
    EXPECT_EQ(reported(d).size(), options ? 1u : 2u) << options;
    FaceDetector_Destroy(d);
  }
}

namespace {

struct StopAt {
  int phase;
  int calls = 0;
};

std::int32_t stopInPhase(void *data, std::int32_t phase, std::int32_t) {
  auto *stop = static_cast<StopAt *>(data);
  if (phase != stop->phase)
    return 0;
  ++stop->calls;
  return 1;
}

} // namespace

TEST(Tracking, StoppedFrameKeepsTheFollowedFaces) {
  const RgbPicture astronaut = LoadAstronaut();
  for (int phase = 0; phase < 3; ++phase) {
    FaceDetector *d = createTracking(FaceAllocator_Builtin());
    ASSERT_NE(d, nullptr);
    run(d, frame(astronaut, kStartX, 100));
    ASSERT_EQ(run(d, frame(astronaut, kStartX + kSpeed, 100)), FaceStatus_Ok);
    const std::int32_t id = reported(d).at(0).faceId;
    StopAt stop{phase};
    EXPECT_EQ(run(d, frame(astronaut, kStartX + 2 * kSpeed, 100), stopInPhase, &stop), -2) << phase;
    EXPECT_GE(stop.calls, 1) << phase;
    const auto faces = reported(d);
    ASSERT_EQ(faces.size(), 1u) << phase;
    EXPECT_EQ(faces[0].faceId, id) << phase;
    FaceDetector_Destroy(d);
  }
}

TEST(Tracking, EmptyFramesRotateTheSkinMode) {
  FaceDetectorParams p{};
  p.size = 8;
  p.options = FaceDetectorOption_Tracking | FaceDetectorOption_SkinGuidance;
  FaceDetector *d = nullptr;
  ASSERT_EQ(FaceDetector_Create(FaceAllocator_Builtin(), &p, &d, nullptr), 0);
  const RgbPicture empty = frame(LoadAstronaut(), 0, 100, false);
  const int expected[] = {2, 2, 1, 2, 1, 2, 1, 0, 2, 2};
  const int darkness[] = {0, 0, 0, 0, 0, 0, 4, 4, 0, 0};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(run(d, empty), FaceStatus_NoFace);
    ASSERT_EQ(d->imageStats.skinEnabled, 1) << i;
    EXPECT_EQ(d->imageStats.skinMode, expected[i]) << i;
    EXPECT_EQ(d->imageStats.lightingMode, darkness[i]) << i;
  }
  // A dark picture keeps its own class through the rotation.
  const RgbPicture dark(96, 96, 12, 12, 12);
  for (int i = 0; i < 8; ++i) {
    run(d, dark);
    EXPECT_EQ(d->imageStats.lightingMode, 1) << i;
  }
  // Light again (the rotation at its third frame): the dark class and its tolerance go.
  run(d, RgbPicture(96, 96, 150, 120, 100));
  EXPECT_EQ(d->imageStats.lightingMode, 0);
  EXPECT_EQ(d->tolerance, 0);
  FaceDetector_Destroy(d);
}

TEST(Tracking, DarkFollowedFacesChooseTheDarkClassesAndALongerAge) {
  const RgbPicture astronaut = LoadAstronaut();
  const RgbPicture p = halved(frame(astronaut, kStartX, 100));
  for (const int mean : {100, 30, 10}) {
    FaceDetector *d = createTracking(FaceAllocator_Builtin());
    ASSERT_NE(d, nullptr);
    run(d, p);
    ASSERT_NE(d->faces.first, nullptr);
    d->faces.first->lumaMean = mean;
    run(d, p);
    EXPECT_EQ(d->imageStats.lightingMode, mean >= 40 ? 0 : mean >= 20 ? 2 : 1) << mean;
    FaceDetector_Destroy(d);
  }
}

TEST(Tracking, FramesTakeTheCallersTimingAndRefuseAReservedPointer) {
  FaceDetector *d = createTracking(FaceAllocator_Builtin());
  ASSERT_NE(d, nullptr);
  const RgbPicture p(64, 64, 90, 90, 90);
  const FaceDetectorImage input = p.input();
  FaceDetectorTiming timing{};
  timing.timeBudget = 100;
  timing.measuredTime = 50;
  EXPECT_EQ(FaceDetector_DetectEx(d, &input, nullptr, nullptr, &timing), FaceStatus_NoFace);
  // Frames well under the budget spread the scan over fewer frames, down to one.
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(FaceDetector_DetectEx(d, &input, nullptr, nullptr, &timing), FaceStatus_NoFace);
  EXPECT_EQ(d->effort.activeFramesPerScan, 1u);
  EXPECT_EQ(d->cycleLength, 1);
  timing.reserved = &timing;
  EXPECT_EQ(FaceDetector_DetectEx(d, &input, nullptr, nullptr, &timing), -6);
  FaceDetector_Destroy(d);
}

TEST(Tracking, FailingAllocatorGivesOutOfMemoryAndLeavesNothing) {
  const RgbPicture astronaut = LoadAstronaut();
  const RgbPicture frames[2] = {halved(frame(astronaut, kStartX, 100)),
                                halved(frame(astronaut, kStartX + kSpeed, 100))};
  FaceTestAllocator counting;
  FaceTestAllocator_Init(&counting, 0);
  {
    FaceDetector *d = createTracking(FaceTestAllocator_Base(&counting));
    ASSERT_NE(d, nullptr);
    for (const RgbPicture &p : frames)
      run(d, p);
    // The second frame follows the face found in the first.
    EXPECT_EQ(reported(d).size(), 1u);
    FaceDetector_Destroy(d);
  }
  const std::uint32_t total = counting.allocations.load();
  ASSERT_GT(total, 0u);
  EXPECT_EQ(counting.liveBlocks.load(), 0);
  int outOfMemory = 0;
  for (std::uint32_t failAt = 1; failAt <= total; ++failAt) {
    FaceTestAllocator_Init(&counting, failAt);
    std::int32_t code = 0;
    FaceDetector *d = createTracking(FaceTestAllocator_Base(&counting), &code);
    if (!d) {
      EXPECT_EQ(code, FaceStatus_OutOfMemory) << failAt;
      ++outOfMemory;
    } else {
      for (const RgbPicture &p : frames) {
        const std::int32_t result = run(d, p);
        EXPECT_TRUE(result == 0 || result == FaceStatus_NoFace || result == FaceStatus_OutOfMemory)
            << failAt << " " << result;
        outOfMemory += result == FaceStatus_OutOfMemory;
      }
      FaceDetector_Destroy(d);
    }
    EXPECT_EQ(counting.liveBlocks.load(), 0) << failAt;
  }
  EXPECT_GT(outOfMemory, 0);
}

TEST(Tracking, EntriesSearchThePosesFirst) {
  FaceDetector *d = createTracking(FaceAllocator_Builtin());
  ASSERT_NE(d, nullptr);
  const std::int16_t rolls[] = {0, 0, 0, 0, 90, 0, -90, 0, 45, 0, -45};
  const std::int16_t poses[] = {0, 45, 90, 0, 0, 0, 0, 0, 0, 0, 0};
  ASSERT_EQ(d->entryCount, 11);
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(d->entryRolls[i], rolls[i]) << i;
    EXPECT_EQ(d->entryPoses[i], poses[i]) << i;
  }
  FaceDetector_Destroy(d);
  // Without either pose there is no leading upright entry.
  FaceDetectorParams p{};
  p.size = 8;
  p.options = FaceDetectorOption_Tracking | FaceDetectorOption_NoHalfProfile | FaceDetectorOption_NoProfile;
  ASSERT_EQ(FaceDetector_Create(FaceAllocator_Builtin(), &p, &d, nullptr), 0);
  EXPECT_EQ(d->entryCount, 8);
  FaceDetector_Destroy(d);
}

TEST(Tracking, GridPhaseMovesOnEveryCycleAndWraps) {
  FaceDetector *d = createTracking(FaceAllocator_Builtin());
  ASSERT_NE(d, nullptr);
  // Tracking's coarse step of 7 has nine sub-positions of 3 x 3.
  const RgbPicture p(128, 128, 90, 90, 90);
  std::vector<std::int32_t> phases;
  for (int i = 0; i < 11; ++i) {
    run(d, p);
    phases.push_back(d->gridPhase);
  }
  EXPECT_EQ(d->coarseStep, 7);
  EXPECT_EQ(d->fineStep, 4);
  EXPECT_EQ(phases, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 1}));
  // A 60-pixel frame scales both steps by a half: 4 (two sub-positions a side) and 2.
  const RgbPicture small(60, 60, 90, 90, 90);
  run(d, small);
  EXPECT_EQ(d->coarseStep, 4);
  EXPECT_EQ(d->fineStep, 2);
  for (int i = 0; i < 5; ++i) {
    run(d, small);
    EXPECT_LT(d->gridPhase, 4);
  }
  FaceDetector_Destroy(d);
}

TEST(Tracking, MiddleFramesOfAStableCycleSearchTheRingAroundTheFace) {
  const RgbPicture astronaut = LoadAstronaut();
  const RgbPicture p = halved(frame(astronaut, kStartX, 100));
  FaceDetectorParams params{};
  params.size = 80;
  params.options = FaceDetectorOption_Tracking | FaceDetectorOption_AngleReuse;
  params.framesPerScan = 5;
  params.minFramesPerScan = 3;
  FaceDetector *d = nullptr;
  ASSERT_EQ(FaceDetector_Create(FaceAllocator_Builtin(), &params, &d, nullptr), 0);
  int ringFrames = 0;
  for (int i = 0; i < 24; ++i) {
    const std::int32_t before = d->angleRingNext;
    ASSERT_EQ(run(d, p), i == 0 ? FaceStatus_NoFace : FaceStatus_Ok) << i;
    const std::int32_t frameOfCycle = d->cycleFrame - 1;
    ASSERT_NE(d->faces.first, nullptr);
    if (d->angleRingCount == 0) {
      // No face was followed long enough at the cycle's start.
      EXPECT_LT(i, 16) << i;
      continue;
    }
    EXPECT_EQ(d->angleRing[0], 30);
    EXPECT_EQ(d->angleRing[1], -30);
    const bool middle = frameOfCycle > 0 && frameOfCycle < d->cycleLength - 1;
    // A cycle starts the ring afresh; its middle frames take the next angle.
    if (frameOfCycle == 0)
      EXPECT_EQ(d->angleRingNext, 0) << i;
    else
      EXPECT_EQ(d->angleRingNext != before, middle) << i;
    ringFrames += middle;
  }
  EXPECT_GE(ringFrames, 2);
  // The face is still the one followed from the start.
  EXPECT_EQ(reported(d).size(), 1u);
  FaceDetector_Destroy(d);
}

TEST(Tracking, AMissedFaceWalksTowardItsProfilesWhileItStillLooksLikeItself) {
  FaceDetector *d = createTracking(FaceAllocator_Builtin());
  ASSERT_NE(d, nullptr);
  // A bright 40-pixel square on a dark ground stands for the face.
  GreyPicture p(160, 120, 50);
  for (int y = 40; y < 80; ++y)
    for (int x = 40; x < 80; ++x)
      p.at(x, y) = 200;
  const FaceDetectorImage input = p.input();
  FaceDetector_DetectEx(d, &input, nullptr, nullptr, nullptr);
  const struct {
    const char *name;
    DetectorRegion target, reached;
  } cases[] = {
      {"moves all the way", {64, 40, 40, 40}, {64, 40, 40, 40}},
      // Past 26 pixels less than 35 % of the box is bright.
      {"stops where the face ends", {76, 40, 40, 40}, {66, 40, 40, 40}},
      // Growing stops at twice the area the face started with.
      {"grows to the area limit", {30, 30, 60, 60}, {32, 32, 56, 56}},
      {"stays", {40, 40, 40, 40}, {40, 40, 40, 40}},
  };
  for (const auto &c : cases) {
    FaceNode f{};
    f.trackRect = f.lastRawRect = DetectorRegion{40, 40, 40, 40};
    f.startArea = 1600;
    f.lumaLow = 150;
    f.lumaHigh = 255;
    f.lumaMean = 200;
    f.missedFrames = 1;
    const DetectorRegion r = FaceDetector_WalkTrackedBox(d, &f, c.target);
    EXPECT_EQ(r.x, c.reached.x) << c.name;
    EXPECT_EQ(r.y, c.reached.y) << c.name;
    EXPECT_EQ(r.width, c.reached.width) << c.name;
    EXPECT_EQ(r.height, c.reached.height) << c.name;
    EXPECT_EQ(f.trackRect.x, r.x) << c.name;
    EXPECT_EQ(f.trackRect.width, r.width) << c.name;
  }
  FaceDetector_Destroy(d);
}

TEST(Tracking, FramesWithinACycleConvertOnlyTheFacesBand) {
  const RgbPicture astronaut = LoadAstronaut();
  const RgbPicture plain = halved(frame(astronaut, kStartX, 100));
  // The same frame with a white corner far from the face.
  RgbPicture marked = plain;
  for (int y = 88; y < 100; ++y)
    for (int x = 146; x < 160; ++x)
      marked.set(x, y, 255, 255, 255);
  FaceDetectorParams params{};
  params.size = 80;
  params.options = FaceDetectorOption_Tracking;
  params.framesPerScan = 5;
  params.minFramesPerScan = 3;
  FaceDetector *d = nullptr;
  ASSERT_EQ(FaceDetector_Create(FaceAllocator_Builtin(), &params, &d, nullptr), 0);
  for (int i = 0; i < 12 && !(d->faces.first && d->cycleFrame < d->cycleLength); ++i)
    run(d, plain);
  ASSERT_NE(d->faces.first, nullptr);
  ASSERT_LT(d->cycleFrame, d->cycleLength);
  const DetectorRegion band = d->conversionRect;
  ASSERT_GT(band.width, 0);
  EXPECT_EQ(band.x % 2, 0);
  EXPECT_EQ(band.y % 2, 0);
  EXPECT_LT(band.x + band.width, 146);
  auto luma = [&](int x, int y) { return d->workingImage.data[y * d->workingImage.width + x]; };
  const std::uint8_t before = luma(150, 95);
  ASSERT_LT(before, 250);
  // The full search's integrals stay those of the cycle's first frame.
  const DetectorPlane &kept = d->alternatePlanes[1];
  const std::vector<std::uint8_t> integrals(kept.data, kept.data + std::size_t(kept.width) * kept.height * 4);
  const std::int32_t id = d->faces.first->faceId;
  EXPECT_EQ(run(d, marked), FaceStatus_Ok);
  ASSERT_NE(d->cycleFrame, 1) << "the frame started a cycle";
  EXPECT_EQ(luma(150, 95), before);
  EXPECT_TRUE(std::equal(integrals.begin(), integrals.end(), kept.data));
  // The face in the band was taken from the new frame and is still followed.
  ASSERT_NE(d->faces.first, nullptr);
  EXPECT_EQ(d->faces.first->faceId, id);
  // The next cycle converts the whole frame.
  for (int i = 0; i < 6 && d->cycleFrame != 1; ++i)
    run(d, marked);
  ASSERT_EQ(d->cycleFrame, 1);
  EXPECT_GE(luma(150, 95), 250);
  FaceDetector_Destroy(d);
}

TEST(Tracking, FollowedFacesAreScaledWithTheInput) {
  const RgbPicture astronaut = LoadAstronaut();
  FaceDetector *d = createTracking(FaceAllocator_Builtin());
  ASSERT_NE(d, nullptr);
  run(d, frame(astronaut, kStartX, 100));
  ASSERT_EQ(run(d, frame(astronaut, kStartX, 100)), FaceStatus_Ok);
  const FaceNode big = reported(d).at(0);
  // The same scene at half the size: the face goes on with its id at half its box.
  ASSERT_EQ(run(d, halved(frame(astronaut, kStartX, 100))), FaceStatus_Ok);
  const auto faces = reported(d);
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_EQ(faces[0].faceId, big.faceId);
  EXPECT_EQ(faces[0].missedFrames, 0);
  EXPECT_NEAR(faces[0].rect.x + faces[0].rect.width / 2, (big.rect.x + big.rect.width / 2) / 2, 4);
  EXPECT_NEAR(faces[0].rect.y + faces[0].rect.height / 2, (big.rect.y + big.rect.height / 2) / 2, 4);
  // The two boxes come from scale levels of their own, up to two steps of 1.1 apart (82 and 49 wide).
  EXPECT_NEAR(faces[0].rect.width, big.rect.width / 2, 10);
  FaceDetector_Destroy(d);
}

TEST(Tracking, TheUnitWordFollowsTheCycle) {
  const RgbPicture astronaut = LoadAstronaut();
  const RgbPicture p = halved(frame(astronaut, kStartX, 100));
  FaceDetectorParams params{};
  params.size = 80;
  params.options = FaceDetectorOption_Tracking;
  params.framesPerScan = 5;
  params.minFramesPerScan = 3;
  FaceDetector *d = nullptr;
  ASSERT_EQ(FaceDetector_Create(FaceAllocator_Builtin(), &params, &d, nullptr), 0);
  // Without faces a cycle spreads over all its frames.
  run(d, p);
  EXPECT_EQ(d->effort.cycleShare, 1);
  EXPECT_EQ(d->cycleLength, 3);
  // With a followed face the next cycles leave their last frame to it.
  for (int i = 0; i < 8; ++i)
    run(d, p);
  ASSERT_NE(d->faces.first, nullptr);
  EXPECT_GT(d->cycleLength, 1);
  EXPECT_EQ(d->effort.cycleShare, 100);
  // Once the face is gone the cycle spreads again.
  const RgbPicture empty = halved(frame(astronaut, 0, 100, false));
  for (int i = 0; i < 20 && d->faces.first; ++i)
    run(d, empty);
  ASSERT_EQ(d->faces.first, nullptr);
  run(d, empty);
  EXPECT_EQ(d->effort.cycleShare, 1);
  EXPECT_EQ(d->cycleLength, 3);
  FaceDetector_Destroy(d);
}

namespace {

DetectorRegion scaledAbout(const DetectorRegion &r, std::int32_t side) {
  return DetectorRegion{r.x + r.width / 2 - side / 2, r.y + r.height / 2 - side / 2, side, side};
}

} // namespace

TEST(Tracking, TheSearchAroundAFaceFindsItAgainNearItsBox) {
  const RgbPicture astronaut = LoadAstronaut();
  const RgbPicture p = frame(astronaut, kStartX, 100);
  FaceDetector *d = createTracking(FaceAllocator_Builtin());
  ASSERT_NE(d, nullptr);
  run(d, p);
  ASSERT_NE(d->faces.first, nullptr);
  const DetectorRegion seen = d->faces.first->trackRect;
  const std::int32_t side = (seen.width + seen.height) / 2;
  const DetectorRegion face = scaledAbout(seen, side);
  const struct {
    const char *name;
    DetectorRegion box;
  } cases[] = {
      {"on the face", face},
      {"moved a tenth", DetectorRegion{face.x + side / 10, face.y - side / 10, side, side}},
      {"a fifth larger", scaledAbout(face, side * 6 / 5)},
      {"a fifth smaller", scaledAbout(face, side * 4 / 5)},
  };
  for (const auto &c : cases) {
    FaceDetector_ClearFaces(d);
    EXPECT_EQ(FaceDetector_SearchAroundFace(d, c.box, 0, 0, 4, 0), 1) << c.name;
    const FaceNode *f = d->faces.first;
    ASSERT_NE(f, nullptr) << c.name;
    EXPECT_EQ(f->next, nullptr) << c.name;
    const DetectorRegion &r = f->trackRect;
    EXPECT_NEAR(r.x + r.width / 2, face.x + side / 2, side / 6) << c.name;
    EXPECT_NEAR(r.y + r.height / 2, face.y + side / 2, side / 6) << c.name;
    EXPECT_EQ(r.width, r.height) << c.name;
    // One of the three sizes tried around the box.
    EXPECT_GE(r.width * 4, side * 3) << c.name;
    EXPECT_LE(r.width * 3, side * 4) << c.name;
    EXPECT_GE(f->score, 350) << c.name;
    EXPECT_EQ(f->callerValue, f->score / 4) << c.name;
    EXPECT_EQ(f->eyeEarlyStop, 1) << c.name;
    EXPECT_EQ(f->detectAngle, 0) << c.name;
  }
  // Where the box holds no face, or the face is gone, nothing is added.
  FaceDetector_ClearFaces(d);
  EXPECT_EQ(FaceDetector_SearchAroundFace(
                d, DetectorRegion{kWidth - side - 10, kHeight - side - 10, side, side}, 0, 0, 4, 0),
            0);
  EXPECT_EQ(FaceDetector_SearchAroundFace(d, DetectorRegion{face.x, face.y, side, side + 2}, 0, 0, 4, 0), 0);
  EXPECT_EQ(d->faces.first, nullptr);
  run(d, frame(astronaut, 0, 100, false));
  FaceDetector_ClearFaces(d);
  EXPECT_EQ(FaceDetector_SearchAroundFace(d, face, 0, 0, 4, 0), 0);
  EXPECT_EQ(d->faces.first, nullptr);
  FaceDetector_Destroy(d);
}

TEST(Tracking, TheSearchAroundAFaceSumsItsRingsAndLowersTheThresholdWhenFlagged) {
  // Every window of a textured picture passes a constant model. Around a 22-pixel box the sizes 22, 26
  // and 18 visit squares of 11, 13 and 9 positions a side: 121, 169 and 81 windows.
  GreyPicture p(96, 96, 0);
  std::mt19937 rng(5);
  for (int y = 0; y < 96; ++y)
    for (int x = 0; x < 96; ++x)
      p.at(x, y) = std::uint8_t(100 + rng() % 60);
  const struct {
    const char *name;
    std::int16_t score;
    std::int32_t flag, added, faceScore, hits;
  } cases[] = {
      // 242, 338 and 162: no size reaches 350, and the best of them not even so.
      {"below the threshold", 2, 0, 0, 0, 0},
      // 338 reaches two thirds of it (233); the best window, the first of the first size, with the
      // five checks of 2.
      {"flagged", 2, 1, 1, 348, 174},
      // 363 at the first size, its own best window: added there with its five checks.
      {"the first size suffices", 3, 0, 1, 378, 126},
  };
  for (const auto &c : cases) {
    TestCascade constant;
    constant.addConstant(c.score, 0);
    TestModels models;
    models.put(CascadePoseFrontal, 0, 22, constant.finish());
    models.put(CascadePoseFrontal, 0, 14, &constant.model);
    FaceDetector *d = createTracking(FaceAllocator_Builtin());
    ASSERT_NE(d, nullptr);
    const FaceDetectorImage input = p.input();
    FaceDetector_DetectEx(d, &input, nullptr, nullptr, nullptr);
    FaceDetector_ClearFaces(d);
    FaceDetector_SetModels(d, &models.tables);
    EXPECT_EQ(FaceDetector_SearchAroundFace(d, DetectorRegion{37, 37, 22, 22}, 0, 0, 1, c.flag), c.added)
        << c.name;
    const FaceNode *f = d->faces.first;
    ASSERT_EQ(f != nullptr, c.added == 1) << c.name;
    if (f) {
      EXPECT_EQ(f->trackRect.x, 37) << c.name;
      EXPECT_EQ(f->trackRect.y, 37) << c.name;
      EXPECT_EQ(f->trackRect.width, 22) << c.name;
      EXPECT_EQ(f->score, c.faceScore) << c.name;
      EXPECT_EQ(f->hitCount, c.hits) << c.name;
    }
    FaceDetector_Destroy(d);
  }
  EXPECT_EQ(FaceDetector_AroundFaceThreshold(0), 350);
  EXPECT_EQ(FaceDetector_AroundFaceThreshold(1), 233);
}

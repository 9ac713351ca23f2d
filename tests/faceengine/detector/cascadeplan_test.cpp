#include <array>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "faceengine/detector/cascadeplan.h"
#include "faceengine/detector/integralimages.h"
#include "faceengine/kit/facetestallocator.h"
#include "tests/faceengine/detector/detectortestkit.h"

namespace {

// The astronaut in grey with its integral, so that windows on her face pass whole cascades.
struct Plane {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
  std::vector<std::uint32_t> integral, squared;
  Plane() {
    const RgbPicture picture = LoadAstronaut();
    width = picture.width;
    height = picture.height;
    pixels.resize(std::size_t(width) * height);
    for (std::size_t i = 0; i < pixels.size(); ++i)
      pixels[i] = std::uint8_t(
          (picture.pixels[3 * i] * 77 + picture.pixels[3 * i + 1] * 150 + picture.pixels[3 * i + 2] * 29) >>
          8);
    integral.resize(pixels.size());
    squared.resize(pixels.size());
    FaceDetector_BuildIntegralImages(width, pixels.data(), width, integral.data(), squared.data(), 0, nullptr,
                                     0, 0, width, height);
  }
};

// A window of the plane at (x, y) and the given scale, as the scan sets one up.
WindowContext windowOn(const Plane &plane, int x, int y, std::int32_t scale, int geometry,
                       std::int32_t contrastNormaliser) {
  WindowContext context{};
  context.integralOrigin = plane.integral.data() + std::ptrdiff_t(y) * plane.width + x;
  context.stride = plane.width;
  context.scale = scale;
  context.unitScale = scale >> 10;
  context.rowStep = context.unitScale * plane.width;
  context.baseSize = 22;
  context.contrastNormaliser = contrastNormaliser;
  context.areaNormaliser = std::int32_t((std::int64_t(1) << 30) / (std::int64_t(scale) * scale));
  context.evaluatorSet = &FaceDetector_EvaluatorSets[geometry];
  return context;
}

struct Case {
  const char *name;
  const CascadeModel *model;
  std::int32_t tolerance;
  bool thenFull;
};

// The placed walk gives every window the score or rejection of the general walk, for every geometry,
// scale and tolerance, both variants of both converted models and the pre-checks.
TEST(CascadePlan, WalksLikeTheGeneralWalk) {
  // Misses that can happen change a stage's sum with the order of its records: such walks keep the
  // cascade's order.
  static CascadeModel missable[2] = {FaceDetector_FrontalModels[0], FaceDetector_FrontalModels[1]};
  missable[0].strictSpan = missable[1].strictSpan = 12;
  const Case cases[] = {
      {"frontal short strict", &FaceDetector_FrontalModels[0], 0, false},
      {"frontal short, then full, with misses", &missable[0], 600, true},
      {"frontal full strict", &FaceDetector_FrontalModels[1], 0, false},
      {"frontal short, then full, tolerant", &FaceDetector_FrontalModels[0], 400, true},
      {"profile short, then full, tolerant", &FaceDetector_ProfileModels[0], 900, true},
      {"frontal pre-check strict", &FaceDetector_PreCheckModels[0], 0, false},
      {"half-profile pre-check tolerant", &FaceDetector_PreCheckModels[1], 400, false},
      {"profile pre-check strict", &FaceDetector_ProfilePreCheckModels[0], 0, false},
      {"profile pre-check tolerant", &FaceDetector_ProfilePreCheckModels[0], 900, false},
  };
  const Plane plane;
  ASSERT_GT(plane.width, 200);
  FaceTestAllocator allocator;
  FaceTestAllocator_Init(&allocator, 0);
  std::mt19937 random(3);
  int deep = 0;
  // Strict walks sum corners in one of two ways, by the processor: both are walked.
  for (const bool wide : {true, false})
    for (const Case &c : cases) {
      // Tolerant walks always sum the narrow way.
      if (!wide && c.tolerance > 0)
        continue;
      SCOPED_TRACE(wide ? "wide sums" : "narrow sums");
      FaceDetector_AllowWidePlanWalks(wide);
      CascadePlanCache *cache = nullptr;
      for (int geometry = 0; geometry < EvaluatorGeometryCount; ++geometry) {
        for (std::int32_t scale : {1126, 2458, 4096, 4506}) {
          const std::int32_t side = (scale * 22) >> 10;
          for (int n = 0; n < 120; ++n) {
            // Half the windows near the face (about 100 pixels at 120, 45), the others anywhere.
            int x = int(random() % unsigned(plane.width - side - 1));
            int y = int(random() % unsigned(plane.height - side - 1));
            if (n % 2 && scale > 4000) {
              x = 112 + int(random() % 21) - side / 10;
              y = 35 + int(random() % 21) - side / 10;
            }
            WindowContext context = windowOn(plane, x, y, scale, geometry, 14 + int(random() % 60));
            context.angle = geometry < 4 ? geometry * 90 : 30;
            context.tolerance = c.tolerance;
            CascadePlan *plan =
                FaceDetector_FindPlan(&cache, FaceTestAllocator_Base(&allocator), &context, c.model);
            ASSERT_NE(plan, nullptr) << c.name;
            const std::int32_t expected = FaceDetector_EvaluateCascade(&context, c.model);
            deep += expected >= 0;
            ASSERT_EQ(FaceDetector_WalkPlan(cache, plan, &context, c.model), expected)
                << c.name << ", geometry " << geometry << ", scale " << scale << " at " << x << "," << y;
            if (c.thenFull) {
              // The full variant right after the short one, as the scan's first check follows its pre-check.
              const CascadeModel *full = c.model + 1;
              plan = FaceDetector_FindPlan(&cache, FaceTestAllocator_Base(&allocator), &context, full);
              ASSERT_NE(plan, nullptr);
              ASSERT_EQ(FaceDetector_WalkPlan(cache, plan, &context, full),
                        FaceDetector_EvaluateCascade(&context, full))
                  << c.name << " then full, geometry " << geometry << ", scale " << scale << " at " << x
                  << "," << y;
            }
          }
        }
      }
      FaceDetector_ReleasePlans(&cache, FaceTestAllocator_Base(&allocator));
    }
  FaceDetector_AllowWidePlanWalks(true);
  // Some windows pass whole cascades, so the complement links are walked too.
  EXPECT_GT(deep, 0);
  EXPECT_EQ(allocator.liveBlocks.load(), 0);
}

// The plans walk some stages out of the cascade's order: a shorter run of the same records that ends
// among them, walked after the full one, still gives the general walk's answers.
TEST(CascadePlan, ShorterRunsEndingAmongMovedStagesWalkLikeTheGeneralWalk) {
  const CascadeModel &full = FaceDetector_FrontalModels[1];
  const Plane plane;
  FaceTestAllocator allocator;
  FaceTestAllocator_Init(&allocator, 0);
  std::mt19937 random(5);
  // Ends inside the sixth stage, inside its undoing run, and inside the seventh stage's undoing run.
  for (std::int32_t end : {240, 300, 410}) {
    ASSERT_EQ(full.stageCount, 2);
    CascadeStage stages[2] = {full.stages[0], full.stages[1]};
    CascadeStage &run = stages[stages[0].recordCount > 0 ? 0 : 1];
    run.recordCount = end;
    CascadeModel cut = full;
    cut.stages = stages;
    cut.finalThreshold = static_cast<const BoxClassifier *>(run.records)[end - 1].threshold;
    CascadePlanCache *cache = nullptr;
    int passed = 0;
    for (int n = 0; n < 400; ++n) {
      const std::int32_t scale = n % 2 ? 4096 : 4506;
      const std::int32_t side = (scale * 22) >> 10;
      const int x = n % 4 < 2 ? int(random() % unsigned(plane.width - side - 1)) : 100 + int(random() % 21);
      const int y = n % 4 < 2 ? int(random() % unsigned(plane.height - side - 1)) : 25 + int(random() % 21);
      const WindowContext context = windowOn(plane, x, y, scale, 0, 14 + int(random() % 60));
      for (const CascadeModel *model : {&full, static_cast<const CascadeModel *>(&cut)}) {
        CascadePlan *plan =
            FaceDetector_FindPlan(&cache, FaceTestAllocator_Base(&allocator), &context, model);
        const std::int32_t expected = FaceDetector_EvaluateCascade(&context, model);
        passed += model == &cut && expected >= 0;
        EXPECT_EQ(plan ? FaceDetector_WalkPlan(cache, plan, &context, model) : expected, expected)
            << (model == &full ? "full" : "cut") << " run, " << end << ", at " << x << "," << y;
      }
    }
    FaceDetector_ReleasePlans(&cache, FaceTestAllocator_Base(&allocator));
    EXPECT_GT(passed, 0) << end;
  }
  EXPECT_EQ(allocator.liveBlocks.load(), 0);
}

// A walk after another run of the same records rejected the same window may reject at once: only
// when its run reaches the place of that rejection and the window, contrast and angle are the same.
// Runs of every length follow each other, both ways, over the same and over changed contrasts, with
// walks of other geometries and angles in between.
TEST(CascadePlan, AWalkAfterARejectionOfTheSameWindowWalksLikeTheGeneralWalk) {
  const CascadeModel &full = FaceDetector_ProfileModels[1];
  CascadeStage stages[2] = {full.stages[0], full.stages[1]};
  CascadeStage &run = stages[stages[0].recordCount > 0 ? 0 : 1];
  // Fourteen of the profile cascade's stages.
  run.recordCount = 1417;
  CascadeModel middle = full;
  middle.stages = stages;
  middle.finalThreshold = static_cast<const BoxClassifier *>(run.records)[run.recordCount - 1].threshold;
  // The profile kind's pre-check and the frontal and half-profile ones walk one run in three lengths
  // over the same windows too.
  const std::array<const CascadeModel *, 3> trios[] = {{&FaceDetector_ProfileModels[0], &middle, &full},
                                                       {&FaceDetector_ProfilePreCheckModels[0],
                                                        &FaceDetector_PreCheckModels[0],
                                                        &FaceDetector_PreCheckModels[1]}};
  const Plane plane;
  FaceTestAllocator allocator;
  FaceTestAllocator_Init(&allocator, 0);
  for (const auto &models : trios) {
    CascadePlanCache *cache = nullptr;
    std::mt19937 random(11);
    int shortPassedAfterLongFailed = 0;
    for (int n = 0; n < 600; ++n) {
      const std::int32_t scale = n % 2 ? 4096 : 4506;
      const std::int32_t side = (scale * 22) >> 10;
      const bool face = n % 3 == 0;
      const int x = face ? 100 + int(random() % 21) : int(random() % unsigned(plane.width - side - 1));
      const int y = face ? 25 + int(random() % 21) : int(random() % unsigned(plane.height - side - 1));
      WindowContext first = windowOn(plane, x, y, scale, n % 4 < 2 ? 0 : 4, 14 + int(random() % 60));
      WindowContext second = first;
      if (n % 5 == 0)
        second.contrastNormaliser += 1;
      // Other walks of the window in between, as the scan's other entries make them.
      WindowContext other = first;
      other.evaluatorSet = &FaceDetector_EvaluatorSets[n % 4 < 2 ? 4 : 0];
      WindowContext turned = first;
      turned.angle = 90;
      const CascadeModel *a = models[random() % 3], *b = models[random() % 3];
      for (const auto &[model, context] : {std::pair{a, &first}, std::pair{models[random() % 3], &other},
                                           std::pair{a, &turned}, std::pair{b, &second}}) {
        CascadePlan *plan = FaceDetector_FindPlan(&cache, FaceTestAllocator_Base(&allocator), context, model);
        ASSERT_NE(plan, nullptr);
        const std::int32_t expected = FaceDetector_EvaluateCascade(context, model);
        ASSERT_EQ(FaceDetector_WalkPlan(cache, plan, context, model), expected)
            << (context == &second ? "second" : "first") << " walk at " << x << "," << y << ", runs "
            << (a == models[2]   ? 2
                : a == models[1] ? 1
                                 : 0)
            << " then "
            << (b == models[2]   ? 2
                : b == models[1] ? 1
                                 : 0)
            << " of trio " << (&models - trios);
      }
      shortPassedAfterLongFailed += a != models[0] && b == models[0] &&
                                    FaceDetector_EvaluateCascade(&first, a) < 0 &&
                                    FaceDetector_EvaluateCascade(&second, b) >= 0;
    }
    FaceDetector_ReleasePlans(&cache, FaceTestAllocator_Base(&allocator));
    // Longer runs that reject past the end of the short one come before it, so the place counts.
    EXPECT_GT(shortPassedAfterLongFailed, 0) << "trio " << (&models - trios);
  }
  EXPECT_EQ(allocator.liveBlocks.load(), 0);
}

// Box sums only need their elements modulo 2^32: elements moved by a constant that sets high bits and
// wraps give both walks the answers of the unmoved integral, near the face as well as anywhere.
TEST(CascadePlan, WalksLikeTheGeneralWalkOverWrappingElements) {
  const Plane plane;
  FaceTestAllocator allocator;
  FaceTestAllocator_Init(&allocator, 0);
  std::mt19937 random(11);
  int deep = 0;
  for (const bool wide : {true, false})
    for (std::uint32_t shift : {0x7FFF8000u, 0xFFFFC001u}) {
      SCOPED_TRACE(wide ? "wide sums" : "narrow sums");
      FaceDetector_AllowWidePlanWalks(wide);
      std::vector<std::uint32_t> moved(plane.integral);
      for (std::uint32_t &e : moved)
        e += shift;
      CascadePlanCache *cache = nullptr;
      for (const CascadeModel *model : {&FaceDetector_FrontalModels[1], &FaceDetector_ProfileModels[1]}) {
        for (int geometry = 0; geometry < EvaluatorGeometryCount; ++geometry) {
          const std::int32_t scale = geometry % 2 ? 4506 : 4096;
          const std::int32_t side = (scale * 22) >> 10;
          for (int n = 0; n < 60; ++n) {
            int x = int(random() % unsigned(plane.width - side - 1));
            int y = int(random() % unsigned(plane.height - side - 1));
            if (n % 2) {
              x = 112 + int(random() % 21) - side / 10;
              y = 35 + int(random() % 21) - side / 10;
            }
            WindowContext context = windowOn(plane, x, y, scale, geometry, 14 + int(random() % 60));
            const std::ptrdiff_t at = std::ptrdiff_t(y) * plane.width + x;
            const std::int32_t expected = FaceDetector_EvaluateCascade(&context, model);
            deep += expected >= 0;
            context.integralOrigin = moved.data() + at;
            ASSERT_EQ(FaceDetector_EvaluateCascade(&context, model), expected);
            CascadePlan *plan =
                FaceDetector_FindPlan(&cache, FaceTestAllocator_Base(&allocator), &context, model);
            ASSERT_NE(plan, nullptr);
            ASSERT_EQ(FaceDetector_WalkPlan(cache, plan, &context, model), expected)
                << "geometry " << geometry << " at " << x << "," << y << ", moved by " << shift;
          }
        }
      }
      FaceDetector_ReleasePlans(&cache, FaceTestAllocator_Base(&allocator));
    }
  FaceDetector_AllowWidePlanWalks(true);
  EXPECT_GT(deep, 0);
  EXPECT_EQ(allocator.liveBlocks.load(), 0);
}

// A step whose rise from its low to its high response needs more than 16 bits is left to the general
// walk, which answers both sides of it.
TEST(CascadePlan, StepsRisingBeyondSixteenBitsWalkLikeTheGeneralWalk) {
  TestCascade steep;
  // Left half against right half of the window: blocks of 9 x 18 units on either side of x = 11, from
  // y = 2 (a record places its blocks around the corner of its second one).
  BoxClassifier record{};
  record.kind = BoxEdgeH;
  record.x = 11;
  record.y = 20;
  record.w = 9;
  record.h = 18;
  record.shift = 10;
  record.threshold = 0;
  std::array<std::int16_t, 256> table{};
  for (int i = 0; i < 64; ++i)
    table[std::size_t(i)] = std::int16_t(i < 32 ? -20000 : 20000);
  steep.addBox(record, table);
  const CascadeModel *model = steep.finish();
  const Plane plane;
  FaceTestAllocator allocator;
  FaceTestAllocator_Init(&allocator, 0);
  CascadePlanCache *cache = nullptr;
  std::mt19937 random(7);
  int high = 0, low = 0;
  for (int n = 0; n < 400; ++n) {
    const std::int32_t scale = 2458;
    const std::int32_t side = (scale * 22) >> 10;
    const int x = int(random() % unsigned(plane.width - side - 1)),
              y = int(random() % unsigned(plane.height - side - 1));
    const WindowContext context = windowOn(plane, x, y, scale, 0, 14 + int(random() % 60));
    const std::int32_t expected = FaceDetector_EvaluateCascade(&context, model);
    (expected >= 0 ? high : low) += 1;
    CascadePlan *plan = FaceDetector_FindPlan(&cache, FaceTestAllocator_Base(&allocator), &context, model);
    EXPECT_EQ(plan ? FaceDetector_WalkPlan(cache, plan, &context, model) : expected, expected)
        << x << "," << y;
  }
  FaceDetector_ReleasePlans(&cache, FaceTestAllocator_Base(&allocator));
  EXPECT_GT(high, 0);
  EXPECT_GT(low, 0);
  EXPECT_EQ(allocator.liveBlocks.load(), 0);
}

// Models the plans cannot hold, and memory that runs out, leave the windows to the general walk.
TEST(CascadePlan, OtherModelsAndShortMemoryGetNoPlan) {
  TestCascade patterns;
  patterns.addConstant(1, 1);
  const CascadeModel *patternModel = patterns.finish();
  std::uint32_t integral[32 * 32] = {};
  WindowContext context{};
  context.integralOrigin = integral;
  context.stride = 32;
  context.scale = 1024;
  context.baseSize = 22;
  context.evaluatorSet = &FaceDetector_EvaluatorSets[0];
  FaceTestAllocator allocator;
  FaceTestAllocator_Init(&allocator, 0);
  CascadePlanCache *cache = nullptr;
  EXPECT_EQ(FaceDetector_FindPlan(&cache, FaceTestAllocator_Base(&allocator), &context, patternModel),
            nullptr);
  FaceDetector_ReleasePlans(&cache, FaceTestAllocator_Base(&allocator));
  for (std::uint32_t failAt = 1; failAt <= 3; ++failAt) {
    FaceTestAllocator_Init(&allocator, failAt);
    CascadePlan *plan = FaceDetector_FindPlan(&cache, FaceTestAllocator_Base(&allocator), &context,
                                              &FaceDetector_FrontalModels[1]);
    if (plan) {
      EXPECT_EQ(FaceDetector_WalkPlan(cache, plan, &context, &FaceDetector_FrontalModels[1]),
                FaceDetector_EvaluateCascade(&context, &FaceDetector_FrontalModels[1]));
    }
    FaceDetector_ReleasePlans(&cache, FaceTestAllocator_Base(&allocator));
    EXPECT_EQ(allocator.liveBlocks.load(), 0) << "failing allocation " << failAt;
  }
}

} // namespace

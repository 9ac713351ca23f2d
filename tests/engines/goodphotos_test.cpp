// A good photo keeps its colour where its grey pixels are in doubt: the cast estimate follows the neutral
// surfaces, not a coloured surface beside them that shading makes look grey, and the light's own slight
// lean (a low sun) stays while a cast goes.

#include <cmath>

#include <gtest/gtest.h>

#include "engines/correction/correctionengine.h"
#include "engines/correction/tintestimate.h"
#include "tests/engines/enginetestsupport.h"

using namespace enginetest;

namespace {

// A lit wall of a pale warm paint over the left `wallColumns` and grey stone over the rest, both shaded
// from deep shade to bright light with a fine ripple (texture in every tone), under a light of the given
// gains (luminance kept), clipped at white.
TestImage wallBesideStone(const double light[3], int wallColumns = 144) {
  const double wall[3] = {0.95, 0.86, 0.72};
  const double stone[3] = {0.8, 0.8, 0.8};
  return shadedSurfaces(wall, stone, wallColumns, light);
}

} // namespace

TEST(GoodPhotos, AWarmWallBesideGreyStoneKeepsItsWarmthAndComesBackFromAWarmCast) {
  vtlengine::CorrectionEngine engine;
  const double neutral[3] = {1.0, 1.0, 1.0};
  const double warm[3] = {1.3, 1.0, 0.7};
  const TestImage good = wallBesideStone(neutral);
  const TestImage cast = wallBesideStone(warm);
  bool detected = true;
  const vtlengine::CastEstimate own = castEstimateOf(engine, good, &detected);
  EXPECT_LT(removedShift(own), 0.03) << "estimate " << own.magnitude << ", confidence " << own.confidence;
  EXPECT_FALSE(detected);
  const Corrected kept = correct(engine, good, automaticWithTint());
  ASSERT_EQ(kept.result, 0);
  EXPECT_LT(meanDeltaE(kept.image, good), 1.0);
  // The cast is the light's, over both surfaces: it goes, and the wall is warm again as it was.
  const Corrected back = correct(engine, cast, automaticWithTint());
  ASSERT_EQ(back.result, 0);
  EXPECT_LT(meanDeltaE(back.image, good), 0.4 * meanDeltaE(cast, good));
}

TEST(GoodPhotos, ASlightLeanOfTheLightStaysAndACastGoes) {
  vtlengine::CorrectionEngine engine;
  struct Case {
    double lean; // log-chromaticity along the daylight line, warm above 0
    bool removed;
  };
  const Case cases[] = {{0.08, false}, {-0.08, false}, {0.3, true}, {-0.3, true}};
  for (const Case &c : cases) {
    const double light[3] = {std::exp(0.5 * c.lean), 1.0, std::exp(-0.866 * c.lean)};
    bool detected = false;
    // Grey stone over the whole picture.
    const vtlengine::CastEstimate e = castEstimateOf(engine, wallBesideStone(light, 0), &detected);
    if (c.removed) {
      EXPECT_GT(vtlengine::castRemovalShare(e, 2), 0.8f) << "lean " << c.lean;
    } else {
      EXPECT_LT(removedShift(e), 0.02) << "lean " << c.lean;
    }
    EXPECT_EQ(detected, c.removed) << "lean " << c.lean;
  }
}

/*
 * Runs small synthetic pictures through the correction engine and measures what happens to their
 * colours: a cast is removed, dull colours gain chroma, skin hues shift. The correction tests
 * start from neutralBlock, switch on one stage, call correct and compare Lab chroma, hue or
 * channel values at fixed pixels before and after. The detection test corrects nothing: it takes
 * profile statistics from the engine and asks tintDetected about them for each mode. The sampled
 * coordinates are tied to the patch layout, so a change of picture size or patch width must move
 * them too.
 */
#include <cmath>
#include <utility>

#include <gtest/gtest.h>

#include "engines/api/vtlengineapi.h"
#include "engines/common/cielab.h"
#include "engines/correction/correctionengine.h"
#include "engines/correction/tintestimate.h"
#include "tests/engines/enginetestsupport.h"

using namespace enginetest;

namespace {

// A grey card (with a grey-scale step wedge around it) lit by an illuminant of the given
// linear colour.
TestImage greyCardUnder(float castR, float castB) {
  // The gains act on linear light and leave green alone, so 1.0, 1.0 gives a neutral picture. The
  // wedge reaches about 0.97 before the gain, so a gain above one can clip its bright end; the
  // card at 0.46 stays far below white.
  return makeImage(240, 160, 0, [=](int x, int y) {
    const double grey =
        (x > 80 && x < 160 && y > 40 && y < 120) ? 0.46 : 0.15 + 0.7 * (x / 240.0) + 0.02 * (y % 7);
    const double l = toLinear(grey);
    return Rgb{static_cast<float>(toSrgb(std::min(1.0, l * castR))), static_cast<float>(toSrgb(l)),
               static_cast<float>(toSrgb(std::min(1.0, l * castB)))};
  });
}

double cardChroma(const TestImage &image) {
  // Pixel (120, 80) is the middle of the card, which spans x 81 to 159 and y 41 to 119. Chroma is
  // the distance from the neutral axis, whichever way the cast leans.
  const Rgb c = image.pixel(120, 80);
  const vtlengine::Lab lab = vtlengine::srgbToLab(c.r, c.g, c.b);
  return std::hypot(lab.a, lab.b);
}

VTLCOREPARAM tintBlock(int mode, float scale) {
  VTLCOREPARAM p = neutralBlock();
  p.bAbnormalTintRemoval = 1;
  p.eTintMode = mode;
  p.fTintScale = scale;
  return p;
}

// The picture is taken by value because it is moved into profileStatsOf; callers keep theirs for
// the next mode.
bool detected(vtlengine::CorrectionEngine &engine, TestImage image, int mode) {
  return vtlengine::tintDetected(profileStatsOf(engine, std::move(image)), mode);
}

} // namespace

TEST(Tint, GreyCardUnderACastComesBackNeutralScaledByTheAmount) {
  vtlengine::CorrectionEngine engine;
  const TestImage warm = greyCardUnder(1.35f, 0.7f);
  const double before = cardChroma(warm);
  // The bounds below are partly relative to this chroma, so they mean something only if the cast
  // is plain to begin with.
  ASSERT_GT(before, 10.0);
  const double full = cardChroma(correct(engine, warm, tintBlock(1, 1.0f)).image);
  const double half = cardChroma(correct(engine, warm, tintBlock(1, 0.5f)).image);
  const double none = cardChroma(correct(engine, warm, tintBlock(1, 0.0f)).image);
  EXPECT_LT(full, 1.5) << "neutral at scale 1";
  // With a starting chroma of 20, for example, half scale must land between 7 and 13.
  EXPECT_NEAR(half, 0.5 * before, 0.15 * before) << "half way at scale 0.5";
  EXPECT_DOUBLE_EQ(none, before);
  // The cool cast the other way round, at every mode.
  const TestImage cool = greyCardUnder(0.75f, 1.3f);
  // This cast is strong enough for every mode, so the mode must not change how completely it goes.
  for (int mode = 0; mode <= 3; ++mode) {
    EXPECT_LT(cardChroma(correct(engine, cool, tintBlock(mode, 1.0f)).image), 1.5) << "mode " << mode;
  }
}

TEST(Tint, DetectionFollowsTheModeThresholds) {
  vtlengine::CorrectionEngine engine;
  // Aggressive and strongest see the slight cast, the default one a clear cast, conservative
  // only a strong cast; nobody sees a cast in a neutral picture.
  const TestImage neutral = greyCardUnder(1.0f, 1.0f);
  const TestImage slight = greyCardUnder(1.035f, 0.97f);
  const TestImage clear = greyCardUnder(1.06f, 0.95f);
  const TestImage strong = greyCardUnder(1.3f, 0.75f);
  struct Case {
    const TestImage *image;
    bool expected[4]; // by mode 0 aggressive, 1 default, 2 conservative, 3 strongest
  };
  // Each row's four answers are indexed by mode, so a retuned threshold shows up as a flip in one
  // column.
  const Case cases[] = {{&neutral, {false, false, false, false}},
                        {&slight, {true, false, false, true}},
                        {&clear, {true, true, false, true}},
                        {&strong, {true, true, true, true}}};
  for (const Case &c : cases) {
    for (int mode = 0; mode <= 3; ++mode) {
      EXPECT_EQ(detected(engine, *c.image, mode), c.expected[mode]) << "mode " << mode;
    }
  }
  EXPECT_LT(vtlengine::tintThreshold(0), vtlengine::tintThreshold(1));
  EXPECT_LT(vtlengine::tintThreshold(1), vtlengine::tintThreshold(2));
}

TEST(Vibrancy, RaisesLowSaturationMoreThanHighAndSparesSkin) {
  vtlengine::CorrectionEngine engine;
  // Three patches: a dull blue-green, a saturated blue, and skin.
  const Rgb dull{0.45f, 0.52f, 0.55f}, vivid{0.15f, 0.25f, 0.85f}, skin{0.85f, 0.64f, 0.52f};
  const TestImage image =
      makeImage(300, 100, 0, [&](int x, int) { return x < 100 ? dull : (x < 200 ? vivid : skin); });
  VTLCOREPARAM p = neutralBlock();
  p.bVibrancy = 1;
  p.iVibrancy = 150;
  const Corrected out = correct(engine, image, p);
  auto chromaGain = [&](int x) {
    const Rgb a = image.pixel(x, 50), b = out.image.pixel(x, 50);
    const vtlengine::Lab la = vtlengine::srgbToLab(a.r, a.g, a.b), lb = vtlengine::srgbToLab(b.r, b.g, b.b);
    // A ratio of 1 means unchanged chroma. The patches are all coloured, so the divisor is not
    // zero.
    return std::hypot(lb.a, lb.b) / std::hypot(la.a, la.b);
  };
  const double dullGain = chromaGain(50), vividGain = chromaGain(150), skinGain = chromaGain(250);
  EXPECT_GT(dullGain, 1.15);
  // Gains are compared by their excess over 1: if the dull patch reaches 1.2, the vivid one must
  // stay below 1.1, and so must skin.
  EXPECT_GT(dullGain - 1.0, 2.0 * (vividGain - 1.0));
  EXPECT_LT(skinGain - 1.0, 0.5 * (dullGain - 1.0));
}

TEST(SkinTone, PullsSkinTowardsANaturalHueAndLeavesOtherColours) {
  vtlengine::CorrectionEngine engine;
  // Pink, ruddy and sallow skin, and colours that are not skin: a leaf and a saturated red.
  const Rgb pinkSkin{0.86f, 0.6f, 0.6f}, ruddySkin{0.85f, 0.55f, 0.6f}, sallowSkin{0.75f, 0.72f, 0.5f};
  const Rgb leaf{0.2f, 0.5f, 0.2f}, red{0.8f, 0.1f, 0.1f};
  const Rgb patches[] = {pinkSkin, leaf, sallowSkin, red, ruddySkin};
  const TestImage image = makeImage(500, 80, 0, [&](int x, int) { return patches[x / 100]; });
  VTLCOREPARAM p = neutralBlock();
  p.bInfrared = 1;
  p.fInfrared = 1.0f;
  const Corrected out = correct(engine, image, p);
  auto hue = [](Rgb c) {
    const vtlengine::Lab lab = vtlengine::srgbToLab(c.r, c.g, c.b);
    // The angle is in radians and compared directly, which works because these skin hues lie well
    // away from the jump of atan2 at plus or minus pi.
    return std::atan2(lab.b, lab.a);
  };
  EXPECT_GT(hue(out.image.pixel(50, 40)), hue(pinkSkin) + 0.05) << "towards yellow-orange skin";
  EXPECT_GT(hue(out.image.pixel(450, 40)), hue(ruddySkin) + 0.05) << "towards yellow-orange skin";
  EXPECT_LT(hue(out.image.pixel(250, 40)), hue(sallowSkin) - 0.05) << "towards orange skin";
  for (const int x : {150, 350}) {
    const Rgb before = image.pixel(x, 40), after = out.image.pixel(x, 40);
    // One 8-bit level of slack per channel allows for rounding and nothing more.
    EXPECT_NEAR(after.r, before.r, 1.0 / 255.0) << x;
    EXPECT_NEAR(after.g, before.g, 1.0 / 255.0) << x;
    EXPECT_NEAR(after.b, before.b, 1.0 / 255.0) << x;
  }
}

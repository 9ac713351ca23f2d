// Mild casts and tints go where grey surfaces show them, though the surfaces lean a little of their own;
// a scene filled with one colour keeps it; a veil over a dim photo without true black is taken off
// rather than brightened; and a veil over a pale scene is taken off and its whites come back.

#include <cmath>

#include <gtest/gtest.h>

#include "engines/correction/coresettings.h"
#include "engines/correction/correctionengine.h"
#include "engines/correction/tintestimate.h"
#include "engines/correction/toneplan.h"
#include "tests/engines/enginetestsupport.h"

using namespace enginetest;

namespace {

// Surfaces of one linear colour shaded from deep shade to bright light with a fine ripple (texture in
// every tone), under a light of the given gains (luminance kept), clipped at white.
TestImage shadedSurface(const double colour[3], const double light[3]) {
  return shadedSurfaces(colour, colour, 0, light);
}

} // namespace

TEST(MildCast, AMildLightOverGreySurfacesThatLeanALittleGoes) {
  vtlengine::CorrectionEngine engine;
  struct Case {
    const char *name;
    double lean[2];  // the surfaces' own log red/green, log blue/green
    double light[3]; // the cast's gains
  };
  const Case cases[] = {
      // Half a daylight-to-shade mistake, each way, over stone a little yellow or blue of its own.
      {"mild cool light over yellowish stone", {0.0, -0.1}, {std::sqrt(0.75), 1.0, std::sqrt(1.3)}},
      {"mild warm light over bluish stone", {0.0, 0.1}, {std::sqrt(1.3), 1.0, std::sqrt(0.7)}},
  };
  const double neutral[3] = {1.0, 1.0, 1.0};
  for (const Case &c : cases) {
    const double stone[3] = {0.8 * std::exp(c.lean[0]), 0.8, 0.8 * std::exp(c.lean[1])};
    const TestImage good = shadedSurface(stone, neutral);
    const TestImage cast = shadedSurface(stone, c.light);
    // The stone's own lean stays.
    expectLeanKeptAndCastTakenBack(engine, good, cast, 0.7, c.name);
  }
}

TEST(MildCast, FoliageKeepsItsGreenWhereAGreenTintGoes) {
  vtlengine::CorrectionEngine engine;
  const double neutral[3] = {1.0, 1.0, 1.0};
  const double green[3] = {1.0, 1.15, 1.0};
  // Leaves and a meadow, shaded as the stone is, under a neutral light: their green is their own.
  const double leaves[][3] = {{0.08, 0.35, 0.03}, {0.2, 0.4, 0.1}};
  for (const auto &leaf : leaves) {
    const TestImage scene = shadedSurface(leaf, neutral);
    bool detected = true;
    EXPECT_LT(removedShift(castEstimateOf(engine, scene, &detected)), 0.02) << leaf[0];
    EXPECT_FALSE(detected) << leaf[0];
    const Corrected out = correct(engine, scene, automaticWithTint());
    ASSERT_EQ(out.result, 0);
    EXPECT_GT(meanChroma(out.image), 0.85 * meanChroma(scene)) << leaf[0];
  }
  // The same tint over reddish stone goes.
  const double stone[3] = {0.8 * std::exp(0.1), 0.8, 0.8};
  bool detected = false;
  EXPECT_GT(vtlengine::castRemovalShare(castEstimateOf(engine, shadedSurface(stone, green), &detected), 2),
            0.8f);
  EXPECT_TRUE(detected);
}

namespace {

// Foliage, a red and a blue object and a brown ground, shaded below white, with a sheet of paper of the
// linear colour `sheet` in the middle, all under a light of the given gains: no grey surface but the paper.
TestImage colouredSceneWithPaper(const double light[3], const double sheet[3]) {
  const double norm = 0.2126 * light[0] + 0.7152 * light[1] + 0.0722 * light[2];
  return makeImage(240, 160, 0, [&](int x, int y) {
    static const double kColours[4][3] = {
        {0.08, 0.35, 0.03}, {0.7, 0.08, 0.05}, {0.04, 0.2, 0.6}, {0.3, 0.18, 0.08}};
    const double t = sceneRipple(x, y);
    const double *colour = kColours[(x / 60 + y / 80) % 4];
    const bool paper = x >= 100 && x < 124 && y >= 60 && y < 84;
    float c[3];
    for (int k = 0; k < 3; ++k) {
      const double linear = paper ? sheet[k] : colour[k] * (0.05 + 0.6 * std::fmin(1.0, std::fmax(0.0, t)));
      c[k] = static_cast<float>(toSrgb(std::fmin(1.0, linear * light[k] / norm)));
    }
    return Rgb{c[0], c[1], c[2]};
  });
}

TestImage colouredSceneWithPaper(const double light[3], double white) {
  const double sheet[3] = {white, white, white};
  return colouredSceneWithPaper(light, sheet);
}

} // namespace

TEST(MildCast, AGreenOrMagentaTintShowsInTheWhitesOfAColouredScene) {
  vtlengine::CorrectionEngine engine;
  const double neutral[3] = {1.0, 1.0, 1.0};
  bool detected = true;
  EXPECT_LT(removedShift(castEstimateOf(engine, colouredSceneWithPaper(neutral, 0.97), &detected)), 0.02);
  EXPECT_FALSE(detected);
  // A green tint clips the paper's green, and red and blue still show how far it went; a magenta one
  // over a paper a little less bright.
  struct Tint {
    double gains[3];
    double paper;
  };
  const Tint tints[] = {{{1.0, 1.15, 1.0}, 0.97}, {{1.0, 1.0 / 1.15, 1.0}, 0.88}};
  for (const Tint &t : tints) {
    const double *tint = t.gains;
    const TestImage scene = colouredSceneWithPaper(tint, t.paper);
    const vtlengine::CastEstimate e = castEstimateOf(engine, scene, &detected);
    EXPECT_GT(vtlengine::castRemovalShare(e, 2), 0.8f) << "green gain " << tint[1];
    EXPECT_TRUE(detected) << "green gain " << tint[1];
    const Corrected out = correct(engine, scene, automaticWithTint());
    ASSERT_EQ(out.result, 0);
    const Rgb paper = out.image.pixel(112, 72);
    EXPECT_LT(std::fabs(paper.g - 0.5f * (paper.r + paper.b)), 0.03f) << "green gain " << tint[1];
  }
}

namespace {

// A dim indoor photo without true black: low contrast everywhere, its darkest tones an eighth of the
// way up and its whites well below white.
TestImage dimFlatRoom() {
  return makeImage(240, 160, 0, [](int x, int y) {
    const float t = 0.5f + 0.5f * std::sin(x * 0.07f) * std::cos(y * 0.05f) + 0.05f * ((x + 2 * y) % 3 - 1);
    const float e = 0.12f + 0.55f * std::fmin(1.0f, std::fmax(0.0f, t));
    return Rgb{e * 1.02f, e, e * 0.95f};
  });
}

// A pale textured surface close up (weathered boards, a misty bridge): its darkest tones at `floor`, a
// high key, and its brightest grain at white.
TestImage paleBoards(float floor) {
  return makeImage(240, 160, 0, [floor](int x, int y) {
    const float grain = 0.5f + 0.5f * std::sin(x * 0.9f + 3.0f * std::sin(y * 0.13f)) * std::cos(y * 0.31f);
    const float speck = 0.03f * ((x * 7 + y * 3) % 5 - 2) / 2.0f;
    const float e = std::fmin(1.0f, floor + (0.98f - floor) * grain + speck);
    return Rgb{e, e, e};
  });
}

TestImage veiledCopy(const TestImage &in) {
  return makeImage(in.width, in.height, 0, [&](int x, int y) {
    const Rgb c = in.pixel(x, y);
    return Rgb{0.5f * c.r + 0.25f, 0.5f * c.g + 0.25f, 0.5f * c.b + 0.25f};
  });
}

} // namespace

TEST(Haze, AVeilOverAPaleSceneIsTakenOffAndItsWhitesComeBack) {
  vtlengine::CorrectionEngine engine;
  for (const float floor : {0.68f, 0.42f}) {
    const TestImage boards = paleBoards(floor);
    const TestImage veiled = veiledCopy(boards);
    // Whites a stop below white over a floor that high are no pale scene's own: the veil goes, and the
    // whites it dimmed come back, however bright the boards' key; the boards' own pale darkest tones stay.
    const Corrected out = correct(engine, veiled, automaticWithTint());
    ASSERT_EQ(out.result, 0);
    EXPECT_LT(meanDeltaE(out.image, boards), 0.5 * meanDeltaE(veiled, boards)) << floor;
    EXPECT_NEAR(profileStatsOf(engine, out.image).luma.percentile(0.01f),
                profileStatsOf(engine, boards).luma.percentile(0.01f), 0.05f)
        << floor;
    // The pale boards themselves keep their tones.
    const Corrected own = correct(engine, boards, automaticWithTint());
    ASSERT_EQ(own.result, 0);
    EXPECT_LT(meanDeltaE(own.image, boards), 1.0) << floor;
  }
}

TEST(Haze, AVeilOverADimPhotoWithoutTrueBlackIsTakenOffNotBrightened) {
  vtlengine::CorrectionEngine engine;
  const TestImage room = dimFlatRoom();
  // The veil that halves the contrast, the same added to every encoded channel.
  const TestImage veiled = makeImage(room.width, room.height, 0, [&](int x, int y) {
    const Rgb c = room.pixel(x, y);
    return Rgb{0.5f * c.r + 0.25f, 0.5f * c.g + 0.25f, 0.5f * c.b + 0.25f};
  });
  const VTLCOREPARAM block = automaticWithTint();
  const vtlengine::CoreSettings settings =
      vtlengine::readCoreSettings(reinterpret_cast<const std::uint8_t *>(&block));
  // The room's own darkest tones are its own: no black point stretches it.
  EXPECT_LT(vtlengine::planTone(profileStatsOf(engine, room), settings).blackPoint, 0.02f);
  // The veil's floor goes, though its whites are dim.
  EXPECT_GT(vtlengine::planTone(profileStatsOf(engine, veiled), settings).blackPoint, 0.18f);
  // Taken off, the veil leaves the room no brighter than the correction makes the room itself: the
  // dim whites are the room's, not the veil's to be brightened.
  const Corrected out = correct(engine, veiled, automaticWithTint());
  const Corrected own = correct(engine, room, automaticWithTint());
  ASSERT_EQ(out.result, 0);
  ASSERT_EQ(own.result, 0);
  EXPECT_LT(meanLuma(out.image), meanLuma(own.image) + 0.05);
}

TEST(MildCast, AMildWarmLightShowsInAWhiteWhoseGreenStopsJustShortOfWhite) {
  vtlengine::CorrectionEngine engine;
  const double neutral[3] = {1.0, 1.0, 1.0};
  // The paper is at white: under the light its red clips, and its green stops a level or two below white.
  const TestImage good = colouredSceneWithPaper(neutral, 1.0);
  bool detected = true;
  EXPECT_LT(removedShift(castEstimateOf(engine, good, &detected)), 0.02);
  EXPECT_FALSE(detected);
  const double light[3] = {std::sqrt(1.3), 1.0, std::sqrt(0.7)};
  const TestImage cast = colouredSceneWithPaper(light, 1.0);
  const vtlengine::CastEstimate e = castEstimateOf(engine, cast, &detected);
  EXPECT_TRUE(detected);
  EXPECT_GT(vtlengine::castRemovalShare(e, 2), 0.8f);
  // The light's blue against green is read whole.
  EXPECT_NEAR(std::log(e.illuminant[2] / e.illuminant[1]), std::log(std::sqrt(0.7)), 0.03);
  const Corrected out = correct(engine, cast, automaticWithTint());
  ASSERT_EQ(out.result, 0);
  EXPECT_LT(meanDeltaE(out.image, good), 0.5 * meanDeltaE(cast, good));
}

TEST(MildCast, AYellowGlowWhoseGreenStopsJustShortOfItsClippedRedKeepsItsColour) {
  vtlengine::CorrectionEngine engine;
  const double neutral[3] = {1.0, 1.0, 1.0};
  // A glow of its own (a low sun through haze): red past white, green a level or two below it, blue far
  // below. A white under a light that far along the warm arm would have kept green well below red.
  const double glow[3] = {1.3, 0.975, 0.72};
  bool detected = true;
  const TestImage scene = colouredSceneWithPaper(neutral, glow);
  EXPECT_LT(removedShift(castEstimateOf(engine, scene, &detected)), 0.02);
  EXPECT_FALSE(detected);
}

namespace {

// Grey stone shaded through the tones over the left half with a dark brown surface above it, the coloured
// things over the rest, and a white sheet at white across the top rows.
TestImage stoneBelowWhiteSheet(const double light[3]) {
  return thingsBelow(light, [](int x, int y, double t, double c[3]) {
    if (y < 18) {
      c[0] = c[1] = c[2] = 1.0;
      return true;
    }
    if (x < 120 && y < 40) {
      // A dark surface of its own brown in the shadows.
      const double e = 0.05 * (0.5 + t);
      c[0] = 1.2 * e;
      c[1] = e;
      c[2] = 0.8 * e;
      return true;
    }
    if (x < 120) {
      c[0] = c[1] = c[2] = 0.7 * (0.4 + 0.6 * t);
      return true;
    }
    return false;
  });
}

} // namespace

TEST(MildCast, AMagentaTintGoesWhereTheWhitesOnlyBoundItAndTheGreysShowHowFar) {
  vtlengine::CorrectionEngine engine;
  const double neutral[3] = {1.0, 1.0, 1.0};
  const TestImage good = stoneBelowWhiteSheet(neutral);
  bool detected = true;
  EXPECT_LT(removedShift(castEstimateOf(engine, good, &detected)), 0.02);
  EXPECT_FALSE(detected);
  // Magenta clips the sheet's red and blue and leaves its green a little below white: the whites lean
  // magenta by at least that little, the stone by the whole tint.
  const double magenta[3] = {1.0, 1.0 / 1.15, 1.0};
  const TestImage cast = stoneBelowWhiteSheet(magenta);
  const vtlengine::CastEstimate e = castEstimateOf(engine, cast, &detected);
  EXPECT_TRUE(detected);
  EXPECT_GT(vtlengine::castRemovalShare(e, 2), 0.8f);
  EXPECT_NEAR(std::log(e.illuminant[0] / e.illuminant[1]), std::log(1.15), 0.04);
  // The tone steps treat both copies alike once the tint is gone.
  const Corrected out = correct(engine, cast, automaticWithTint());
  const Corrected own = correct(engine, good, automaticWithTint());
  ASSERT_EQ(out.result, 0);
  ASSERT_EQ(own.result, 0);
  EXPECT_LT(meanDeltaE(out.image, own.image), 0.5 * meanDeltaE(cast, good)) << meanDeltaE(own.image, good);
}

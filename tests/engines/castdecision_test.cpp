// The cast decision: a cast (a gain per channel over the whole scene) is found and removed, a scene
// filled with one colour keeps it, and noise on a flat grey surface is not taken for a cast.

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <utility>

#include <gtest/gtest.h>

#include "engines/common/cielab.h"
#include "engines/correction/correctionengine.h"
#include "engines/correction/tintestimate.h"
#include "tests/engines/enginetestsupport.h"

using namespace enginetest;

namespace {

// A scene whose surfaces `surface` gives in linear light from the shading (0..1 at each pixel: a
// smooth pattern with a fine ripple, so that every tone has texture), under a light of the given gains
// (luminance kept), clipped at white.
TestImage shadedScene(const double gains[3], const std::function<void(int, int, double, double *)> &surface) {
  const double norm = 0.2126 * gains[0] + 0.7152 * gains[1] + 0.0722 * gains[2];
  return makeImage(240, 160, 0, [&](int x, int y) {
    const double t = sceneRipple(x, y);
    double c[3];
    surface(x, y, std::fmin(1.0, std::fmax(0.0, t)), c);
    for (int k = 0; k < 3; ++k) {
      c[k] = toSrgb(std::fmin(1.0, c[k] * gains[k] / norm));
    }
    return Rgb{static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2])};
  });
}

const double kWarmLight[3] = {1.3, 1.0, 0.7};

// Surfaces of one linear colour (grey for {1, 1, 1}) lit from deep shade to bright light, under a
// light of the given gains.
TestImage litScene(const double colour[3], const double gains[3]) {
  return shadedScene(gains, [&](int, int, double shade, double *c) {
    for (int k = 0; k < 3; ++k) {
      c[k] = colour[k] * (0.03 + 0.9 * shade);
    }
  });
}

// One encoded colour all over with Gaussian noise of sigma (of 1): in each channel alone, or the same
// in all three as a JPEG's luma noise is.
TestImage noisyFlat(Rgb colour, double sigma, bool sameInAll, unsigned seed) {
  std::mt19937 random(seed);
  std::normal_distribution<double> gauss(0.0, sigma);
  return makeImage(240, 160, 0, [&](int, int) {
    const double common = gauss(random);
    auto n = [&](float c) {
      return static_cast<float>(std::fmin(1.0, std::fmax(0.0, c + (sameInAll ? common : gauss(random)))));
    };
    const float r = n(colour.r), g = n(colour.g), b = n(colour.b);
    return Rgb{r, g, b};
  });
}

// The share of the cast that the conservative mode removes.
float removalShare(vtlengine::CorrectionEngine &engine, TestImage image, bool *detected) {
  return vtlengine::castRemovalShare(castEstimateOf(engine, std::move(image), detected), 2);
}

} // namespace

TEST(CastDecision, AGreySceneUnderACastComesBackNeutral) {
  vtlengine::CorrectionEngine engine;
  const double grey[3] = {0.9, 0.9, 0.9};
  // Warm, cool, green and magenta light, each as strong as a daylight-to-tungsten mistake or less.
  const double lights[][3] = {{1.3, 1.0, 0.7}, {0.75, 1.0, 1.3}, {1.0, 1.15, 1.0}, {1.0, 0.87, 1.0}};
  for (const auto &light : lights) {
    const TestImage scene = litScene(grey, light);
    bool detected = false;
    EXPECT_GT(removalShare(engine, scene, &detected), 0.8f) << light[0] << " " << light[1] << " " << light[2];
    EXPECT_TRUE(detected);
    const Corrected out = correct(engine, scene, automaticWithTint());
    ASSERT_EQ(out.result, 0);
    EXPECT_LT(meanChroma(out.image), 0.3 * meanChroma(scene))
        << light[0] << " " << light[1] << " " << light[2];
  }
}

TEST(CastDecision, ASaturatedOneColourSceneKeepsItsColour) {
  vtlengine::CorrectionEngine engine;
  const double neutral[3] = {1.0, 1.0, 1.0};
  // Foliage, a sunset sky, open water, a warm wooden table and a purple night sky (magenta far
  // beyond any tint), shaded as grey surfaces are.
  const double colours[][3] = {
      {0.08, 0.35, 0.03}, {0.9, 0.3, 0.08}, {0.04, 0.2, 0.6}, {0.55, 0.3, 0.12}, {1.0, 0.65, 0.8}};
  for (const auto &colour : colours) {
    const TestImage scene = litScene(colour, neutral);
    bool detected = true;
    EXPECT_LT(removalShare(engine, scene, &detected), 0.1f)
        << colour[0] << " " << colour[1] << " " << colour[2];
    EXPECT_FALSE(detected);
    const Corrected out = correct(engine, scene, automaticWithTint());
    ASSERT_EQ(out.result, 0);
    EXPECT_GT(meanChroma(out.image), 0.85 * meanChroma(scene))
        << colour[0] << " " << colour[1] << " " << colour[2];
  }
}

TEST(CastDecision, ACastIsFoundBesideColouredObjects) {
  vtlengine::CorrectionEngine engine;
  // Grey surfaces from shade to light with a red and a green object taking a third of the picture,
  // under a warm and a cool light: the objects' shading does not hide the cast of the grey ones.
  for (const double warmth : {1.3, 0.77}) {
    const double light[3] = {warmth, 1.0, 1.0 / warmth};
    const TestImage scene = shadedScene(light, [](int x, int y, double shade, double *c) {
      double colour[3] = {0.9, 0.9, 0.9};
      if (x < 80 && y < 80) {
        colour[0] = 0.7, colour[1] = 0.08, colour[2] = 0.05;
      } else if (x >= 160 && y >= 80) {
        colour[0] = 0.08, colour[1] = 0.35, colour[2] = 0.04;
      }
      for (int k = 0; k < 3; ++k) {
        c[k] = colour[k] * (0.03 + 0.9 * shade);
      }
    });
    bool detected = false;
    EXPECT_GT(removalShare(engine, scene, &detected), 0.8f) << "light " << warmth;
    EXPECT_TRUE(detected) << "light " << warmth;
  }
}

TEST(CastDecision, AShiftOffTheDaylightLineIsTheSubjectsColour) {
  vtlengine::CorrectionEngine engine;
  const double neutral[3] = {1.0, 1.0, 1.0};
  // Surfaces as far from grey as a strong cast moves it, but the way no light does: ginger fur
  // (red without less blue), a blue sky (blue without less red), pale wood (yellow).
  const double colours[][3] = {{0.62, 0.45, 0.42}, {0.42, 0.45, 0.68}, {0.43, 0.45, 0.31}};
  for (const auto &colour : colours) {
    const TestImage scene = litScene(colour, neutral);
    bool detected = true;
    EXPECT_LT(removalShare(engine, scene, &detected), 0.1f)
        << colour[0] << " " << colour[1] << " " << colour[2];
    EXPECT_FALSE(detected);
  }
  // The same distance along the daylight line is a warm light on grey surfaces, and it goes.
  const double warmGrey[3] = {0.9 * 1.3, 0.9, 0.9 * 0.7};
  bool detected = false;
  EXPECT_GT(removalShare(engine, litScene(warmGrey, neutral), &detected), 0.8f);
}

TEST(CastDecision, NoiseOnAFlatSurfaceIsNotTakenForACast) {
  vtlengine::CorrectionEngine engine;
  // Flat grey and a flat, faintly tinted pale wall with sensor-like noise: the noise brings chance
  // contrasts but no cast; the faint tint is the wall's own.
  const Rgb surfaces[] = {{0.5f, 0.5f, 0.5f}, {0.62f, 0.6f, 0.55f}, {0.3f, 0.42f, 0.55f}};
  for (const Rgb &surface : surfaces) {
    for (const bool sameInAll : {false, true}) {
      for (const double sigma : {4.0 / 255.0, 8.0 / 255.0}) {
        const TestImage flat = noisyFlat(surface, sigma, sameInAll, 7u);
        bool detected = true;
        EXPECT_LT(removalShare(engine, flat, &detected), 0.05f)
            << surface.r << " " << surface.g << " " << surface.b << " sigma " << sigma * 255.0 << " "
            << sameInAll;
        EXPECT_FALSE(detected);
      }
    }
  }
}

namespace {

// Grey surfaces lit from `greyLow` to `greyHigh` (linear) under a warm light, with a block of `area`
// pixels a side holding a surface of `colour` lit from `low` to `high`, shaded as the rest is.
TestImage greyWithBlock(double greyLow, double greyHigh, const double colour[3], double low, double high,
                        int area) {
  return shadedScene(kWarmLight, [=](int x, int y, double shade, double *c) {
    const bool inBlock = x >= 20 && x < 20 + area && y >= 20 && y < 20 + area;
    for (int k = 0; k < 3; ++k) {
      c[k] = inBlock ? colour[k] * (low + (high - low) * shade) : greyLow + (greyHigh - greyLow) * shade;
    }
  });
}

} // namespace

TEST(CastDecision, FewPixelsOfAnotherColourInTheShadowsDoNotHideACastButInTheHighlightsTheyDo) {
  vtlengine::CorrectionEngine engine;
  struct Case {
    const char *name;
    double grey[2];
    double colour[3];
    double lit[2];
    int area;
    bool cast;
  };
  const Case cases[] = {
      // A brown coat in deep shade holds all the grey pixels of the shadows, but they are a few of
      // the picture's; the grey surfaces of the mid-tones and highlights show the cast.
      {"brown coat in the shadows", {0.1, 0.75}, {0.4, 0.3, 0.22}, {0.03, 0.17}, 28, true},
      // A sunlit patch of another colour than the grey surfaces is all the picture's highlights: a
      // mixed light, which no single cast removal can mend.
      {"sunlit patch as the highlights", {0.06, 0.2}, {0.75, 0.62, 0.42}, {0.3, 1.0}, 36, false},
  };
  for (const Case &c : cases) {
    const TestImage scene = greyWithBlock(c.grey[0], c.grey[1], c.colour, c.lit[0], c.lit[1], c.area);
    bool detected = !c.cast;
    const float share = removalShare(engine, scene, &detected);
    if (c.cast) {
      EXPECT_GT(share, 0.8f) << c.name;
    } else {
      EXPECT_LT(share, 0.3f) << c.name;
    }
    EXPECT_EQ(detected, c.cast) << c.name;
  }
}

TEST(CastDecision, ASurfaceThatTheCastMovesToNeutralDoesNotHideTheCast) {
  vtlengine::CorrectionEngine engine;
  // A pale blue wall in the shade that a warm light turns exactly grey, beside grey surfaces lit up
  // to the highlights: the grey pixels nearest to neutral are the wall's, the highlights tell the
  // light.
  const double norm = 0.2126 * kWarmLight[0] + 0.7152 * kWarmLight[1] + 0.0722 * kWarmLight[2];
  const TestImage scene = shadedScene(kWarmLight, [&](int x, int, double shade, double *c) {
    for (int k = 0; k < 3; ++k) {
      c[k] = x < 120 ? (0.05 + 0.3 * shade) * norm / kWarmLight[k] : 0.05 + 0.85 * shade;
    }
  });
  bool detected = false;
  const vtlengine::CastEstimate estimate = castEstimateOf(engine, scene, &detected);
  const float share = vtlengine::castRemovalShare(estimate, 2);
  EXPECT_GT(share, 0.6f);
  // The light's own warmth, red over blue about 1.86.
  EXPECT_NEAR(estimate.illuminant[0] / estimate.illuminant[2], 1.3 / 0.7, 0.25);
}

TEST(CastDecision, NoCastIsJudgedFromAPictureWhoseHighlightsClippedWidely) {
  vtlengine::CorrectionEngine engine;
  // Grey surfaces under a warm light, a fifth of them lit past white: what is left of the
  // highlights no longer shows the light surely.
  const TestImage scene = shadedScene(kWarmLight, [](int, int y, double shade, double *c) {
    for (int k = 0; k < 3; ++k) {
      c[k] = y < 32 ? 2.0 : 0.03 + 0.8 * shade;
    }
  });
  bool detected = true;
  EXPECT_LT(removalShare(engine, scene, &detected), 0.1f);
  EXPECT_FALSE(detected);
}

TEST(CastDecision, TheBrightestSliverOfAColouredSurfaceDoesNotSpeakForTheLight) {
  vtlengine::CorrectionEngine engine;
  const double neutral[3] = {1.0, 1.0, 1.0};
  // Grey rocks in the shade beside a blue sea whose brightest ripples just reach the highlights, as
  // a stormy sea lit a little brighter: the few grey pixels of the highlights are the sea's own.
  const double sea[3] = {std::exp(-0.26), 1.0, std::exp(0.46)};
  const TestImage scene = shadedScene(neutral, [&](int x, int, double shade, double *c) {
    for (int k = 0; k < 3; ++k) {
      c[k] = x < 80 ? 0.02 + 0.15 * shade : sea[k] * (0.02 + 0.5 * shade);
    }
  });
  bool detected = true;
  EXPECT_LT(removalShare(engine, scene, &detected), 0.1f);
  EXPECT_FALSE(detected);
  const Corrected out = correct(engine, scene, automaticWithTint());
  ASSERT_EQ(out.result, 0);
  EXPECT_GT(meanChroma(out.image), 0.85 * meanChroma(scene));
}

namespace {

// Coloured surfaces only (foliage, a red and a blue object, a brown ground), shaded below white, with
// a flat patch of `white` (linear, a side of `side` pixels) such as a white shirt or a sheet of
// paper, all under a light of the given gains. `redFall` lowers the patch's red from its top to its
// bottom by that share, as a sky's falls towards the horizon.
TestImage colouredSceneWithWhite(const double gains[3], const double white[3], int side,
                                 double redFall = 0.0) {
  return shadedScene(gains, [=](int x, int y, double shade, double *c) {
    static const double kColours[4][3] = {
        {0.08, 0.35, 0.03}, {0.7, 0.08, 0.05}, {0.04, 0.2, 0.6}, {0.3, 0.18, 0.08}};
    const double *colour = kColours[(x / 60 + y / 80) % 4];
    const bool inWhite = x >= 100 && x < 100 + side && y >= 60 && y < 60 + side;
    for (int k = 0; k < 3; ++k) {
      const double fall = k == 0 ? 1.0 - redFall * (y - 60) / side : 1.0;
      c[k] = inWhite ? white[k] * fall : colour[k] * (0.05 + 0.6 * shade);
    }
  });
}

double meanDeltaEOver(const TestImage &a, const TestImage &b, int x0, int y0, int x1, int y1) {
  double sum = 0.0;
  int n = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const Rgb p = a.pixel(x, y), q = b.pixel(x, y);
      sum += vtlengine::ciede2000(vtlengine::srgbToLab(p.r, p.g, p.b), vtlengine::srgbToLab(q.r, q.g, q.b));
      ++n;
    }
  }
  return sum / n;
}

} // namespace

TEST(CastDecision, TheWhitesOfAColouredSceneTellTheLight) {
  vtlengine::CorrectionEngine engine;
  const double neutral[3] = {1.0, 1.0, 1.0};
  const double white[3] = {0.97, 0.97, 0.97};
  const TestImage reference = colouredSceneWithWhite(neutral, white, 24);
  // A warm light clips the white's red, a cool one its green and blue: the channels that did not
  // clip still tell how far the light moved it.
  const double lights[][3] = {{1.3, 1.0, 0.7}, {0.75, 1.0, 1.3}};
  for (const auto &light : lights) {
    const TestImage scene = colouredSceneWithWhite(light, white, 24);
    bool detected = false;
    EXPECT_GT(removalShare(engine, scene, &detected), 0.8f) << light[0];
    EXPECT_TRUE(detected) << light[0];
    const Corrected out = correct(engine, scene, automaticWithTint());
    ASSERT_EQ(out.result, 0);
    // The white comes back white, though the light clipped one of its channels, and the coloured
    // surfaces come back to their own colours.
    const Rgb w = out.image.pixel(112, 72);
    const vtlengine::Lab lab = vtlengine::srgbToLab(w.r, w.g, w.b);
    EXPECT_LT(std::hypot(lab.a, lab.b), 2.0) << light[0];
    EXPECT_LT(meanDeltaEOver(out.image, reference, 0, 0, 60, 60), 3.0) << light[0];
    EXPECT_LT(meanDeltaEOver(out.image, reference, 60, 0, 100, 60), 3.0) << light[0];
  }
}

TEST(CastDecision, WhitesThatCannotBeALightsKeepTheirColour) {
  vtlengine::CorrectionEngine engine;
  struct Case {
    const char *name;
    double light[3];
    double white[3];
    int side;
    double redFall;
  };
  const Case cases[] = {
      // Paper or a pale wall that is a little warm of its own.
      {"slightly warm white", {1.0, 1.0, 1.0}, {0.97 * 1.07, 0.97, 0.97 * 0.93}, 24, 0.0},
      // A bright sky or water, cyan-white and clipped over a third of the picture, its red falling
      // towards the horizon (one red level all over is a white whose red a cool light dimmed).
      {"wide bright sky", {1.0, 1.0, 1.0}, {0.8, 1.1, 1.3}, 90, 0.25},
      // A dim picture: its brightest surface is far below white, whatever its colour.
      {"dim white under a warm light", {1.3, 1.0, 0.7}, {0.45, 0.45, 0.45}, 24, 0.0},
      // Yellow highlights (a lamp's glow) with green clipped too: nothing tells how yellow.
      {"clipped yellow", {1.0, 1.0, 1.0}, {1.3, 1.1, 0.6}, 24, 0.0},
  };
  for (const Case &c : cases) {
    const TestImage scene = colouredSceneWithWhite(c.light, c.white, c.side, c.redFall);
    bool detected = true;
    EXPECT_LT(removalShare(engine, scene, &detected), 0.1f) << c.name;
    EXPECT_FALSE(detected) << c.name;
  }
}

// A tan surface, the brightest of a scene under a neutral light, is no white: its tops tell no light.
// Noise that each channel has of its own lifts the weak channels' brightest values by chance, so that
// the same tops lean like a white's under a warm light; they tell the light no more surely then.
TEST(CastDecision, NoiseOnABrightColouredSurfaceIsNotTakenForAWarmLight) {
  vtlengine::CorrectionEngine engine;
  const double neutral[3] = {1.0, 1.0, 1.0};
  const double tan[3] = {0.9, 0.6, 0.35};
  const TestImage clean = colouredSceneWithWhite(neutral, tan, 24);
  std::mt19937 random(5);
  std::normal_distribution<float> gauss(0.0f, 8.0f / 255.0f);
  const TestImage noisy = makeImage(clean.width, clean.height, 0, [&](int x, int y) {
    const Rgb c = clean.pixel(x, y);
    auto n = [&](float v) { return std::clamp(v + gauss(random), 0.0f, 1.0f); };
    return Rgb{n(c.r), n(c.g), n(c.b)};
  });
  for (const TestImage *scene : {&clean, &noisy}) {
    bool detected = true;
    EXPECT_LT(removalShare(engine, *scene, &detected), 0.1f) << (scene == &clean ? "clean" : "noisy");
    EXPECT_FALSE(detected) << (scene == &clean ? "clean" : "noisy");
  }
}

// Grey surfaces under a cool light beside a wide bright area (a lamp-lit wall, a window) that the light
// clipped in green and blue but not in red. Each estimate alone is in doubt: the grey pixels beside
// widely clipped highlights, the whites beside a wide clipped blue. Both lean the same light-like way,
// and together they confirm the cast.
TEST(CastDecision, GreyPixelsAndWhitesThatAgreeConfirmACastEachAloneLeavesInDoubt) {
  vtlengine::CorrectionEngine engine;
  const double cool[3] = {0.75, 1.0, 1.3};
  const double neutral[3] = {1.0, 1.0, 1.0};
  auto scene = [](const double light[3]) {
    return shadedScene(light, [](int, int y, double shade, double *c) {
      for (int k = 0; k < 3; ++k) {
        c[k] = y < 40 ? 1.05 : 0.03 + 0.8 * shade;
      }
    });
  };
  bool detected = false;
  EXPECT_GT(removalShare(engine, scene(cool), &detected), 0.8f);
  EXPECT_TRUE(detected);
  // Under a neutral light the same scene keeps its colour.
  EXPECT_LT(removalShare(engine, scene(neutral), &detected), 0.1f);
  EXPECT_FALSE(detected);
}

// A light moves the whole cloud of a picture's colours, so that even the colours on the far side of
// neutral follow it: a scene of many hues whose grey surfaces are few comes back from a warm or cool
// cast, while the same scene under a neutral light keeps its colours.

#include <cmath>

#include <gtest/gtest.h>

#include "engines/correction/correctionengine.h"
#include "engines/correction/tintestimate.h"
#include "tests/engines/enginetestsupport.h"

using namespace enginetest;

namespace {

using Palette = double[6][3];

// Bands of six coloured surfaces, each shaded from half light to full light with a fine ripple, and a
// small grey stone, all under a light of the given gains (luminance kept), clipped at white. No shadows
// and few grey pixels: the grey surfaces alone leave the light in doubt.
TestImage manyHues(const Palette &colours, const double light[3]) {
  const double norm = 0.2126 * light[0] + 0.7152 * light[1] + 0.0722 * light[2];
  return makeImage(240, 160, 0, [&](int x, int y) {
    static const double kStone[3] = {0.5, 0.5, 0.5};
    const double t = sceneRipple(x, y);
    const double shade = 0.35 + 0.65 * std::fmin(1.0, std::fmax(0.0, t));
    const bool stone = x >= 200 && x < 224 && y >= 20 && y < 60;
    const double *colour = stone ? kStone : colours[(x / 40 + 3 * (y / 80)) % 6];
    float c[3];
    for (int k = 0; k < 3; ++k) {
      c[k] = static_cast<float>(toSrgb(std::fmin(1.0, colour[k] * shade * light[k] / norm)));
    }
    return Rgb{c[0], c[1], c[2]};
  });
}

} // namespace

TEST(CloudEdge, AScenesColoursAllCarriedPastNeutralShowTheCast) {
  vtlengine::CorrectionEngine engine;
  // A garden (leaves, a red and a pink flower, earth, an olive and a pale mint leaf) and a coast with
  // nothing warm in it (sea, sky, weathered wood, a lilac boat, teal water, slate): neither has a grey
  // surface to speak of.
  static const Palette kGarden = {{0.08, 0.35, 0.03}, {0.7, 0.08, 0.05}, {0.3, 0.3, 0.1},
                                  {0.3, 0.18, 0.08},  {0.8, 0.4, 0.45},  {0.45, 0.97, 0.75}};
  static const Palette kCoast = {{0.15, 0.3, 0.4}, {0.4, 0.55, 0.8}, {0.45, 0.5, 0.5},
                                 {0.5, 0.45, 0.7}, {0.25, 0.5, 0.5}, {0.3, 0.33, 0.4}};
  struct Case {
    const char *name;
    const Palette *colours;
    double light[3];
  };
  const Case cases[] = {
      {"garden, warm cast", &kGarden, {1.3, 1.0, 0.7}},
      {"coast, cool cast", &kCoast, {0.75, 1.0, 1.3}},
  };
  const double neutral[3] = {1.0, 1.0, 1.0};
  for (const Case &c : cases) {
    expectLeanKeptAndCastTakenBack(engine, manyHues(*c.colours, neutral), manyHues(*c.colours, c.light), 0.5,
                                   c.name);
  }
}

#include <cmath>

#include <gtest/gtest.h>

#include "engines/correction/correctionengine.h"
#include "tests/engines/enginetestsupport.h"

using namespace enginetest;

namespace {

// A slightly soft vertical edge between two greys.
TestImage softEdge() {
  return makeImage(200, 60, 0, [](int x, int) {
    const float t = 1.0f / (1.0f + std::exp(-(x - 100) / 0.4f));
    const float v = 0.3f + 0.35f * t;
    return Rgb{v, v, v};
  });
}

// Edge contrast: the step between the pixels on either side of the edge.
double edgeContrast(const TestImage &image) {
  return image.pixel(101, 30).g - image.pixel(99, 30).g;
}

} // namespace

TEST(Sharpen, EdgeContrastRisesInProportionToTheScale) {
  vtlengine::CorrectionEngine engine;
  const TestImage edge = softEdge();
  const double base = edgeContrast(edge);
  double gains[3];
  const float scales[3] = {0.5f, 1.0f, 2.0f};
  for (int i = 0; i < 3; ++i) {
    VTLCOREPARAM p = neutralBlock();
    p.bSharpen = 1;
    p.fSharpenScale = scales[i];
    gains[i] = edgeContrast(correct(engine, edge, p).image) - base;
  }
  EXPECT_GT(gains[0], 0.01);
  EXPECT_NEAR(gains[1] / gains[0], 2.0, 0.3);
  EXPECT_NEAR(gains[2] / gains[0], 4.0, 0.6);
}

TEST(Sharpen, FlatNoisyAreasStayQuiet) {
  vtlengine::CorrectionEngine engine;
  // Faint noise of about one level: below the noise threshold.
  const TestImage flat = makeImage(120, 120, 0, [](int x, int y) {
    const float v = 0.5f + ((x * 7919 + y * 104729) % 3 - 1) / 255.0f;
    return Rgb{v, v, v};
  });
  VTLCOREPARAM p = neutralBlock();
  p.bSharpen = 1;
  p.fSharpenScale = 2.0f;
  const Corrected out = correct(engine, flat, p);
  int maxChange = 0;
  for (std::size_t i = 0; i < flat.bytes.size(); ++i) {
    maxChange = std::max(maxChange, std::abs(int(flat.bytes[i]) - int(out.image.bytes[i])));
  }
  EXPECT_LE(maxChange, 1);
}

TEST(LocalContrast, RaisesTextureWithoutHalosAtStrongEdges) {
  vtlengine::CorrectionEngine engine;
  // Fine texture on the left half, a hard dark/bright edge at x = 200.
  const TestImage image = makeImage(400, 200, 0, [](int x, int y) {
    const float base = x < 200 ? 0.25f : 0.8f;
    const float texture = x < 150 ? 0.05f * std::sin(x * 0.8f) * std::sin(y * 0.7f) : 0.0f;
    return Rgb{base + texture, base + texture, base + texture};
  });
  VTLCOREPARAM p = neutralBlock();
  p.bContrast = 1;
  p.eContrastMode = 1;
  p.iContrast = 100;
  const Corrected out = correct(engine, image, p);
  auto spread = [](const TestImage &im, int x0, int x1) {
    float lo = 1.0f, hi = 0.0f;
    for (int x = x0; x < x1; ++x) {
      for (int y = 80; y < 120; ++y) {
        lo = std::min(lo, im.pixel(x, y).g);
        hi = std::max(hi, im.pixel(x, y).g);
      }
    }
    return hi - lo;
  };
  EXPECT_GT(spread(out.image, 40, 110), 1.2f * spread(image, 40, 110)) << "texture gains contrast";
  // Next to the edge the flat sides stay flat: no bright or dark rim.
  for (int x : {185, 195, 205, 215}) {
    EXPECT_NEAR(out.image.pixel(x, 100).g, image.pixel(x, 100).g, 4.0 / 255.0) << "x " << x;
  }
}

TEST(LightDiffusion, GlowsAroundHighlightsOnly) {
  vtlengine::CorrectionEngine engine;
  const TestImage image = makeImage(300, 200, 0, [](int x, int y) {
    const bool lamp = (x - 150) * (x - 150) + (y - 100) * (y - 100) < 400;
    const float v = lamp ? 0.97f : 0.2f;
    return Rgb{v, v, v};
  });
  VTLCOREPARAM p = neutralBlock();
  p.bLightDiffusion = 1;
  p.fLightDiffusion = 1.0f;
  const Corrected out = correct(engine, image, p);
  EXPECT_GT(out.image.pixel(150, 126).g, image.pixel(150, 126).g + 0.02f) << "glow next to the lamp";
  EXPECT_NEAR(out.image.pixel(10, 10).g, image.pixel(10, 10).g, 1.0 / 255.0) << "far corner untouched";
}

#include <cmath>

#include <gtest/gtest.h>

#include "engines/correction/correctionengine.h"
#include "tests/engines/enginetestsupport.h"

using namespace enginetest;

namespace {

// A square wave of period 2 * side with edges blurred by a Gaussian of `blur` pixels (0: hard).
float squareWave(int x, int side, float blur) {
  const float phase = static_cast<float>(x % (2 * side)) + 0.5f;
  // Signed distance to the nearest edge, positive inside the bright half.
  const float d = std::min(phase, std::min(std::abs(phase - side), 2.0f * side - phase)) *
                  (phase < side ? 1.0f : -1.0f);
  if (blur <= 0.0f) {
    return d > 0.0f ? 1.0f : 0.0f;
  }
  return 0.5f * (1.0f + std::erf(d / (blur * std::sqrt(2.0f))));
}

// A checkerboard of two greys, its edges hard or blurred; 16 bits, so that the gains are not rounded.
TestImage checkerboard(int width, int height, float blur) {
  return makeImage(width, height, 3, [blur](int x, int y) {
    const float a = squareWave(x, 16, blur);
    const float b = squareWave(y, 16, blur);
    const float t = a + b - 2.0f * a * b;
    const float v = 0.2f + 0.6f * t;
    return Rgb{v, v, v};
  });
}

// Edge contrast: the step between the two pixels either side of the vertical edges, in rows away
// from the horizontal ones.
double edgeContrast(const TestImage &image) {
  double sum = 0.0;
  int count = 0;
  for (int y = 4; y < image.height; y += 32) {
    for (int x = 16; x < image.width; x += 16) {
      sum += std::abs(image.pixel(x, y).g - image.pixel(x - 1, y).g);
      ++count;
    }
  }
  return sum / count;
}

double sharpeningGain(vtlengine::CorrectionEngine &engine, const TestImage &image, float scale) {
  VTLCOREPARAM p = neutralBlock();
  p.bSharpen = 1;
  p.fSharpenScale = scale;
  return edgeContrast(correct(engine, image, p).image) / edgeContrast(image) - 1.0;
}

} // namespace

TEST(Sharpen, EdgeContrastOfASoftPhotoRisesInProportionToTheScale) {
  vtlengine::CorrectionEngine engine;
  const TestImage soft = checkerboard(256, 192, 1.2f);
  const double gains[3] = {sharpeningGain(engine, soft, 0.5f), sharpeningGain(engine, soft, 1.0f),
                           sharpeningGain(engine, soft, 2.0f)};
  EXPECT_GT(gains[0], 0.05);
  EXPECT_NEAR(gains[1] / gains[0], 2.0, 0.3);
  EXPECT_NEAR(gains[2] / gains[0], 4.0, 0.6);
}

// Sharpening a photo that is crisp already only adds halos: the preset's amount leaves it alone, and a
// higher scale still sharpens it, by what lies beyond.
TEST(Sharpen, ACrispPhotoGetsOnlyWhatTheScaleAsksBeyondItsOwnSharpness) {
  vtlengine::CorrectionEngine engine;
  const TestImage crisp = checkerboard(256, 192, 0.0f);
  EXPECT_LT(std::abs(sharpeningGain(engine, crisp, 0.5f)), 0.005);
  EXPECT_GT(sharpeningGain(engine, crisp, 2.0f), 0.02);
}

// The subject in focus decides, not a blurred background around it.
TEST(Sharpen, ASharpSubjectOnABlurredBackgroundCountsAsCrisp) {
  vtlengine::CorrectionEngine engine;
  const TestImage blurred = checkerboard(256, 192, 1.2f);
  const TestImage crisp = checkerboard(256, 192, 0.0f);
  TestImage subject = blurred;
  for (int y = 64; y < 128; ++y) {
    for (int x = 96; x < 160; ++x) {
      subject.setPixel(x, y, crisp.pixel(x, y), 65535);
    }
  }
  EXPECT_GT(sharpeningGain(engine, blurred, 0.5f), 0.02);
  EXPECT_LT(sharpeningGain(engine, subject, 0.5f), 0.25 * sharpeningGain(engine, blurred, 0.5f));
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

TEST(Depth, TheTopOfTheScaleSteepensAPhotoWhoseTonesAlreadySpanTheRange) {
  vtlengine::CorrectionEngine engine;
  // Tones from deep shadow to bright highlight: wider than a flat photo's, so its own measure asks for
  // no curve at all.
  const TestImage image = makeImage(240, 160, 0, [](int x, int) {
    const float v = 0.1f + 0.8f * x / 239.0f;
    return Rgb{v, v, v};
  });
  // How far a shadow and a highlight move apart at a depth.
  auto steepening = [&](int depth) {
    VTLCOREPARAM p = neutralBlock();
    p.bContrast = 1;
    p.eContrastMode = 0;
    p.iContrast = depth;
    const TestImage out = correct(engine, image, p).image;
    return (image.pixel(40, 80).g - out.pixel(40, 80).g) + (out.pixel(200, 80).g - image.pixel(200, 80).g);
  };
  EXPECT_LT(std::fabs(steepening(50)), 1.5f / 255.0f) << "the middle of the scale leaves such a photo alone";
  EXPECT_GT(steepening(100), 0.06f);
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

TEST(LightDiffusion, SoftensFineTextureMoreAsTheAmountRises) {
  vtlengine::CorrectionEngine engine;
  const TestImage image = makeImage(300, 200, 0, [](int x, int y) {
    const float v = 0.4f + 0.08f * std::sin(x * 0.9f) * std::sin(y * 0.7f);
    return Rgb{v, v, v};
  });
  auto texture = [](const TestImage &im) {
    double sum = 0.0;
    for (int y = 50; y < 150; ++y) {
      for (int x = 50; x < 250; ++x) {
        sum += std::abs(im.pixel(x + 1, y).g - im.pixel(x, y).g);
      }
    }
    return sum;
  };
  double previous = texture(image);
  for (float amount : {0.4f, 1.0f}) {
    VTLCOREPARAM p = neutralBlock();
    p.bLightDiffusion = 1;
    p.fLightDiffusion = amount;
    const double now = texture(correct(engine, image, p).image);
    EXPECT_LT(now, 0.9 * previous) << "amount " << amount;
    previous = now;
  }
}

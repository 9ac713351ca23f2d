// The faces' skin confirms a tint between green and magenta that the grey surfaces show beside a cool lean of
// their own, where the grey surfaces alone leave it in doubt; skin off its band alone (a face found on a
// wall) takes nothing.

#include <algorithm>
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "engines/common/pixelaccess.h"
#include "engines/correction/correctionengine.h"
#include "engines/correction/imageanalysis.h"
#include "engines/correction/tintestimate.h"
#include "tests/engines/enginetestsupport.h"

using namespace enginetest;

namespace {

// Skin of three complexions (pale, medium, dark) as log red/green, log blue/green of its linear colour, along
// the daylight line, one a little ruddy and one a little sallow.
constexpr double kSkins[3][2] = {{0.62, -0.20}, {0.73, -0.40}, {0.84, -0.64}};

// Three faces side by side across the top (each 60 x 70, at x = 20 + 70 i), filled with `face` (linear colour
// of face i at level t), among stone leaning `coolLean` along the cool arm (-0.7, 0.714) in every tone, above
// a wide row of coloured things whose shading passes for grey as well, so that the stone holds well under
// half of the grey pixels; a light of the given gains (luminance kept) laid over it.
TestImage facesOverStone(double coolLean, const double light[3],
                         const std::function<void(int face, double t, double c[3])> &face) {
  const double norm = 0.2126 * light[0] + 0.7152 * light[1] + 0.0722 * light[2];
  return makeImage(240, 160, 0, [&](int x, int y) {
    static const double kThings[4][3] = {
        {0.25, 0.4, 0.2}, {0.5, 0.25, 0.35}, {0.5, 0.3, 0.2}, {0.2, 0.3, 0.5}};
    const double t = std::fmin(1.0, std::fmax(0.0, sceneRipple(x, y)));
    double c[3];
    const int i = (x - 20) / 70;
    if (y >= 10 && y < 80 && x >= 20 && i < 3 && (x - 20) % 70 < 60) {
      face(i, t, c);
    } else if (y >= 95) {
      const double *thing = kThings[x / 60];
      for (int k = 0; k < 3; ++k) {
        c[k] = thing[k] * (0.3 + 0.7 * t);
      }
    } else {
      // Shade at the left, open light in the middle, sun at the right: texture in every tonal band.
      const int part = x / 80;
      const double level = part == 0 ? 0.03 + 0.12 * t : part == 1 ? 0.12 + 0.35 * t : 0.3 + 0.45 * t;
      c[0] = level * std::exp(-0.7 * coolLean);
      c[1] = level;
      c[2] = level * std::exp(0.714 * coolLean);
    }
    float e[3];
    for (int k = 0; k < 3; ++k) {
      e[k] = static_cast<float>(toSrgb(std::fmin(1.0, std::fmin(1.0, c[k]) * light[k] / norm)));
    }
    return Rgb{e[0], e[1], e[2]};
  });
}

void skinOf(int face, double t, double c[3]) {
  const double level = 0.16 + 0.1 * t;
  c[0] = level * std::exp(kSkins[face][0]);
  c[1] = level;
  c[2] = level * std::exp(kSkins[face][1]);
}

// The profile of a picture with the faces the finder would report on the three face boxes (when asked),
// measured as the analysis measures them.
std::unique_ptr<vtlengine::EngineProfile> profileWithFaces(vtlengine::CorrectionEngine &engine,
                                                           const TestImage &image, bool faces) {
  vtlengine::ImageView view;
  TestImage copy = image;
  vtlengine::makeImageView(copy.bytes.data(), copy.width, copy.height, copy.stride, copy.format, &view);
  std::unique_ptr<vtlengine::EngineProfile> profile(engine.analyse(&view));
  if (!faces) {
    return profile;
  }
  vtlengine::RgbPlane plane;
  plane.width = image.width;
  plane.height = image.height;
  plane.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const Rgb c = image.pixel(x, y);
      float *p = plane.pixel(x, y);
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
    }
  }
  profile->faceCount = 3;
  for (int i = 0; i < 3; ++i) {
    VTL_FAE_FACE &f = profile->faces[i];
    f = VTL_FAE_FACE{};
    const int box[4] = {20 + 70 * i, 10, 60, 70};
    std::copy(box, box + 4, f.face);
    f.measureWidth = image.width;
    f.measureHeight = image.height;
  }
  vtlengine::measureFaces(plane, profile.get(), true);
  return profile;
}

// The cast copy with the estimate's removal at the conservative mode, as the correction applies it, in linear
// light.
TestImage removed(const TestImage &cast, const vtlengine::CastEstimate &e) {
  bool identity = true;
  const std::array<float, 9> m = vtlengine::castRemovalMatrix(e, 2, 1.0f, &identity);
  return makeImage(cast.width, cast.height, 0, [&](int x, int y) {
    const Rgb p = cast.pixel(x, y);
    const double lin[3] = {toLinear(p.r), toLinear(p.g), toLinear(p.b)};
    float out[3];
    for (int k = 0; k < 3; ++k) {
      out[k] = static_cast<float>(toSrgb(std::fmin(1.0, lin[k] * m[4 * k])));
    }
    return Rgb{out[0], out[1], out[2]};
  });
}

} // namespace

TEST(SkinTint, SkinOfEveryComplexionConfirmsATintBesideTheStonesCoolLean) {
  vtlengine::CorrectionEngine engine;
  const double neutral[3] = {1.0, 1.0, 1.0};
  const double magenta[3] = {1.0, 1.0 / 1.15, 1.0}, pinker[3] = {1.0, 1.0 / 1.2, 1.0};
  const TestImage good = facesOverStone(0.1, neutral, skinOf);
  const auto own = profileWithFaces(engine, good, true);
  ASSERT_GT(own->stats.faceSkin, 0.9f);
  // The good scene's cool lean is its own light, and its skin lies on the band: nothing is taken.
  EXPECT_FALSE(vtlengine::tintDetected(own->stats, 2));
  EXPECT_LT(removedShift(vtlengine::estimateCast(own->stats)), 0.03);
  const double *const tints[] = {magenta, pinker};
  for (const double *tint : tints) {
    const TestImage cast = facesOverStone(0.1, tint, skinOf);
    // Without faces the grey surfaces alone leave a tint beside a cool lean in doubt (a cool light over warm
    // stone reads alike).
    const auto alone = profileWithFaces(engine, cast, false);
    EXPECT_FALSE(vtlengine::tintDetected(alone->stats, 2)) << "green gain " << tint[1];
    const auto withFaces = profileWithFaces(engine, cast, true);
    const vtlengine::CastEstimate e = vtlengine::estimateCast(withFaces->stats);
    EXPECT_GT(vtlengine::castRemovalShare(e, 2), 0.8f)
        << "green gain " << tint[1] << ", confidence " << e.confidence;
    // Only the tint goes: red and blue move alike against green, and the stone keeps its cool lean.
    const double u = std::log(e.illuminant[0] / e.illuminant[1]),
                 v = std::log(e.illuminant[2] / e.illuminant[1]);
    EXPECT_NEAR(u, std::log(1.0 / tint[1]), 0.05) << "green gain " << tint[1];
    EXPECT_NEAR(v, std::log(1.0 / tint[1]), 0.05) << "green gain " << tint[1];
    EXPECT_LT(meanDeltaE(removed(cast, e), good), 0.3 * meanDeltaE(cast, good)) << "green gain " << tint[1];
  }
}

TEST(SkinTint, AFaceFoundOnAWallOffTheSkinBandTakesNothingFromAGoodScene) {
  vtlengine::CorrectionEngine engine;
  const double neutral[3] = {1.0, 1.0, 1.0};
  struct Case {
    const char *name;
    double across; // how far the wall lies across the skin band, toward magenta
  };
  // Walls coloured as skin under a green or a magenta tint would look, where the finder reports faces: the
  // grey surfaces show no tint, so the faces alone tell none.
  const Case cases[] = {{"greenish wall", -0.2}, {"pinkish wall", 0.2}};
  for (const Case &c : cases) {
    const TestImage scene = facesOverStone(0.0, neutral, [&](int face, double t, double rgb[3]) {
      skinOf(face, t, rgb);
      rgb[0] *= std::exp(0.7071 * c.across);
      rgb[2] *= std::exp(0.7071 * c.across);
    });
    const auto profile = profileWithFaces(engine, scene, true);
    ASSERT_TRUE(profile->stats.faceKeyValid) << c.name;
    EXPECT_FALSE(vtlengine::tintDetected(profile->stats, 2)) << c.name;
    EXPECT_LT(removedShift(vtlengine::estimateCast(profile->stats)), 0.03) << c.name;
  }
}

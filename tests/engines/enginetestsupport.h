#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engines/api/vtlcoreparam.h"
#include "engines/api/vtlengineapi.h"
#include "engines/correction/tintestimate.h"

namespace enginetest {

struct Rgb {
  float r, g, b;
};

// A test picture in one of the eight engine formats, written independently of the engine.
struct TestImage {
  int width = 0;
  int height = 0;
  int format = 0;
  int stride = 0;
  std::vector<std::uint8_t> bytes;

  VTL_ENGINE_IMAGE descriptor() { return VTL_ENGINE_IMAGE{width, height, stride, format, bytes.data()}; }
  Rgb pixel(int x, int y) const;
  int alpha(int x, int y) const;
  void setPixel(int x, int y, Rgb c, int alpha);
};

bool is16(int format);
bool hasAlpha(int format);

// Encoded colours 0..1 from fn(x, y); alpha samples get a pattern of their own.
TestImage makeImage(int width, int height, int format, const std::function<Rgb(int, int)> &fn);

// The shading ripple of the generated scenes at (x, y): a slow wave with a fine three-pixel pattern on it,
// about 0.5 +- 0.6 (callers clamp it where they need 0..1), so that every tone has texture.
inline double sceneRipple(int x, int y) {
  return 0.5 + 0.5 * std::sin(x * 0.29) * std::cos(y * 0.21) + 0.1 * ((x + 2 * y) % 3 - 1);
}

// A natural-looking test scene: sky gradient, textured ground, a few objects, at an exposure
// offset in EV (applied in linear light, clipped).
TestImage makeScene(int width, int height, int format, float evOffset);

// Reads a JPEG into a blue-first 8-bit image (format 0).
bool readJpeg(const std::string &path, TestImage *out);

// The block a new parameter set sends (automatic strength on, defaults of every tool).
VTLCOREPARAM defaultBlock();
// Enabled, every switch off, no exposure.
VTLCOREPARAM neutralBlock();
// The automatic correction with conservative cast removal, as "Intelligent Auto" asks for it.
VTLCOREPARAM automaticWithTint();
// sRGB transfer of one linear value and back.
double toSrgb(double linear);
double toLinear(double encoded);

double meanLuma(const TestImage &image);
// The mean log2 of linear luminance: the key of a picture.
double logKey(const TestImage &image);
// A mid-key meadow with a white sail and a few glints at white, as a good photo has them.
TestImage meadowScene();
// Mean CIELAB chroma.
double meanChroma(const TestImage &image);
// Mean CIEDE2000 between two pictures of the same size.
double meanDeltaE(const TestImage &a, const TestImage &b);
// Area-averaged downscale of a picture (independent of the engine's own resampler).
TestImage downscale(const TestImage &image, int width, int height);

} // namespace enginetest

namespace vtlengine {
class CorrectionEngine;
}

namespace enginetest {

struct Corrected {
  TestImage image;
  VTLCOREPARAM block;
  int result = -1;
};

// Analyses `input`, then applies `block` to a copy of it with that profile.
Corrected correct(vtlengine::CorrectionEngine &engine, const TestImage &input, VTLCOREPARAM block);
// Applies with the profile of another picture (the preview and full-size photo share a profile).
Corrected correctWithProfileOf(vtlengine::CorrectionEngine &engine, const TestImage &analysed,
                               const TestImage &input, VTLCOREPARAM block);

// What the analysis measures on a picture.
vtlengine::ProfileStats profileStatsOf(vtlengine::CorrectionEngine &engine, TestImage image);

// The cast estimate of a picture's profile, and whether the conservative tint mode detects it.
vtlengine::CastEstimate castEstimateOf(vtlengine::CorrectionEngine &engine, TestImage image, bool *detected);
// The log-chromaticity that the conservative tint mode would take back.
double removedShift(const vtlengine::CastEstimate &e);
// The good picture's own lean stays; the cast copy's cast is detected, taken back nearly whole, and the
// corrected copy ends within `within` of the cast copy's difference to the good one.
void expectLeanKeptAndCastTakenBack(vtlengine::CorrectionEngine &engine, const TestImage &good,
                                    const TestImage &cast, double within, const char *name);

// A 240 x 160 picture of one linear colour over the left `leftColumns` and another over the rest, both
// shaded from deep shade to bright light with a fine ripple (texture in every tone), under a light of the
// given gains (luminance kept), clipped at white.
TestImage shadedSurfaces(const double left[3], const double right[3], int leftColumns, const double light[3]);

// A 240 x 160 picture of foliage, a red, a brown and a blue object and a small grey stone shaded through the
// mid-tones, with `top` deciding the linear colour of the pixels it claims (it is handed the ripple t in
// 0..1 and returns true where it filled `c`); clipped at white, then a light of the given gains (luminance
// kept) laid over it and clipped again, as a cast laid on a finished photo does.
TestImage thingsBelow(const double light[3],
                      const std::function<bool(int x, int y, double t, double c[3])> &top);

// The picture with gains laid over its encoded colours in linear light (luminance kept), clipped at white.
TestImage laidOver(const TestImage &image, const double gains[3]);

} // namespace enginetest

// Writes faceengine/skinpass/coloureffectdata.cpp to standard output: the colour-effect curves known
// only by their samples, completed by a monotone interpolation held to whole steps of 0 to 5, and the
// two chroma tables of the duotone effect. Computed once here in floating point and checked in, so the
// effects themselves stay integer.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kKnots = 17;
constexpr int kKnotX[kKnots] = {0, 16, 32, 48, 64, 80, 96, 112, 128, 144, 160, 176, 192, 208, 224, 240, 255};

struct SampledCurve {
  const char *name;
  int values[kKnots];
};

// In the order of SampledCurve_* in coloureffectdata.h.
constexpr SampledCurve kCurves[] = {
    {"R7", {0, 4, 8, 12, 16, 23, 47, 88, 130, 163, 193, 222, 239, 245, 248, 252, 254}},
    {"G7", {0, 10, 19, 29, 43, 65, 88, 111, 131, 151, 171, 191, 211, 230, 240, 248, 254}},
    {"B7", {0, 20, 41, 65, 90, 95, 97, 99, 102, 105, 107, 123, 142, 172, 212, 240, 254}},
    {"R8", {0, 50, 73, 92, 109, 125, 139, 152, 165, 178, 190, 201, 213, 224, 235, 245, 255}},
    {"B8", {0, 9, 19, 30, 42, 55, 69, 84, 99, 116, 133, 151, 171, 191, 212, 234, 255}},
    {"R9", {0, 0, 2, 15, 29, 44, 60, 76, 93, 111, 129, 149, 168, 190, 212, 233, 254}},
    {"G9", {0, 13, 27, 40, 55, 69, 84, 100, 116, 132, 148, 165, 183, 201, 219, 237, 254}},
    {"B9", {20, 46, 62, 78, 94, 108, 122, 136, 150, 164, 177, 190, 203, 216, 230, 243, 254}},
    {"R10", {0, 19, 38, 57, 73, 86, 100, 114, 128, 144, 160, 176, 192, 208, 224, 240, 255}},
    {"G10", {0, 10, 20, 30, 45, 66, 87, 108, 128, 144, 160, 176, 192, 208, 224, 240, 255}},
    {"B10", {0, 14, 28, 42, 55, 71, 89, 107, 124, 142, 160, 176, 192, 208, 224, 240, 255}},
};

constexpr int kMaxStep = 5;

[[noreturn]] void fail(const char *what) {
  std::fprintf(stderr, "coloureffectgenerator: %s\n", what);
  std::exit(1);
}

// Fritsch-Carlson tangents: a cubic Hermite curve through the knots that never overshoots them.
void monotoneTangents(const int *y, double *m) {
  double secant[kKnots - 1];
  for (int i = 0; i + 1 < kKnots; ++i)
    secant[i] = double(y[i + 1] - y[i]) / (kKnotX[i + 1] - kKnotX[i]);
  m[0] = secant[0];
  m[kKnots - 1] = secant[kKnots - 2];
  for (int i = 1; i + 1 < kKnots; ++i)
    m[i] = secant[i - 1] * secant[i] <= 0 ? 0 : (secant[i - 1] + secant[i]) / 2;
  for (int i = 0; i + 1 < kKnots; ++i) {
    if (secant[i] == 0) {
      m[i] = m[i + 1] = 0;
      continue;
    }
    const double a = m[i] / secant[i], b = m[i + 1] / secant[i];
    const double r = a * a + b * b;
    if (r > 9) {
      const double t = 3 / std::sqrt(r);
      m[i] = t * a * secant[i];
      m[i + 1] = t * b * secant[i];
    }
  }
}

// The curve at every integer: the Hermite value rounded, then held between the previous entry and five
// above it, and close enough to the next knot to reach it in steps of at most five.
void completeCurve(const SampledCurve &curve, std::uint8_t *out) {
  const int *y = curve.values;
  double m[kKnots];
  monotoneTangents(y, m);
  for (int i = 0; i + 1 < kKnots; ++i) {
    const int x0 = kKnotX[i], x1 = kKnotX[i + 1], n = x1 - x0;
    if (y[i + 1] < y[i] || y[i + 1] - y[i] > kMaxStep * n)
      fail("a sampled curve cannot be completed in steps of 0 to 5");
    out[x0] = std::uint8_t(y[i]);
    int previous = y[i];
    for (int x = x0 + 1; x < x1; ++x) {
      const double t = double(x - x0) / n;
      const double h00 = (1 + 2 * t) * (1 - t) * (1 - t), h10 = t * (1 - t) * (1 - t);
      const double h01 = t * t * (3 - 2 * t), h11 = t * t * (t - 1);
      const double v = h00 * y[i] + h10 * n * m[i] + h01 * y[i + 1] + h11 * n * m[i + 1];
      const int lower = std::max(previous, y[i + 1] - kMaxStep * (x1 - x));
      const int upper = std::min(previous + kMaxStep, y[i + 1]);
      previous = std::clamp(int(std::floor(v + 0.5)), lower, upper);
      out[x] = std::uint8_t(previous);
    }
  }
  out[255] = std::uint8_t(y[kKnots - 1]);
}

// The duotone chroma: every offset from neutral projected onto one axis and stretched, neutral moved to
// (127, 127); a correction interpolated between the known entries makes the table meet them exactly.
constexpr double kAxisDegrees = -35.7;
constexpr double kStretch = 2.39;

struct Known {
  int cb, cr;
  int newCb, newCr;
};

constexpr int kAxisSamples[9] = {0, 32, 64, 96, 128, 160, 192, 224, 255};
// Along Cb = 128 (by Cr) and along Cr = 128 (by Cb).
constexpr int kRowNewCb[9] = {255, 236, 200, 164, 127, 91, 54, 19, 0};
constexpr int kRowNewCr[9] = {25, 49, 75, 101, 127, 153, 179, 204, 228};
constexpr int kColumnNewCb[9] = {0, 0, 25, 76, 127, 179, 230, 255, 255};
constexpr int kColumnNewCr[9] = {255, 236, 200, 164, 127, 90, 54, 18, 0};
constexpr Known kOffAxis[2] = {{100, 160, 46, 185}, {160, 100, 211, 67}};

double projected(int cb, int cr, int channel) {
  const double angle = kAxisDegrees * 3.14159265358979323846 / 180;
  const double c = std::cos(angle), s = std::sin(angle);
  const double p = (cb - 128) * c + (cr - 128) * s;
  return 127 + kStretch * p * (channel == 0 ? c : s);
}

// What a known entry still needs; a clamped entry that the projection already clamps needs nothing.
double residual(double base, int target) {
  if ((target == 0 && base <= 0) || (target == 255 && base >= 255))
    return 0;
  return target - base;
}

// Piecewise linear through (kAxisSamples[i] - 128, r[i]).
double alongAxis(const double *r, int offset) {
  const int at = offset + 128;
  for (int i = 0; i + 1 < 9; ++i)
    if (at <= kAxisSamples[i + 1])
      return r[i] + (r[i + 1] - r[i]) * (at - kAxisSamples[i]) / (kAxisSamples[i + 1] - kAxisSamples[i]);
  return r[8];
}

// 1 at the centre offset, 0 at offset 0 and at twice the centre: a correction that leaves the axes alone.
double tent(int offset, int centre) {
  return std::max(0.0, 1 - std::fabs(double(offset - centre)) / std::abs(centre));
}

int rounded(double v) {
  return std::clamp(int(std::floor(v + 0.5)), 0, 255);
}

void chromaTable(int channel, std::uint8_t *out) {
  const int *row = channel == 0 ? kRowNewCb : kRowNewCr;
  const int *column = channel == 0 ? kColumnNewCb : kColumnNewCr;
  double rowResidual[9], columnResidual[9];
  for (int i = 0; i < 9; ++i) {
    rowResidual[i] = residual(projected(128, kAxisSamples[i], channel), row[i]);
    columnResidual[i] = residual(projected(kAxisSamples[i], 128, channel), column[i]);
  }
  auto axes = [&](int cb, int cr) {
    return projected(cb, cr, channel) + alongAxis(rowResidual, cr - 128) +
           alongAxis(columnResidual, cb - 128);
  };
  double offAxis[2];
  for (int k = 0; k < 2; ++k) {
    const Known &p = kOffAxis[k];
    offAxis[k] = residual(axes(p.cb, p.cr), channel == 0 ? p.newCb : p.newCr);
  }
  for (int cb = 0; cb < 256; ++cb)
    for (int cr = 0; cr < 256; ++cr) {
      double v = axes(cb, cr);
      for (int k = 0; k < 2; ++k)
        v += offAxis[k] * tent(cb - 128, kOffAxis[k].cb - 128) * tent(cr - 128, kOffAxis[k].cr - 128);
      out[cb * 256 + cr] = std::uint8_t(rounded(v));
    }
  for (int i = 0; i < 9; ++i)
    if (out[128 * 256 + kAxisSamples[i]] != row[i] || out[kAxisSamples[i] * 256 + 128] != column[i])
      fail("a chroma table misses a known entry");
  for (const Known &p : kOffAxis)
    if (out[p.cb * 256 + p.cr] != (channel == 0 ? p.newCb : p.newCr))
      fail("a chroma table misses a known entry");
}

void printBytes(const std::uint8_t *values, int count, int perLine) {
  for (int i = 0; i < count; ++i) {
    std::printf("%s%d,", i % perLine == 0 ? "    " : "", values[i]);
    if (i % perLine == perLine - 1 || i == count - 1)
      std::printf("\n");
  }
}

} // namespace

int main() {
  static std::uint8_t curves[11][256];
  for (int c = 0; c < 11; ++c)
    completeCurve(kCurves[c], curves[c]);
  static std::uint8_t newCb[65536], newCr[65536];
  chromaTable(0, newCb);
  chromaTable(1, newCr);
  std::printf(
      "// Written by faceengine/skinpass/tools/coloureffectgenerator.cpp; regenerate, do not edit.\n");
  std::printf("// clang-format off\n");
  std::printf("#include \"faceengine/skinpass/coloureffectdata.h\"\n\n");
  std::printf("const std::uint8_t Beauty_SampledEffectCurves[SampledCurve_Count][256] = {\n");
  for (int c = 0; c < 11; ++c) {
    std::printf("  // %s\n  {\n", kCurves[c].name);
    printBytes(curves[c], 256, 32);
    std::printf("  },\n");
  }
  std::printf("};\n\n");
  std::printf("// Row Cb, column Cr.\nconst std::uint8_t Beauty_DuotoneNewCb[65536] = {\n");
  printBytes(newCb, 65536, 64);
  std::printf("};\n\n");
  std::printf("const std::uint8_t Beauty_DuotoneNewCr[65536] = {\n");
  printBytes(newCr, 65536, 64);
  std::printf("};\n");
  return 0;
}

/*
 * Converts encoded sRGB to L*a*b* and measures how far apart two such colours are. srgbToLab
 * undoes the transfer curve, goes to XYZ relative to the white and applies labF to each part.
 * ciede2000 works on its results in lightness, chroma and hue, with hue in degrees from 0 to 360.
 * The functions share no state.
 */
#include "engines/common/cielab.h"

#include <cmath>

namespace vtlengine {

namespace {

constexpr double kPi = 3.14159265358979323846;

double toLinear(double e) { return e <= 0.04045 ? e / 12.92 : std::pow((e + 0.055) / 1.055, 2.4); }

double labF(double t) {
  constexpr double d = 6.0 / 29.0;
  return t > d * d * d ? std::cbrt(t) : t / (3.0 * d * d) + 4.0 / 29.0;
}

double degrees(double radians) { return radians * 180.0 / kPi; }
double radians(double deg) { return deg * kPi / 180.0; }

} // namespace

Lab srgbToLab(double r, double g, double b) {
  const double lr = toLinear(r), lg = toLinear(g), lb = toLinear(b);
  // Dividing by the white's X and Z keeps greys neutral: 1, 1, 1 gives x, y and z of about 1, so L
  // is about 100 and a and b about 0.
  const double x = (0.4124564 * lr + 0.3575761 * lg + 0.1804375 * lb) / 0.95047;
  const double y = 0.2126729 * lr + 0.7151522 * lg + 0.0721750 * lb;
  const double z = (0.0193339 * lr + 0.1191920 * lg + 0.9503041 * lb) / 1.08883;
  const double fx = labF(x), fy = labF(y), fz = labF(z);
  return Lab{116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

double ciede2000(const Lab &p, const Lab &q) {
  const double c1 = std::hypot(p.a, p.b), c2 = std::hypot(q.a, q.b);
  const double cMean = 0.5 * (c1 + c2);
  const double c7 = std::pow(cMean, 7.0);
  const double g = 0.5 * (1.0 - std::sqrt(c7 / (c7 + std::pow(25.0, 7.0))));
  const double a1 = (1.0 + g) * p.a, a2 = (1.0 + g) * q.a;
  const double cp1 = std::hypot(a1, p.b), cp2 = std::hypot(a2, q.b);
  auto hueOf = [](double b, double a) {
    if (a == 0.0 && b == 0.0) {
      return 0.0;
    }
    double h = degrees(std::atan2(b, a));
    return h < 0.0 ? h + 360.0 : h;
  };
  const double h1 = hueOf(p.b, a1), h2 = hueOf(q.b, a2);
  const double dL = q.L - p.L;
  const double dC = cp2 - cp1;
  double dh = 0.0;
  // A colour without chroma has no hue, so the hue difference then stays 0.
  if (cp1 * cp2 != 0.0) {
    dh = h2 - h1;
    // Take the short way round the circle: from 350 to 10 is -340, which becomes 20.
    if (dh > 180.0) {
      dh -= 360.0;
    } else if (dh < -180.0) {
      dh += 360.0;
    }
  }
  const double dH = 2.0 * std::sqrt(cp1 * cp2) * std::sin(radians(dh) / 2.0);
  const double lMean = 0.5 * (p.L + q.L);
  const double cpMean = 0.5 * (cp1 + cp2);
  double hMean = h1 + h2;
  if (cp1 * cp2 != 0.0) {
    // Hues over 180 apart are averaged across 0: 350 and 10 give 0, not 180.
    if (std::fabs(h1 - h2) <= 180.0) {
      hMean = 0.5 * (h1 + h2);
    } else if (h1 + h2 < 360.0) {
      hMean = 0.5 * (h1 + h2 + 360.0);
    } else {
      hMean = 0.5 * (h1 + h2 - 360.0);
    }
  }
  const double t = 1.0 - 0.17 * std::cos(radians(hMean - 30.0)) + 0.24 * std::cos(radians(2.0 * hMean)) +
                   0.32 * std::cos(radians(3.0 * hMean + 6.0)) - 0.20 * std::cos(radians(4.0 * hMean - 63.0));
  const double dTheta = 30.0 * std::exp(-std::pow((hMean - 275.0) / 25.0, 2.0));
  const double cp7 = std::pow(cpMean, 7.0);
  const double rc = 2.0 * std::sqrt(cp7 / (cp7 + std::pow(25.0, 7.0)));
  const double l50 = (lMean - 50.0) * (lMean - 50.0);
  const double sl = 1.0 + 0.015 * l50 / std::sqrt(20.0 + l50);
  const double sc = 1.0 + 0.045 * cpMean;
  const double sh = 1.0 + 0.015 * cpMean * t;
  // Couples chroma and hue differences, and matters only for mean hues near 275, where dTheta
  // peaks.
  const double rt = -std::sin(radians(2.0 * dTheta)) * rc;
  const double tl = dL / sl, tc = dC / sc, th = dH / sh;
  return std::sqrt(tl * tl + tc * tc + th * th + rt * tc * th);
}

} // namespace vtlengine

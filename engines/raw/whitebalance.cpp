/*
 * Converts between a light, given as temperature and tint, and the channel multipliers that make
 * it neutral for a camera. Both directions work in CIE 1960 uv: temperature is a position along
 * the black-body curve and tint the signed distance from it along its normal. multipliersForLight
 * and lightForMultipliers share planckUv, locusNormal and the tint scale, so a change to one of
 * these affects both.
 */
#include "engines/raw/whitebalance.h"

#include <cmath>

namespace {

// Tint units per unit of uv distance: a tint of 150 moves the point by 0.05.
constexpr double kTintScale = 3000.0;

// Black-body chromaticity in CIE 1960 uv (Krystek's approximation, 1000 K to 15000 K; beyond that the
// curve is continued along its last direction, which is nearly straight there).
void planckUv(double t, double &u, double &v) {
  if (t > 15000.0) {
    double u1, v1, u2, v2;
    planckUv(15000.0, u1, v1);
    planckUv(14900.0, u2, v2);
    // Distance past 15000 K counted in steps of the 14900 K to 15000 K segment, in reciprocal
    // temperature. 25000 K lies about 59.6 such steps on.
    const double steps = (1e6 / 15000.0 - 1e6 / t) / (1e6 / 14900.0 - 1e6 / 15000.0);
    u = u1 + (u1 - u2) * steps;
    v = v1 + (v1 - v2) * steps;
    return;
  }
  u = (0.860117757 + 1.54118254e-4 * t + 1.28641212e-7 * t * t) /
      (1.0 + 8.42420235e-4 * t + 7.08145163e-7 * t * t);
  v = (0.317398726 + 4.22806245e-5 * t + 4.20481691e-8 * t * t) /
      (1.0 - 2.89741816e-5 * t + 1.61456053e-7 * t * t);
}

// Unit normal of the locus at t, pointing to the green side (larger v).
void locusNormal(double t, double &nu, double &nv) {
  double u1, v1, u2, v2;
  // The tangent is taken from two points 0.1 percent either side of t, then turned by a right
  // angle.
  planckUv(t * 0.999, u1, v1);
  planckUv(t * 1.001, u2, v2);
  const double du = u2 - u1, dv = v2 - v1;
  const double length = std::sqrt(du * du + dv * dv);
  nu = -dv / length;
  nv = du / length;
  if (nv < 0) {
    nu = -nu;
    nv = -nv;
  }
}

// Inverse by cofactors; false for a determinant so close to zero that dividing by it would be
// meaningless.
bool invert(const double m[3][3], double out[3][3]) {
  const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                     m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                     m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
  if (std::fabs(det) < 1e-12)
    return false;
  out[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
  out[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
  out[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
  out[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
  out[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
  out[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
  out[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
  out[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
  out[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
  return true;
}

} // namespace

CameraMatrix srgbCameraMatrix() {
  // XYZ (D65) to linear sRGB.
  return CameraMatrix{{{3.2404542, -1.5371385, -0.4985314},
                       {-0.9692660, 1.8760108, 0.0415560},
                       {0.0556434, -0.2040259, 1.0572252}}};
}

bool multipliersForLight(const CameraMatrix &matrix, double temperature, double tint, double multipliers[3]) {
  // Written as a negation so that NaN is refused too.
  if (!(temperature >= 1000.0 && temperature <= 25000.0))
    return false;
  double u, v, nu, nv;
  planckUv(temperature, u, v);
  locusNormal(temperature, nu, nv);
  u += nu * tint / kTintScale;
  v += nv * tint / kTintScale;
  // Standard conversion from CIE 1960 uv to xy; the XYZ built below has Y = 1.
  const double d = 2.0 * u - 8.0 * v + 4.0;
  const double x = 3.0 * u / d, y = 2.0 * v / d;
  if (y <= 0)
    return false;
  const double xyz[3] = {x / y, 1.0, (1.0 - x - y) / y};
  double camera[3];
  for (int c = 0; c < 3; ++c) {
    camera[c] = 0;
    for (int k = 0; k < 3; ++k)
      camera[c] += matrix.xyzToCamera[c][k] * xyz[k];
    // A channel that does not respond positively to this light has no meaningful multiplier, and
    // RawFile::multipliers then falls back to the as-shot values.
    if (!(camera[c] > 0))
      return false;
  }
  // A camera response of 0.5, 1, 0.8 gives multipliers 2, 1, 1.25.
  for (int c = 0; c < 3; ++c)
    multipliers[c] = camera[1] / camera[c];
  return true;
}

bool lightForMultipliers(const CameraMatrix &matrix, const double multipliers[3], double &temperature,
                         double &tint) {
  for (int c = 0; c < 3; ++c)
    if (!(multipliers[c] > 0))
      return false;
  double cameraToXyz[3][3];
  if (!invert(matrix.xyzToCamera, cameraToXyz))
    return false;
  // What the camera records for a neutral surface under the light is the reciprocal of the
  // multipliers. Their common scale cancels in u and v.
  const double neutral[3] = {1.0 / multipliers[0], 1.0 / multipliers[1], 1.0 / multipliers[2]};
  double xyz[3];
  for (int c = 0; c < 3; ++c) {
    xyz[c] = 0;
    for (int k = 0; k < 3; ++k)
      xyz[c] += cameraToXyz[c][k] * neutral[k];
  }
  const double d = xyz[0] + 15.0 * xyz[1] + 3.0 * xyz[2];
  if (!(d > 0))
    return false;
  const double u = 4.0 * xyz[0] / d, v = 6.0 * xyz[1] / d;
  // Nearest point of the locus, searched in reciprocal temperature (where the locus is even).
  auto distance = [&](double mired) {
    double pu, pv;
    planckUv(1e6 / mired, pu, pv);
    return (u - pu) * (u - pu) + (v - pv) * (v - pv);
  };
  // A scan in whole mireds from 40 (25000 K) to 667 (about 1500 K) finds the right neighbourhood
  // first, since the narrowing below assumes a single minimum. Lights beyond either end settle at
  // that end.
  double best = 40.0, bestDistance = distance(40.0);
  for (double mired = 40.0; mired <= 667.0; mired += 1.0) {
    const double dd = distance(mired);
    if (dd < bestDistance) {
      bestDistance = dd;
      best = mired;
    }
  }
  double lo = std::fmax(40.0, best - 1.0), hi = std::fmin(667.0, best + 1.0);
  // Each round drops the third of the interval that cannot hold the minimum; 60 rounds shrink it
  // far below any visible difference.
  for (int i = 0; i < 60; ++i) {
    const double a = lo + (hi - lo) / 3.0, b = hi - (hi - lo) / 3.0;
    if (distance(a) < distance(b))
      hi = b;
    else
      lo = a;
  }
  temperature = 1e6 / ((lo + hi) / 2.0);
  double pu, pv, nu, nv;
  planckUv(temperature, pu, pv);
  locusNormal(temperature, nu, nv);
  // Projects the offset onto the normal, undoing the shift multipliersForLight applies, so
  // positive tint is on the green side of the curve.
  tint = ((u - pu) * nu + (v - pv) * nv) * kTintScale;
  return true;
}

// False outside modes 1..6, with the outputs untouched, which lets RawFile::multipliers go on to
// the other modes.
bool presetLight(int mode, double &temperature, double &tint) {
  static const double presets[6][2] = {{2850, 0}, {4000, 12}, {5500, 0}, {6500, 0}, {7500, 0}, {5500, 0}};
  if (mode < 1 || mode > 6)
    return false;
  temperature = presets[mode - 1][0];
  tint = presets[mode - 1][1];
  return true;
}

#pragma once

namespace vtlengine {

struct Lab {
  double L = 0.0;
  double a = 0.0;
  double b = 0.0;
};

// Encoded sRGB (0..1, D65) to CIE L*a*b* (D65 white).
Lab srgbToLab(double r, double g, double b);

// The CIEDE2000 colour difference.
double ciede2000(const Lab &x, const Lab &y);

} // namespace vtlengine

#pragma once

#include <string>

// Small DNG files written with libtiff for the RAW tests: a 16-bit RGGB Bayer mosaic with its colour
// matrix, as-shot neutral and EXIF camera facts.
namespace rawtest {

struct DngSpec {
  int width = 96;
  int height = 64;
  int orientation = 1;
  const char *make = "Testmaker";
  const char *model = "Cam 1";
  const char *lens = "Test 50mm F1.8";
  int iso = 400;
  int exposureDenominator = 4000; // exposure time 1/n s
  double focalLength = 50.0;      // mm
  // The camera's response to white under the shot's light, red green blue (green 1): the as-shot
  // neutral, and what the pixels of the scene are scaled by.
  double neutral[3] = {0.5, 1.0, 0.7};
  // Its response to white in daylight (D65), which fixes the colour matrix.
  double daylightNeutral[3] = {0.5, 1.0, 0.7};
  // Scene reflectance (linear, 0..1) at a pixel: grey by default, a horizontal ramp.
  double (*scene)(int x, int y, int width, int height, int channel) = nullptr;
};

// The camera neutral of a light given by its CIE xy chromaticity, for the colour matrix of a camera
// with the given daylight neutral.
void neutralForLight(double x, double y, const double daylightNeutral[3], double out[3]);

// Writes the file; false when libtiff fails.
bool writeDng(const std::string &path, const DngSpec &spec);

} // namespace rawtest

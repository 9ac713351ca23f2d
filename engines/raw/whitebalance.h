#pragma once

// White balance through the camera's colour matrix: the multipliers that neutralise a light of a given
// correlated colour temperature and tint, and back. The matrix maps CIE XYZ to camera RGB.
// Tint is the light's distance from the black-body locus in CIE 1960 uv, times 3000; positive is
// greener light.
struct CameraMatrix {
  double xyzToCamera[3][3];
};

// The matrix of a camera whose RGB is linear sRGB, for files that carry no matrix of their own.
CameraMatrix srgbCameraMatrix();

// Red, green and blue multipliers with green 1; false for a temperature the locus does not cover
// (1000 K to 25000 K) or a matrix that gives no positive response.
bool multipliersForLight(const CameraMatrix &matrix, double temperature, double tint, double multipliers[3]);

// The temperature (kelvin, 1500 to 25000) and tint of the light that the multipliers neutralise;
// false for multipliers that are not all positive or a matrix that cannot be inverted.
bool lightForMultipliers(const CameraMatrix &matrix, const double multipliers[3], double &temperature,
                         double &tint);

// Temperature and tint of the white-balance presets 1 to 6 (incandescent, fluorescent, sunny, cloudy,
// shady, flash); false for any other mode.
bool presetLight(int mode, double &temperature, double &tint);

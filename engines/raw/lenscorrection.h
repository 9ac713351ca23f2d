#pragma once

#include <cstdint>
#include <string>

// What the lens database needs to know of a shot.
struct LensShot {
  std::string make;
  std::string model;
  std::string lens;
  float focalLength = 0.0f; // mm
  float aperture = 0.0f;    // f-number, 0 when unknown
};

// Corrects the distortion and lateral chromatic aberration of a developed 16-bit red-green-blue image
// (rows not padded) from the lensfun database. Vignetting is left alone: the samples are
// gamma-encoded, and lensfun's vignetting model works on linear light. False, leaving the image as it
// was, when the database does not know the camera or the lens or the focal length is unknown.
// True when the database knows the camera and the lens of the shot.
bool lensKnown(const LensShot &shot);
bool correctLens(std::uint16_t *rgb, int width, int height, const LensShot &shot);

#pragma once

#include <cstdint>

// Brightening curves of lighting modes 1, 2, 3 and 4 (and above), indexed by luma.
extern const std::uint8_t FaceDetector_LightingTables[4][256];

// round(sin(a) x 65536) for a = 0..90 degrees.
extern const std::int32_t FaceDetector_QuarterSine[91];

// The curve of a lighting mode; null for mode 0 (the luma itself).
inline const std::uint8_t *FaceDetector_LightingCurve(std::int32_t lightingMode) {
  if (lightingMode <= 0)
    return nullptr;
  return FaceDetector_LightingTables[lightingMode >= 4 ? 3 : lightingMode - 1];
}

// Q16 sine and cosine of any whole-degree angle from the quarter-wave table.
std::int32_t FaceDetector_SineQ16(std::int32_t degrees);
std::int32_t FaceDetector_CosineQ16(std::int32_t degrees);

#pragma once

#include <cstdint>

// What a correction found out about the image, handed to the application side.
struct VTLDetector {
  // The record holds the result of an analysis.
  bool valid = false;
  // The analysis found noise worth removing.
  bool noiseDetected = false;
  // The engine reported an abnormal colour tint.
  bool tintDetected = false;
  // autoStrength holds the engine's automatic strength.
  bool autoStrengthValid = false;
  std::int32_t autoStrength = 0;
  // Set by the caller: the next correction analyses again instead of reusing the last result.
  bool forceAnalysis = false;
  // backgroundRgb is set (this platform never sets it).
  bool backgroundValid = false;
  std::uint32_t backgroundRgb = 0;
};

#pragma once

#include <cstdint>

// One face of the engine's own face list, in pixels of the analysed image: the face and its two
// eyes as (x, y, width, height).
struct EngineFaceRecord {
  std::int32_t face[4] = {0, 0, 0, 0};
  std::int32_t leftEye[4] = {0, 0, 0, 0};
  std::int32_t rightEye[4] = {0, 0, 0, 0};
  // The engine found the eyes, respectively the face, with confidence.
  std::uint8_t eyesFound = 0;
  std::uint8_t faceFound = 0;
};

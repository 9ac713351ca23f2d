#pragma once

#include <cstdint>

// A point in pixels of the full-resolution original (before rotation, flip and crop); (0, 0) is unset.
struct VTL_POINT {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

// The face record passed between the face engine, the platform and the Qt side; copied as a whole.
// Coordinates are pixels of the full-resolution original.
struct VTL_FACE {
  std::int32_t id = 0;
  // Face box.
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  // Roll angle in whole degrees.
  std::int32_t roll = 0;
  // Carried along unchanged; neither the face list nor the platform reads it.
  std::int32_t reserved = 0;
  VTL_POINT leftEye;
  VTL_POINT rightEye;
  // Two further coordinates after the eyes, carried along unchanged.
  VTL_POINT extraPoint;
  // Landmark points located by the face engine, owned and released by it.
  VTL_POINT *landmarks = nullptr;
  std::int32_t landmarkCount = 0;
};

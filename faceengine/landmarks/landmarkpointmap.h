#pragma once

#include <cstdint>

// Where each of the 62 locator points comes from in the network's 68 points: the midpoint of two
// network points (the same one twice for a point taken as it is).
struct LandmarkPointSource {
  std::uint8_t a;
  std::uint8_t b;
};

extern const LandmarkPointSource LandmarkPointMap[62];

// 68 network points {x, y} into the 62-point layout, in the same units.
void LandmarkLocator_MapNetworkPoints(const float *network68, float *out62);

// The box mean of the base layer.

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "engines/common/planefilter.h"

namespace {

using vtlengine::FloatPlane;

FloatPlane texture(int width, int height) {
  FloatPlane plane(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      plane.at(x, y) = 0.5f + 0.4f * std::sin(x * 0.37f + y * 0.11f) * std::cos(y * 0.23f - x * 0.05f);
  return plane;
}

// The mean of the window clipped to the plane, summed directly.
float directMean(const FloatPlane &in, int x, int y, int radius) {
  double sum = 0.0;
  int count = 0;
  for (int j = std::max(0, y - radius); j <= std::min(in.height - 1, y + radius); ++j)
    for (int i = std::max(0, x - radius); i <= std::min(in.width - 1, x + radius); ++i) {
      sum += in.at(i, j);
      ++count;
    }
  return static_cast<float>(sum / count);
}

TEST(PlaneFilters, BoxMeanIsTheClippedWindowMean) {
  struct Case {
    const char *name;
    int width, height, radius;
  };
  // Widths around the column blocks, a radius wider than the plane, a single row and column.
  const Case cases[] = {{"odd size", 131, 47, 4},
                        {"one block", 64, 20, 2},
                        {"wide radius", 70, 9, 40},
                        {"one row", 200, 1, 3},
                        {"one column", 1, 90, 5}};
  for (const Case &c : cases) {
    const FloatPlane in = texture(c.width, c.height);
    const FloatPlane mean = vtlengine::boxMean(in, c.radius);
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        ASSERT_NEAR(mean.at(x, y), directMean(in, x, y, c.radius), 1e-5f)
            << c.name << " at " << x << "," << y;
  }
}

} // namespace

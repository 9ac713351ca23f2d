#pragma once

#include <functional>
#include <string>

// An uncompressed 16-bit RGGB Bayer DNG of a camera that sees linear sRGB scaled by its as-shot
// neutral, so that the colour matrix and the neutral describe the mosaic exactly.
struct BayerDng {
  int width = 0;
  int height = 0;
  // The camera's response to white, red green blue (green 1): the as-shot neutral, and what the
  // scene's channels are scaled by in the mosaic.
  double neutral[3] = {0.5, 1.0, 0.7};
  // Linear scene reflectance (0..1) of one channel (0 red, 1 green, 2 blue) at a pixel.
  std::function<double(int x, int y, int channel)> scene;
};

// Writes the file through a temporary file beside it; false, and no file, when that fails.
bool writeBayerDng(const std::string &path, const BayerDng &dng);

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engines/common/cielab.h"

namespace quality {

// An 8-bit sRGB picture.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb; // red, green, blue, 8 bits
};

bool readPng(const std::string &path, Picture *out);
bool writePng(const std::string &path, const Picture &picture);

// The reference's colours in L*a*b*, converted once for all its copies.
struct LabPicture {
  int width = 0;
  int height = 0;
  std::vector<vtlengine::Lab> lab;
};

LabPicture toLab(const Picture &picture);
// The mean CIEDE2000 difference of b to a; -1 when their sizes differ.
double meanDeltaE(const LabPicture &a, const Picture &b);

} // namespace quality

#pragma once

#include <vector>

namespace vtlredeye {

// A red pupil: centre and radius in pixels of one picture.
struct Pupil {
  float x = 0;
  float y = 0;
  float radius = 0;
};

std::vector<Pupil> scaled(const std::vector<Pupil> &pupils, float factor);

} // namespace vtlredeye

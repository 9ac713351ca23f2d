#pragma once

#include <functional>
#include <vector>

#include "bench/quality/qualitypicture.h"

namespace quality {

// One kind of damage; a damage with two variants (both directions of a cast) counts both copies.
struct Damage {
  const char *name;
  std::vector<std::function<Picture(const Picture &)>> variants;
};

// Every damage the harness knows, in the order of its tables.
const std::vector<Damage> &allDamages();

} // namespace quality

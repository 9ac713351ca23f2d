#pragma once

#include <array>
#include <functional>
#include <vector>

#include "bench/quality/qualitypicture.h"

namespace quality {

// One kind of damage; a damage with two variants (both directions of a cast) counts both copies.
struct Damage {
  const char *name;
  std::vector<std::function<Picture(const Picture &)>> variants;
  // For a cast, the gains of each variant before normalising (what an estimate should find); else empty.
  std::vector<std::array<double, 3>> castGains;
};

// Every damage the harness knows, in the order of its tables.
const std::vector<Damage> &allDamages();

} // namespace quality

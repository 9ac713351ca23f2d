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

// A cast copy with the cast's true gains (as castGains gives them) taken back, as a perfect estimate
// would leave it: what the cast clipped stays lost.
Picture castTakenBack(const Picture &copy, const std::array<double, 3> &gains);

// Every damage the harness knows, in the order of its tables.
const std::vector<Damage> &allDamages();

} // namespace quality

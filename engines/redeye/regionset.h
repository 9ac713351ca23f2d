#pragma once

#include <cstdint>
#include <vector>

#include "engines/redeye/pupil.h"

namespace vtlredeye {

// What a region list points to: the pupils found, for the picture they were found on and for the
// analysed picture, so that one list serves both sizes.
struct RegionSet {
  static constexpr std::uint32_t kMagic = 0x53455256u;
  std::uint32_t magic = kMagic;
  int detectedWidth = 0;
  int detectedHeight = 0;
  int analysedWidth = 0;
  int analysedHeight = 0;
  std::vector<Pupil> detected;
  std::vector<Pupil> analysed;

  // The pupils for a picture of the given width (scaled from the nearest size it knows).
  std::vector<Pupil> forWidth(int width) const;
};

} // namespace vtlredeye

/*
 * Chooses pupils by picture width: a stored list when the width matches, otherwise the detected
 * ones scaled by the width ratio.
 */
#include "engines/redeye/regionset.h"

namespace vtlredeye {

std::vector<Pupil> RegionSet::forWidth(int width) const {
  if (width == detectedWidth) {
    return detected;
  }
  if (width == analysedWidth && analysedWidth > 0) {
    return analysed;
  }
  if (detectedWidth <= 0) {
    return {};
  }
  return scaled(detected, static_cast<float>(width) / static_cast<float>(detectedWidth));
}

} // namespace vtlredeye

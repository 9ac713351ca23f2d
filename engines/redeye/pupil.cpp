#include "engines/redeye/pupil.h"

namespace vtlredeye {

std::vector<Pupil> scaled(const std::vector<Pupil> &pupils, float factor) {
  std::vector<Pupil> out = pupils;
  for (Pupil &p : out) {
    // Pixel centres sit at +0.5: scale about the picture's corner.
    p.x = (p.x + 0.5f) * factor - 0.5f;
    p.y = (p.y + 0.5f) * factor - 0.5f;
    p.radius *= factor;
  }
  return out;
}

} // namespace vtlredeye

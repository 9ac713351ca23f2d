/*
 * Neutralises red pupils directly in the picture's pixels. For each pupil it visits the box around
 * the soft edge, weights every pixel by its distance from the centre and by its redness, and
 * blends it towards a dark grey. Pupils are handled in turn, so where two overlap the later one
 * reads what the earlier one wrote.
 */
#include "engines/redeye/redeyecorrector.h"

#include <algorithm>
#include <cmath>

namespace vtlredeye {

namespace {

constexpr float kSoftEdge = 1.5f;      // the correction fades out between 1 and 1.5 radii
constexpr float kRednessFloor = 0.25f;  // skin and iris stay below this
constexpr float kRednessRamp = 0.25f;
constexpr float kDarken = 0.85f;

inline float smooth(float t) { return t * t * (3.0f - 2.0f * t); }

} // namespace

float redness(float r, float g, float b) {
  // Keeps the division below away from zero; a nearly black pixel counts as not red.
  if (r <= 1e-4f) {
    return 0.0f;
  }
  return std::max(0.0f, (r - std::max(g, b)) / r);
}

void correctPupils(const vtlengine::ImageView &image, const std::vector<Pupil> &pupils) {
  for (const Pupil &p : pupils) {
    // Written as a negation so that a NaN radius is skipped too.
    if (!(p.radius > 0.0f) || !std::isfinite(p.x) || !std::isfinite(p.y)) {
      continue;
    }
    const float reach = p.radius * kSoftEdge;
    const int x0 = std::max(0, static_cast<int>(std::floor(p.x - reach)));
    const int x1 = std::min(image.width - 1, static_cast<int>(std::ceil(p.x + reach)));
    const int y0 = std::max(0, static_cast<int>(std::floor(p.y - reach)));
    const int y1 = std::min(image.height - 1, static_cast<int>(std::ceil(p.y + reach)));
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        const float d = std::hypot(static_cast<float>(x) - p.x, static_cast<float>(y) - p.y);
        if (d >= reach) {
          continue;
        }
        // With radius 10 the reach is 15, so a pixel at distance 12.5 gets smooth(0.5) = 0.5.
        const float radial = d <= p.radius ? 1.0f : smooth(1.0f - (d - p.radius) / (reach - p.radius));
        float rgb[3];
        vtlengine::readRgb(image, y, x, 1, rgb);
        const float red = std::clamp((redness(rgb[0], rgb[1], rgb[2]) - kRednessFloor) / kRednessRamp, 0.0f, 1.0f);
        const float weight = radial * red;
        if (weight <= 0.0f) {
          continue; // untouched, bit for bit
        }
        // A dark, neutral pupil at the level of the darker of the other two channels.
        const float target = kDarken * std::min(rgb[1], rgb[2]);
        // For (0.8, 0.3, 0.2) the redness is 0.625, which saturates the ramp. Inside the radius
        // all three channels become 0.85 * 0.2 = 0.17.
        for (float &c : rgb) {
          c += weight * (target - c);
        }
        vtlengine::writeRgb(image, y, x, 1, rgb);
      }
    }
  }
}

} // namespace vtlredeye

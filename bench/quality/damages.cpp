/*
 * Makes the damaged copies that corrections and estimates are tested on. Each damage is a function
 * from a good picture to a new one, built on a shared per-pixel mapping that works on 0..1 values
 * and rounds back to bytes. Exposure and casts go through gains in linear light, while haze and
 * noise change the encoded values directly.
 */
#include "bench/quality/damages.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "engines/common/srgb.h"

namespace quality {

namespace {

// Clamping comes first, so noise or gains that overshoot end at 0 or 255 instead of wrapping
// round.
std::uint8_t toByte(double v) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
}

// Hands fn the three channels of one pixel to change in place; the input picture stays untouched.
Picture mapPixels(const Picture &in, const std::function<void(double *)> &fn) {
  Picture out = in;
  for (std::size_t i = 0; i < out.rgb.size(); i += 3) {
    double c[3] = {in.rgb[i] / 255.0, in.rgb[i + 1] / 255.0, in.rgb[i + 2] / 255.0};
    fn(c);
    for (int k = 0; k < 3; ++k) {
      out.rgb[i + k] = toByte(c[k]);
    }
  }
  return out;
}

// Gains per channel in linear light, clipped at white.
Picture linearGains(const Picture &in, const double gains[3]) {
  return mapPixels(in, [&](double *c) {
    for (int k = 0; k < 3; ++k) {
      c[k] = vtlengine::linearToSrgb(
          static_cast<float>(std::min(1.0, vtlengine::srgbToLinear(static_cast<float>(c[k])) * gains[k])));
    }
  });
}

// One EV doubles the light: -1.5 gives a gain of 0.354, +0.75 one of 1.682.
Picture exposure(const Picture &in, double ev) {
  const double gain = std::exp2(ev);
  const double gains[3] = {gain, gain, gain};
  return linearGains(in, gains);
}

std::array<double, 3> normalisedGains(double r, double g, double b);

// A luminance-neutral illuminant change: red, green and blue gains before normalising.
Picture cast(const Picture &in, double r, double g, double b) {
  return linearGains(in, normalisedGains(r, g, b).data());
}

// Scales the gains so that their luminance-weighted sum is 1, which keeps a grey's luminance
// unless a channel clips. For 1.3, 1.0, 0.7 the sum is 1.042, giving about 1.247, 0.960, 0.672.
std::array<double, 3> normalisedGains(double r, double g, double b) {
  const double norm = 1.0 / (0.2126 * r + 0.7152 * g + 0.0722 * b);
  return {r * norm, g * norm, b * norm};
}

// Halves the contrast and lifts the blacks: 0 becomes 0.25 and 1 becomes 0.75.
Picture haze(const Picture &in) {
  return mapPixels(in, [](double *c) {
    for (int k = 0; k < 3; ++k) {
      c[k] = 0.5 * c[k] + 0.25;
    }
  });
}

// The fixed seed restarts for each picture, so repeated runs get identical copies. Each channel
// draws its own value, with a spread of 8 byte levels.
Picture noise(const Picture &in) {
  std::mt19937 random(12345);
  std::normal_distribution<double> gauss(0.0, 8.0 / 255.0);
  return mapPixels(in, [&](double *c) {
    for (int k = 0; k < 3; ++k) {
      c[k] += gauss(random);
    }
  });
}

} // namespace

// Inverts the normalised gains, as those are what the cast applied. Linear red 0.9 under a gain of
// 1.247 clips at 1.0 and comes back as 0.802.
Picture castTakenBack(const Picture &copy, const std::array<double, 3> &gains) {
  const std::array<double, 3> laid = normalisedGains(gains[0], gains[1], gains[2]);
  const double back[3] = {1.0 / laid[0], 1.0 / laid[1], 1.0 / laid[2]};
  return linearGains(copy, back);
}

// Built on the first call and kept, so references to it stay valid. Each entry's gains must match
// its variants in order and value, because printCastReport pairs them by index.
const std::vector<Damage> &allDamages() {
  static const std::vector<Damage> list = {
      {"none", {[](const Picture &p) { return p; }}, {}},
      {"-1.5 EV", {[](const Picture &p) { return exposure(p, -1.5); }}, {}},
      {"-0.75 EV", {[](const Picture &p) { return exposure(p, -0.75); }}, {}},
      {"+0.75 EV", {[](const Picture &p) { return exposure(p, 0.75); }}, {}},
      {"warm cast", {[](const Picture &p) { return cast(p, 1.3, 1.0, 0.7); }}, {{1.3, 1.0, 0.7}}},
      {"cool cast", {[](const Picture &p) { return cast(p, 0.75, 1.0, 1.3); }}, {{0.75, 1.0, 1.3}}},
      // Half the strength of the casts above, warm and cool.
      {"mild cast",
       {[](const Picture &p) { return cast(p, std::sqrt(1.3), 1.0, std::sqrt(0.7)); },
        [](const Picture &p) { return cast(p, std::sqrt(0.75), 1.0, std::sqrt(1.3)); }},
       {{std::sqrt(1.3), 1.0, std::sqrt(0.7)}, {std::sqrt(0.75), 1.0, std::sqrt(1.3)}}},
      {"green/magenta",
       {[](const Picture &p) { return cast(p, 1.0, 1.15, 1.0); },
        [](const Picture &p) { return cast(p, 1.0, 1.0 / 1.15, 1.0); }},
       {{1.0, 1.15, 1.0}, {1.0, 1.0 / 1.15, 1.0}}},
      {"haze", {[](const Picture &p) { return haze(p); }}, {}},
      {"noise 8", {[](const Picture &p) { return noise(p); }}, {}},
  };
  return list;
}

} // namespace quality

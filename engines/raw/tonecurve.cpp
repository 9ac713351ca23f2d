/*
 * Turns the tone settings into a 65536-entry lookup table and runs samples through it, and
 * sharpens or softens an image in place. The table is built once per applyTone call, so the costly
 * math does not depend on the image size. toneIsIdentity and sharpenChanges let the caller skip
 * the work when nothing would change.
 */
#include "engines/raw/tonecurve.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The BT.709 curve LibRaw encodes its output with.
double toLinear(double v) {
  return v < 0.081 ? v / 4.5 : std::pow((v + 0.099) / 1.099, 1.0 / 0.45);
}

double fromLinear(double l) {
  return l < 0.018 ? l * 4.5 : 1.099 * std::pow(l, 0.45) - 0.099;
}

} // namespace

// The two ranges are not checked, as they have no effect while their strengths are zero. Negative
// strengths count as neutral because buildToneCurve clamps them to 0.
bool toneIsIdentity(const ToneSettings &tone) {
  return tone.exposure == 0.0f && tone.blacks <= 0.0 && tone.fillLight <= 0.0 && tone.highlights <= 0 &&
         tone.contrast == 0;
}

void buildToneCurve(const ToneSettings &tone, std::uint16_t *curve) {
  const double gain = std::pow(2.0, std::clamp(static_cast<double>(tone.exposure), -5.0, 5.0));
  const double black = std::clamp(tone.blacks, 0.0, 99.0) / 100.0;
  const double fill = std::clamp(tone.fillLight, 0.0, 2.5);
  const double fillRange = std::clamp(tone.fillRange, 0.01, 1.0);
  const double strength = std::clamp(tone.highlights, 0, 100) / 100.0;
  const double range = std::clamp(tone.highlightRange, 1, 100) / 100.0;
  const double knee = 1.0 - range;
  const double contrast = std::clamp(tone.contrast, -100, 100) / 100.0 * 0.7;
  for (int i = 0; i < 65536; ++i) {
    double v = i / 65535.0;
    // Exposure multiplies light, so the sample is decoded, scaled, clipped at white and encoded
    // again.
    if (gain != 1.0)
      v = fromLinear(std::min(1.0, toLinear(v) * gain));
    // Cuts the bottom and stretches the rest: with blacks at 10, 0.55 becomes 0.45 / 0.9 = 0.5.
    v = std::max(0.0, v - black) / (1.0 - black);
    if (v < fillRange) {
      const double fade = 1.0 - v / fillRange;
      v += fill * v * fade * fade;
    }
    if (v > knee) {
      const double x = v - knee;
      // The slope is 1 at the knee and falls to 1 - strength at white, so the curve joins smoothly
      // and does not turn back. At full strength and range 0.25, white lands on 0.875.
      v = knee + x * (1.0 - strength * x / (2.0 * range));
    }
    // An S-curve that keeps 0, 0.5 and 1 in place. The 0.7 limit holds the slope between 0.3 and
    // 1.7, so tones keep their order.
    v -= contrast * std::sin(2.0 * kPi * v) / (2.0 * kPi);
    curve[i] = static_cast<std::uint16_t>(std::lround(std::clamp(v, 0.0, 1.0) * 65535.0));
  }
}

void applyTone(const ToneSettings &tone, std::uint16_t *samples, std::size_t count) {
  if (toneIsIdentity(tone))
    return;
  std::vector<std::uint16_t> curve(65536);
  buildToneCurve(tone, curve.data());
  for (std::size_t i = 0; i < count; ++i)
    samples[i] = curve[samples[i]];
}

bool sharpenChanges(int level) {
  return std::clamp(level, 0, 10) != 3;
}

void sharpenImage(std::uint16_t *rgb, int width, int height, int level) {
  const int amount4 = std::clamp(level, 0, 10) - 3; // quarters of the detail
  if (amount4 == 0 || width < 3 || height < 3)
    return;
  const std::size_t rowSamples = static_cast<std::size_t>(width) * 3;
  // Rows of horizontal three-sums: the previous, current and next source row.
  std::vector<std::uint32_t> sums(rowSamples * 3);
  // Neighbours are 3 samples away, in the same channel; at the row ends the pixel stands in for
  // its missing neighbour.
  auto horizontal = [&](int y, std::uint32_t *out) {
    const std::uint16_t *row = rgb + static_cast<std::size_t>(y) * rowSamples;
    for (std::size_t i = 0; i < rowSamples; ++i) {
      const std::size_t left = i >= 3 ? i - 3 : i;
      const std::size_t right = i + 3 < rowSamples ? i + 3 : i;
      out[i] = static_cast<std::uint32_t>(row[left]) + row[i] + row[right];
    }
  };
  // Row 0 also serves as the row above it.
  horizontal(0, &sums[0]);
  horizontal(0, &sums[rowSamples]);
  for (int y = 0; y < height; ++y) {
    // The next row is summed before anything overwrites it, so the blur always sees original
    // samples although the image is changed in place. Slots rotate modulo 3.
    horizontal(std::min(y + 1, height - 1), &sums[rowSamples * ((y + 2) % 3)]);
    const std::uint32_t *above = &sums[rowSamples * (y % 3)];
    const std::uint32_t *here = &sums[rowSamples * ((y + 1) % 3)];
    const std::uint32_t *below = &sums[rowSamples * ((y + 2) % 3)];
    std::uint16_t *row = rgb + static_cast<std::size_t>(y) * rowSamples;
    for (std::size_t i = 0; i < rowSamples; ++i) {
      const double blur = (above[i] + here[i] + below[i]) / 9.0;
      // Level 5 adds half the detail: 1000 over a blur of 900 becomes 1050.
      const double v = row[i] + amount4 * 0.25 * (row[i] - blur);
      row[i] = static_cast<std::uint16_t>(std::lround(std::clamp(v, 0.0, 65535.0)));
    }
  }
}

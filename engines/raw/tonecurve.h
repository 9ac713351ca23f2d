#pragma once

#include <cstddef>
#include <cstdint>

// The tone settings applied to a developed 16-bit image (samples gamma-encoded as LibRaw delivers them).
struct ToneSettings {
  float exposure = 0.0f;  // EV, applied in linear light
  double blacks = 0.0;    // percent of the range cut to black
  double fillLight = 0.0; // shadow gain at black, fading out at fillRange
  double fillRange = 0.25;
  int highlights = 0;      // 0..100
  int highlightRange = 25; // percent of the tones at the top that are compressed
  int contrast = 0;        // -100..100
};

bool toneIsIdentity(const ToneSettings &tone);
// The 65536-entry curve of the settings.
void buildToneCurve(const ToneSettings &tone, std::uint16_t *curve);
// Applies the curve to every sample; nothing for neutral settings.
void applyTone(const ToneSettings &tone, std::uint16_t *samples, std::size_t count);
// Unsharp mask over a 3x3 neighbourhood of interleaved RGB: level 3 changes nothing, each step above
// adds a quarter of the detail, each step below takes a quarter away. Levels are clamped to 0..10.
// False for the level that leaves the image as it is.
bool sharpenChanges(int level);
void sharpenImage(std::uint16_t *rgb, int width, int height, int level);

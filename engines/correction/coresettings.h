#pragma once

#include <cstdint>

namespace vtlengine {

// The fields of the 252-byte apply block, read by their byte offsets.
struct CoreSettings {
  bool enabled = false;
  bool tintRemoval = false;
  int tintMode = 1;
  float tintScale = 0.0f;
  int blackEnhancement = 0;
  bool vibrancy = false;
  int vibrancyAmount = 0;
  int strength = 0;
  bool contrast = false;
  int contrastMode = 0;
  int contrastAmount = 0;
  int biasMode = 0;
  float biasScale = 0.0f;
  bool sharpen = false;
  float sharpenScale = 0.0f;
  bool automaticStrength = false;
  bool useFaces = false;
  int aggressiveness = 0;
  int maxStrength = 0;
  bool skinTone = false;
  float skinToneScale = 0.0f;
  bool lightDiffusion = false;
  float lightDiffusionAmount = 0.0f;
  bool dynamicRange = false;
  bool fidelity = false;
  int fidelityMode = 0;
  float fidelityAmount = 0.0f;
};

constexpr int kCoreBlockSize = 252;
constexpr int kStrengthOffset = 28;

// Reads the block; NaN or infinite floats are read as 0 and values are clamped to their ranges.
CoreSettings readCoreSettings(const std::uint8_t *block);
// Writes the strength used back at byte 28.
void writeStrength(std::uint8_t *block, int strength);

} // namespace vtlengine

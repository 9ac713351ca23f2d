/*
 * Turns a preset number and an ISO speed into filter settings: a table row is picked, shifted by
 * the speed and clamped, and prefill copies the result into the caller's block, whose iso must be
 * set beforehand.
 */
#include "engines/noise/noiseparams.h"

#include <algorithm>
#include <cstring>

namespace vtlnoise {

namespace {

// 0 Default, 1 Portrait, 2 Night, 3 Camera Phone, 4 Strongest.
constexpr PresetValues kPresets[kPresetCount] = {
    {kModeStandard, 50, 5, 1.0f},  {kModeStandard, 60, 3, 1.1f},  {kModeSensitive, 70, 4, 1.4f},
    {kModeSensitive, 65, 4, 1.3f}, {kModeSensitive, 90, 2, 1.5f},
};

} // namespace

bool presetValues(int preset, int iso, PresetValues *out) {
  const bool known = preset >= 0 && preset < kPresetCount;
  PresetValues v = kPresets[known ? preset : 0];
  // Sensor noise grows with the ISO speed: stronger smoothing and a little less texture kept.
  if (iso > 0) {
    // Speeds from 201 to 799 match no branch and keep the table's values; the high limits are
    // tested from the top down, since 3200 also passes the lower ones.
    if (iso <= 200) {
      v.strength -= 10;
      v.detail += 1;
    } else if (iso >= 3200) {
      v.strength += 25;
      v.detail -= 2;
    } else if (iso >= 1600) {
      v.strength += 20;
      v.detail -= 1;
    } else if (iso >= 800) {
      v.strength += 10;
      v.detail -= 1;
    }
  }
  // Preset 4 at ISO 3200 reaches 90 + 25 = 115, cut to 100.
  v.strength = std::clamp(v.strength, 0, 100);
  v.detail = std::clamp(v.detail, 0, 10);
  *out = v;
  return known;
}

bool prefill(NoiseParamBlock &block, int preset) {
  PresetValues v;
  const bool known = presetValues(preset, block.iso, &v);
  block.mode = v.mode;
  block.strength = v.strength;
  block.detail = v.detail;
  block.magic = kParamMagic;
  block.preset = known ? preset : 0;
  block.chromaBoost = v.chromaBoost;
  std::memset(block.reserved, 0, sizeof block.reserved);
  return known;
}

} // namespace vtlnoise

#pragma once

#include <cstdint>

namespace vtlnoise {

// The parameter block the caller allocates (it reserves 256 bytes) and PrefillParams fills. The
// caller sets iso and camera, reads mode, and writes strength and detail before filtering.
struct NoiseParamBlock {
  std::int32_t iso;          // byte 0: ISO speed, 0 or less when unknown
  std::int32_t mode;         // byte 4: detection mode, 0 standard or 5 sensitive
  std::int32_t strength;     // byte 8: 0..100
  std::int32_t detail;       // byte 12: 0..10, the share of fine texture kept
  const char *camera;        // byte 16: camera make and model, or null
  std::uint32_t magic;       // byte 24: kParamMagic once filled
  std::int32_t preset;       // byte 28
  float chromaBoost;         // byte 32: chroma smoothing relative to luma
  std::uint8_t reserved[28]; // to 64 bytes
};

constexpr std::uint32_t kParamMagic = 0x4D50534Eu;
constexpr int kModeStandard = 0;
constexpr int kModeSensitive = 5;
constexpr int kPresetCount = 5;

struct PresetValues {
  int mode;
  int strength;
  int detail;
  float chromaBoost;
};

// The values of a preset (0 Default .. 4 Strongest) adjusted by the ISO speed (unknown when <= 0).
// An unknown preset gives the default preset's values and false.
bool presetValues(int preset, int iso, PresetValues *out);

// Fills every field but iso and camera. False for an unknown preset (filled as the default).
bool prefill(NoiseParamBlock &block, int preset);

} // namespace vtlnoise

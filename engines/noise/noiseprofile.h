#pragma once

#include <cstdint>

#include "engines/noise/noiseparams.h"
#include "engines/common/pixelaccess.h"

namespace vtlnoise {

constexpr int kBands = 16;    // intensity bands of luma
constexpr int kChannels = 3;  // luma, blue-difference, red-difference

// The 960-byte noise profile: noise levels (standard deviations, in 0..1 sample units) per channel
// and per intensity band of the picture it describes.
struct NoiseProfile {
  std::uint32_t magic;                // kProfileMagic
  std::uint32_t version;
  std::int32_t width;                 // the picture the levels hold for
  std::int32_t height;
  std::int32_t mode;                  // detection mode the profile was made with
  std::int32_t worthRemoving;         // 1 when the detection found noise worth removing
  float scale;                        // the picture's size relative to the analysed one
  float scaleExponent;                // levels at scale r are level * r^scaleExponent
  float overall[kChannels];           // pooled levels over every band
  std::int32_t blocks;                // measured blocks
  float sigma[kChannels][kBands];
  std::int32_t bandBlocks[kBands];
  // Per channel, the share of the pooled level that is the scene's texture rather than noise (0..1).
  float textureShare[kChannels];
  std::uint8_t reserved[644];
};

static_assert(sizeof(NoiseProfile) == 960, "noise profile is 960 bytes");

constexpr std::uint32_t kProfileMagic = 0x464E5056u;
constexpr std::uint32_t kProfileVersion = 1;

// A valid profile that describes a noise-free picture of the given size.
void emptyProfile(NoiseProfile &profile, int width, int height, int mode);
bool isValidProfile(const NoiseProfile &profile);

// Measures the noise of the picture into the profile; its worthRemoving says whether the noise is
// worth removing for `mode` (0 standard, 5 sensitive).
void measureNoise(const vtlengine::ImageView &image, int mode, NoiseProfile &profile);
// Gives a measured profile another detection mode: the measurement is the same in every mode, only
// whether the noise is worth removing depends on it.
void setProfileMode(NoiseProfile &profile, int mode);

// Adapts a profile to a picture `ratio` times the size of the one it describes (ratio < 1).
void scaleProfile(const NoiseProfile &in, double ratio, NoiseProfile &out);

// The level of a channel at a luma value (0..1), between the band centres.
float levelAt(const NoiseProfile &profile, int channel, float luma);

// The pixel-format code of a noise-flags word (1 red first, 2 alpha, 24 sixteen bits).
int formatFromFlags(int flags);

} // namespace vtlnoise

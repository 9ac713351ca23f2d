#pragma once

// The C edge of the noise ("VTLNoise18.so") and red-eye ("redeye.so") libraries as the platform
// calls them. The libraries themselves are optional: when a file or an entry is missing, its
// feature is off.

#include <cstddef>
#include <cstdint>

extern "C" {

// (parameter block, preset): fills the block's defaults, among them the detection mode at byte 4.
typedef int (*PrefillParams_t)(void *block, int preset);
// (block, pixels, flags, width, height, stride, 0, null, 960-byte profile) -> 0 when a profile was made.
typedef int (*NoiseDetect_t)(void *block, const void *pixels, int flags, int width, int height, int stride,
                             int reserved1, void *reserved2, void *profile);
// (profile NoiseDetect made, mode, profile out): the profile NoiseDetect gives in that mode for the same
// picture, without measuring it again; 0 as NoiseDetect's 0.
typedef int (*NoiseProfileForMode_t)(const void *measured, int mode, void *profile);
// (scaled copy out, profile, picture width / analysed width).
typedef int (*ScaledownNoiseProfile_t)(void *scaled, const void *profile, double ratio);
// (block, preset, pixels, flags, width, height, stride, 0.0, 0, null, profile) -> 0 when done.
typedef int (*NoiseFilter_t)(void *block, int preset, void *pixels, int flags, int width, int height,
                             int stride, double reserved1, int reserved2, void *reserved3,
                             const void *profile);

// (image record, parameter block, 0, 0, 0, 0x7000000, region list) -> 0 when done.
typedef int (*ReDetectAutoEx_t)(void *image, void *params, int reserved1, int reserved2, int reserved3,
                                int flags, void *regions);
// (image record, region list, null, null, 0) -> 0 when done.
typedef int (*ReCorrectRegions_t)(void *image, void *regions, void *reserved1, void *reserved2,
                                  int reserved3);
// Frees the regions of a list and leaves it empty.
typedef void (*ReListEmpty_t)(void *regions);

} // extern "C"

// Noise parameter block: the platform sets ISO (byte 0) and the camera text pointer (byte 16) and
// reads the detection mode (4), strength (8) and detail (12); the library owns the rest.
constexpr std::size_t kNoiseParamBlockSize = 256;
constexpr std::size_t kNoiseIsoOffset = 0;
constexpr std::size_t kNoiseModeOffset = 4;
constexpr std::size_t kNoiseStrengthOffset = 8;
constexpr std::size_t kNoiseDetailOffset = 12;
constexpr std::size_t kNoiseCameraOffset = 16;
constexpr std::size_t kNoiseProfileSize = 960;

// Noise flags: red-first pixels, four channels, 16-bit samples.
constexpr int kNoiseFlagRedFirst = 1;
constexpr int kNoiseFlagAlpha = 2;
constexpr int kNoiseFlagSixteenBits = 24;

// The red-eye library's 96-byte image record, zero-filled apart from these fields.
struct RedEyeImageRecord {
  std::int32_t size = 96;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t format = 0;
  std::int32_t stride = 0;
  std::int32_t reserved0 = 0;
  void *pixels = nullptr;
  std::uint8_t reserved[64] = {};
};

// Red-eye detection parameters: their size (16) and the record of the analysed image.
struct RedEyeDetectParams {
  std::int32_t size = 16;
  std::int32_t reserved = 0;
  RedEyeImageRecord *analysed = nullptr;
};

// A list of red-eye regions; empty when zero-filled. The library fills it and empties it.
struct RedEyeRegionList {
  void *regions = nullptr;
  std::int32_t count = 0;
  std::int32_t capacity = 0;
  void *reserved = nullptr;
};

// File names in the plug-in folder.
constexpr const char *VTL_NOISE_FILE = "VTLNoise18.so";
constexpr const char *VTL_REDEYE_FILE = "redeye.so";

static_assert(sizeof(RedEyeImageRecord) == 96, "red-eye image record is 96 bytes");
static_assert(offsetof(RedEyeImageRecord, width) == 4, "width at byte 4");
static_assert(offsetof(RedEyeImageRecord, height) == 8, "height at byte 8");
static_assert(offsetof(RedEyeImageRecord, format) == 12, "format at byte 12");
static_assert(offsetof(RedEyeImageRecord, stride) == 16, "stride at byte 16");
static_assert(offsetof(RedEyeImageRecord, pixels) == 24, "pixel pointer at byte 24");
static_assert(sizeof(RedEyeDetectParams) == 16, "red-eye parameter block is 16 bytes");
static_assert(sizeof(RedEyeRegionList) == 24 && offsetof(RedEyeRegionList, count) == 8, "red-eye region list layout");

#pragma once

#include <cstdint>

#include "faceengine/engine/faceengine.h"

// The block layout of BeautyConfig: each block starts with its 32-bit size word (0 = absent), then the
// level byte.
enum : std::uint32_t {
  BeautyConfig_Size = 0,
  BeautyConfig_Options = 4,
  BeautyConfig_SmoothingScale = 8,
  BeautyBlock_Smoothing = 12,
  BeautyBlock_Toning = 28,
  BeautyBlock_Teeth = 48,
  BeautyBlock_EyeEnhance = 56,
  BeautyBlock_EyeEnlarge = 64,
  BeautyBlock_Deflash = 72,
  BeautyBlock_Slimming = 80,
  BeautyBlock_Catchlight = 88,
  BeautyBlock_Blush = 100,
  BeautyBlock_Mascara = 108,
  BeautyBlock_Eyeshadow = 116,
  BeautyBlock_Lipstick = 132,
  BeautyBlock_Eyeliner = 144,
  BeautyBlock_Lipliner = 152,
  BeautyBlock_LipSharpen = 164,
  BeautyBlock_EyeCircles = 172,
  BeautyBlock_Blemish = 180,
};

struct BeautyColour {
  std::uint8_t y, cb, cr;
};

// BT.601 full-range integer conversion of the library.
BeautyColour Beauty_RgbToYCbCr(std::uint8_t r, std::uint8_t g, std::uint8_t b);

// Each feature block of a configuration: where it starts and the size its first word carries.
struct BeautyBlockSize {
  std::uint32_t offset;
  std::uint32_t size;
};
extern const BeautyBlockSize kBeautyBlockSizes[17];

std::uint32_t Beauty_ConfigWord(const BeautyConfig *configuration, std::uint32_t offset);
void Beauty_SetConfigWord(BeautyConfig *configuration, std::uint32_t offset, std::uint32_t value);

// Size 200, options 3, smoothing scale 3 and every block present with its size word, all else 0.
void Beauty_ConfigAllBlocks(BeautyConfig *configuration);
// The 200-byte configuration of the same meaning as the application's record.
void Beauty_ConfigFromFaceConfig(const FaceBeautyConfig *face, BeautyConfig *configuration);
// The inverse: levels, types, modes, styles and colours into a zeroed record.
void Beauty_FaceConfigFromConfig(const BeautyConfig *configuration, FaceBeautyConfig *face);

/*
 * Converts between the application's beauty record and the block configuration, and turns RGB into
 * the library's YCbCr. Beauty_ConfigFromFaceConfig first lays out the blocks through
 * Beauty_ConfigAllBlocks and then fills in the values, while Beauty_FaceConfigFromConfig reads the
 * same offsets back. The two must change together, and in step with kBeautyBlockSizes, or a
 * setting lands in the wrong field.
 */
#include "faceengine/engine/beautyconfig.h"

#include <cstring>

namespace {

// Takes a value with 16 fraction bits, rounds it to nearest and centres it on 128. The clamp is
// needed at the top: pure blue gives 32768 * 255, which rounds to 128 and would make 256.
std::uint8_t chroma(std::int32_t s) {
  const std::int32_t v = ((((s + (s < 0 ? -1 : 0)) >> 15) + 1) >> 1) + 128;
  return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

std::uint8_t *bytesAt(BeautyConfig *c, std::uint32_t offset) {
  return c->bytes + offset;
}

// Keeps the low eight bits and does not clamp: 100 stays 100, but 256 becomes 0.
std::uint8_t level(std::int32_t v) {
  return static_cast<std::uint8_t>(v & 0xFF);
}

} // namespace

BeautyColour Beauty_RgbToYCbCr(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  BeautyColour c;
  // The weights add up to 65595, and white still lands on 255 after rounding. The chroma weights
  // below add up to zero in each row, so greys get exactly 128.
  c.y = static_cast<std::uint8_t>((((19654 * r + 38470 * g + 7471 * b) >> 15) + 1) >> 1);
  c.cb = chroma(-11059 * r - 21709 * g + 32768 * b);
  c.cr = chroma(32768 * r - 27439 * g - 5329 * b);
  return c;
}

std::uint32_t Beauty_ConfigWord(const BeautyConfig *configuration, std::uint32_t offset) {
  std::uint32_t v = 0;
  // Copying bytes avoids any alignment demand on the offset. The word is in the machine's byte
  // order, and the caller must keep offset + 4 within the configuration.
  std::memcpy(&v, configuration->bytes + offset, 4);
  return v;
}

void Beauty_SetConfigWord(BeautyConfig *configuration, std::uint32_t offset, std::uint32_t value) {
  std::memcpy(configuration->bytes + offset, &value, 4);
}

// Clearing comes first, so levels, colours and unused bytes are zero before the size words mark
// the blocks as present.
void Beauty_ConfigAllBlocks(BeautyConfig *configuration) {
  std::memset(configuration, 0, sizeof *configuration);
  Beauty_SetConfigWord(configuration, BeautyConfig_Size, 200);
  Beauty_SetConfigWord(configuration, BeautyConfig_Options, 3);
  Beauty_SetConfigWord(configuration, BeautyConfig_SmoothingScale, 3);
  for (const BeautyBlockSize &block : kBeautyBlockSizes)
    Beauty_SetConfigWord(configuration, block.offset, block.size);
}

// Each block is marked present even when its level is 0. Values start at byte 4 of a block,
// because bytes 0 to 3 hold the size word that must survive.
void Beauty_ConfigFromFaceConfig(const FaceBeautyConfig *f, BeautyConfig *c) {
  Beauty_ConfigAllBlocks(c);
  std::uint8_t *b = c->bytes;
  b[BeautyBlock_Smoothing + 4] = level(f->smoothLevel);
  Beauty_SetConfigWord(c, BeautyBlock_Smoothing + 8, static_cast<std::uint32_t>(f->smoothType));
  Beauty_SetConfigWord(c, BeautyBlock_Smoothing + 12, static_cast<std::uint32_t>(f->smoothMode));
  b[BeautyBlock_Toning + 4] = level(f->toningLevel);
  Beauty_SetConfigWord(c, BeautyBlock_Toning + 8, static_cast<std::uint32_t>(f->toningType));
  Beauty_SetConfigWord(c, BeautyBlock_Toning + 12, static_cast<std::uint32_t>(f->toningMode));
  // Three colour bytes at 16 to 18 fit the 20-byte toning block, behind the level and two words.
  std::memcpy(bytesAt(c, BeautyBlock_Toning + 16), f->toningColour, 3);
  b[BeautyBlock_Teeth + 4] = level(f->teethLevel);
  b[BeautyBlock_EyeEnhance + 4] = level(f->eyeEnhanceLevel);
  b[BeautyBlock_EyeEnlarge + 4] = level(f->eyeEnlargeLevel);
  b[BeautyBlock_Deflash + 4] = level(f->deflashLevel);
  b[BeautyBlock_Slimming + 4] = level(f->slimLevel);
  b[BeautyBlock_Catchlight + 4] = level(f->catchlightLevel);
  Beauty_SetConfigWord(c, BeautyBlock_Catchlight + 8, static_cast<std::uint32_t>(f->catchlightType));
  b[BeautyBlock_Blush + 4] = level(f->blushLevel);
  // The blush colour follows the level byte directly and fills the 8-byte block to its end.
  std::memcpy(bytesAt(c, BeautyBlock_Blush + 5), f->blushColour, 3);
  b[BeautyBlock_Mascara + 4] = level(f->mascaraLevel);
  b[BeautyBlock_Mascara + 5] = level(f->mascaraStyle1);
  b[BeautyBlock_Mascara + 6] = level(f->mascaraStyle2);
  b[BeautyBlock_Eyeshadow + 4] = level(f->eyeshadowLevel);
  b[BeautyBlock_Eyeshadow + 5] = level(f->eyeshadowType);
  std::memcpy(bytesAt(c, BeautyBlock_Eyeshadow + 6), f->eyeshadowColours, 9);
  b[BeautyBlock_Lipstick + 4] = level(f->lipstickLevel);
  // The lipstick colour starts at byte 6, not 5 as for blush; byte 5 is not written here and stays
  // 0. The lipliner block does the same.
  std::memcpy(bytesAt(c, BeautyBlock_Lipstick + 6), f->lipstickColour, 3);
  b[BeautyBlock_Eyeliner + 4] = level(f->eyelinerLevel);
  b[BeautyBlock_Eyeliner + 5] = level(f->eyelinerType);
  b[BeautyBlock_Lipliner + 4] = level(f->liplinerLevel);
  std::memcpy(bytesAt(c, BeautyBlock_Lipliner + 6), f->liplinerColour, 3);
  b[BeautyBlock_LipSharpen + 4] = level(f->lipSharpenLevel);
  b[BeautyBlock_LipSharpen + 5] = level(f->lipSharpenType);
  b[BeautyBlock_EyeCircles + 4] = level(f->eyeCirclesLevel);
  b[BeautyBlock_Blemish + 4] = level(f->blemishLevel);
}

// Size words are not looked at, so an absent block is read like any other. Levels come back as 0
// to 255, so a value cut by level() does not regain its original size.
void Beauty_FaceConfigFromConfig(const BeautyConfig *c, FaceBeautyConfig *f) {
  std::memset(f, 0, sizeof *f);
  const std::uint8_t *b = c->bytes;
  f->smoothLevel = b[BeautyBlock_Smoothing + 4];
  f->smoothType = static_cast<std::int32_t>(Beauty_ConfigWord(c, BeautyBlock_Smoothing + 8));
  f->smoothMode = static_cast<std::int32_t>(Beauty_ConfigWord(c, BeautyBlock_Smoothing + 12));
  f->toningLevel = b[BeautyBlock_Toning + 4];
  f->toningType = static_cast<std::int32_t>(Beauty_ConfigWord(c, BeautyBlock_Toning + 8));
  f->toningMode = static_cast<std::int32_t>(Beauty_ConfigWord(c, BeautyBlock_Toning + 12));
  std::memcpy(f->toningColour, b + BeautyBlock_Toning + 16, 3);
  f->teethLevel = b[BeautyBlock_Teeth + 4];
  f->eyeEnhanceLevel = b[BeautyBlock_EyeEnhance + 4];
  f->eyeEnlargeLevel = b[BeautyBlock_EyeEnlarge + 4];
  f->deflashLevel = b[BeautyBlock_Deflash + 4];
  f->slimLevel = b[BeautyBlock_Slimming + 4];
  f->catchlightLevel = b[BeautyBlock_Catchlight + 4];
  f->catchlightType = static_cast<std::int32_t>(Beauty_ConfigWord(c, BeautyBlock_Catchlight + 8));
  f->blushLevel = b[BeautyBlock_Blush + 4];
  std::memcpy(f->blushColour, b + BeautyBlock_Blush + 5, 3);
  f->mascaraLevel = b[BeautyBlock_Mascara + 4];
  f->mascaraStyle1 = b[BeautyBlock_Mascara + 5];
  f->mascaraStyle2 = b[BeautyBlock_Mascara + 6];
  f->eyeshadowLevel = b[BeautyBlock_Eyeshadow + 4];
  f->eyeshadowType = b[BeautyBlock_Eyeshadow + 5];
  std::memcpy(f->eyeshadowColours, b + BeautyBlock_Eyeshadow + 6, 9);
  f->lipstickLevel = b[BeautyBlock_Lipstick + 4];
  std::memcpy(f->lipstickColour, b + BeautyBlock_Lipstick + 6, 3);
  f->eyelinerLevel = b[BeautyBlock_Eyeliner + 4];
  f->eyelinerType = b[BeautyBlock_Eyeliner + 5];
  f->liplinerLevel = b[BeautyBlock_Lipliner + 4];
  std::memcpy(f->liplinerColour, b + BeautyBlock_Lipliner + 6, 3);
  f->lipSharpenLevel = b[BeautyBlock_LipSharpen + 4];
  f->lipSharpenType = b[BeautyBlock_LipSharpen + 5];
  f->eyeCirclesLevel = b[BeautyBlock_EyeCircles + 4];
  f->blemishLevel = b[BeautyBlock_Blemish + 4];
}

// The blocks lie back to back: each offset plus its size is the next offset, such as 12 + 16 = 28,
// and the last ends at 188. A changed size therefore moves the blocks after it.
const BeautyBlockSize kBeautyBlockSizes[17] = {
    {BeautyBlock_Smoothing, 16}, {BeautyBlock_Toning, 20},     {BeautyBlock_Teeth, 8},
    {BeautyBlock_EyeEnhance, 8}, {BeautyBlock_EyeEnlarge, 8},  {BeautyBlock_Deflash, 8},
    {BeautyBlock_Slimming, 8},   {BeautyBlock_Catchlight, 12}, {BeautyBlock_Blush, 8},
    {BeautyBlock_Mascara, 8},    {BeautyBlock_Eyeshadow, 16},  {BeautyBlock_Lipstick, 12},
    {BeautyBlock_Eyeliner, 8},   {BeautyBlock_Lipliner, 12},   {BeautyBlock_LipSharpen, 8},
    {BeautyBlock_EyeCircles, 8}, {BeautyBlock_Blemish, 8},
};

/*
 * Turns a layer's face settings into the face engine's configuration: levels, type numbers and
 * colour bytes. The default configuration starts from zeros, while the full one is written over a
 * configuration whose old levels may serve as recommendations, so what the slots hold beforehand
 * matters. Splitting then copies the result three times and uses the member tables to clear the
 * levels each copy must not run.
 */
#include "platform/engine/facebeautyconfig.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/engineparamrecord.h"

namespace {

// A feature switched off is converted as level 0, whatever value the record still stores for it.
std::int32_t level(bool on, int value) {
  return static_cast<std::int32_t>(faceLevelSlot(on ? value : 0));
}

// The slot is both input and output: with relative set, its old value is the recommendation, so a
// second call would scale an already scaled level. A slot of 100 and a value of 50 (converted to
// 127) give floor(100 x 127 / 128) = 99.
void setRelative(std::int32_t &slot, bool on, int value, bool relative) {
  const std::uint32_t v = faceLevelSlot(on ? value : 0);
  slot = static_cast<std::int32_t>(relative ? relativeFaceLevel(static_cast<std::uint32_t>(slot), v) : v);
}

// Red, green and blue of an ARGB colour; the bytes after them keep what they held.
void setColour(std::uint8_t *bytes, std::uint32_t argb) {
  bytes[0] = static_cast<std::uint8_t>(argb >> 16);
  bytes[1] = static_cast<std::uint8_t>(argb >> 8);
  bytes[2] = static_cast<std::uint8_t>(argb);
}

// The order differs from the record's, so adding one will not do: 0 or less gives 1, 1 gives 3,
// and 2 or more gives 2.
std::int32_t smoothType(int type) {
  if (type <= 0)
    return 1;
  return type == 1 ? 3 : 2;
}

// The settings slots shared by the default and the full configuration.
void setSettings(const EngineParamRecord &r, FaceBeautyConfig &c) {
  // Most settings move up by one and are then held in range, so a toning type of 7 becomes 5; the
  // catch-light pattern passes through unchanged and unclamped.
  c.smoothMode = std::clamp(r.fbSmoothMode + 1, 1, 2);
  c.smoothType = smoothType(r.fbSmoothType);
  c.toningMode = std::clamp(r.fbSkinToningMode + 1, 1, 2);
  c.toningType = std::clamp(r.fbSkinToningType + 1, 1, 5);
  c.catchlightType = r.fbCatchlightMode;
  c.lipSharpenType = std::clamp(r.fbLipSharpType + 1, 1, 3);
}

using Level = std::int32_t FaceBeautyConfig::*;
// Every feature's level, by the part of the face tools it belongs to.
const Level kSkinLevels[] = {&FaceBeautyConfig::smoothLevel, &FaceBeautyConfig::toningLevel,
                             &FaceBeautyConfig::deflashLevel, &FaceBeautyConfig::blemishLevel,
                             &FaceBeautyConfig::blushLevel};
const Level kRegionalLevels[] = {&FaceBeautyConfig::eyeEnhanceLevel, &FaceBeautyConfig::teethLevel,
                                 &FaceBeautyConfig::catchlightLevel, &FaceBeautyConfig::mascaraLevel,
                                 &FaceBeautyConfig::eyeshadowLevel,  &FaceBeautyConfig::lipstickLevel,
                                 &FaceBeautyConfig::eyelinerLevel,   &FaceBeautyConfig::liplinerLevel,
                                 &FaceBeautyConfig::lipSharpenLevel, &FaceBeautyConfig::eyeCirclesLevel};
const Level kShapeLevels[] = {&FaceBeautyConfig::eyeEnlargeLevel, &FaceBeautyConfig::slimLevel};

template <typename Levels> void clearLevels(FaceBeautyConfig &part, const Levels &levels) {
  for (const Level level : levels)
    part.*level = 0;
}

template <typename Levels> bool anyLevel(const FaceBeautyConfig &config, const Levels &levels) {
  for (const Level level : levels)
    if (config.*level != 0)
      return true;
  return false;
}

} // namespace

FaceFeatureParts splitFaceFeatures(const FaceBeautyConfig &config) {
  FaceFeatureParts parts{config, config, config};
  // Each part loses the levels of the other two tables, so a level must stand in exactly one
  // table: in none, it would stay in all three parts; in two, it would be cleared everywhere.
  clearLevels(parts.skin, kRegionalLevels);
  clearLevels(parts.skin, kShapeLevels);
  clearLevels(parts.regional, kSkinLevels);
  clearLevels(parts.regional, kShapeLevels);
  clearLevels(parts.shape, kSkinLevels);
  clearLevels(parts.shape, kRegionalLevels);
  return parts;
}

// Only levels count: a configuration with colours, types and modes set but every level zero gives
// false.
bool hasFeatureLevel(const FaceBeautyConfig &c) {
  return anyLevel(c, kSkinLevels) || anyLevel(c, kRegionalLevels) || anyLevel(c, kShapeLevels);
}

std::uint32_t faceLevelSlot(int value) {
  // Clamped first, so that the result stays within 0..255. Rounding down puts 50 at 127 and 51 at
  // 130, one on each side of the middle value 128 used for relative levels.
  const int l = std::clamp(value, 0, 100);
  return static_cast<std::uint32_t>(std::floor(l * 255.0 / 100.0));
}

std::uint32_t relativeFaceLevel(std::uint32_t r, std::uint32_t v) {
  // Doubles keep the differences below from wrapping as unsigned values. At 128 the recommendation
  // comes out unchanged; for a recommendation of 100, a value of 130 gives floor(155 x 2 / 127 +
  // 100) = 102.
  const double rd = r, vd = v;
  if (v <= 128)
    return static_cast<std::uint32_t>(std::floor(rd * vd * 0.0078125));
  // Above the middle the rest of the way to 255 is spread over the 127 steps left, so that the top
  // level reaches 255 whatever the recommendation (a 128th step stopped it at 253 or 254).
  return static_cast<std::uint32_t>(std::floor((255.0 - rd) * (vd - 128.0) / 127.0 + rd));
}

FaceBeautyConfig defaultFaceBeautyConfig(const EngineParamRecord &r) {
  // The zeros keep the make-up levels off, and the colours stay zero too until
  // fillFaceBeautyConfig sets them.
  FaceBeautyConfig c{};
  c.smoothLevel = level(r.fbSmoothOn, r.fbSmooth);
  c.eyeEnhanceLevel = level(r.fbEyeEnhanceOn, r.fbEyeEnhance);
  c.teethLevel = level(r.fbTeethOn, r.fbTeeth);
  c.toningLevel = level(r.fbSkinToningOn, r.fbSkinToning);
  c.eyeEnlargeLevel = level(r.fbEyeEnlargeOn, r.fbEyeEnlarge);
  c.deflashLevel = level(r.fbDeflashOn, r.fbDeflash);
  c.slimLevel = level(r.fbFaceSlimOn, r.fbFaceSlim);
  c.catchlightLevel = level(r.fbCatchlightOn, r.fbCatchlight);
  c.blushLevel = level(r.fbBlushOn, r.fbBlush);
  c.lipSharpenLevel = level(r.fbLipSharpOn, r.fbLipSharp);
  c.eyeCirclesLevel = level(r.fbEyeCirclesOn, r.fbEyeCircles);
  c.blemishLevel = level(r.fbBlemishOn, r.fbBlemish);
  setSettings(r, c);
  return c;
}

void fillFaceBeautyConfig(const EngineParamRecord &r, bool relative, FaceBeautyConfig &c) {
  setRelative(c.smoothLevel, r.fbSmoothOn, r.fbSmooth, relative);
  setRelative(c.eyeEnhanceLevel, r.fbEyeEnhanceOn, r.fbEyeEnhance, relative);
  setRelative(c.teethLevel, r.fbTeethOn, r.fbTeeth, relative);
  setRelative(c.toningLevel, r.fbSkinToningOn, r.fbSkinToning, relative);
  setColour(c.toningColour, r.colorSkinToning);
  setRelative(c.eyeEnlargeLevel, r.fbEyeEnlargeOn, r.fbEyeEnlarge, relative);
  setRelative(c.deflashLevel, r.fbDeflashOn, r.fbDeflash, relative);
  setRelative(c.slimLevel, r.fbFaceSlimOn, r.fbFaceSlim, relative);
  // Catch light, blush, make-up and lip sharpening replace their slots even when relative is set.
  c.catchlightLevel = level(r.fbCatchlightOn, r.fbCatchlight);
  c.blushLevel = level(r.fbBlushOn, r.fbBlush);
  setColour(c.blushColour, r.colorBlush);
  c.mascaraLevel = level(r.bMascara, r.iMascara);
  c.mascaraStyle1 = r.iMakeupType1;
  c.mascaraStyle2 = r.iMakeupType2;
  c.eyeshadowLevel = level(r.bEyeshadow, r.iEyeshadow);
  c.eyeshadowType = r.iMakeupType3;
  // Nine bytes hold three colours of three bytes each, in the reverse of the record's numbering.
  setColour(c.eyeshadowColours, r.colorMakeup3);
  setColour(c.eyeshadowColours + 3, r.colorMakeup2);
  setColour(c.eyeshadowColours + 6, r.colorMakeup1);
  c.lipstickLevel = level(r.bLipstick, r.iLipstick);
  setColour(c.lipstickColour, r.colorMakeup4);
  c.eyelinerLevel = level(r.bEyeliner, r.iEyeliner);
  c.eyelinerType = r.iMakeupType4;
  c.liplinerLevel = level(r.bLipliner, r.iLipliner);
  setColour(c.liplinerColour, r.colorMakeup5);
  c.lipSharpenLevel = level(r.fbLipSharpOn, r.fbLipSharp);
  setRelative(c.eyeCirclesLevel, r.fbEyeCirclesOn, r.fbEyeCircles, relative);
  setRelative(c.blemishLevel, r.fbBlemishOn, r.fbBlemish, relative);
  setSettings(r, c);
}

/*
 * Fixes the byte layout of the parameter block that the platform fills and passes by pointer to
 * VTL_Apply. The engine is resolved at run time, so no compiler compares the two sides; the
 * assertions below stop the build when a field moves or changes size. Data flows both ways, since
 * the engine writes the strength it used back into the block.
 */
#pragma once

#include <cstddef>
#include <cstdint>

// The correction engine's core parameter block, 252 bytes of little-endian 32-bit fields; a switch is
// an int holding 0 or 1. Zero-filled, then filled from one layer's effective parameters.
struct VTLCOREPARAM {
  // Switches are ints because a bool usually fills one byte, which would leave the rest of the
  // engine's 32-bit field as padding.
  std::int32_t bEnabled;
  // A zero-filled block has the tint mode below at 0, aggressive; the default mode, 1, has to be
  // written explicitly.
  std::int32_t bAbnormalTintRemoval;
  // 0 aggressive, 1 default, 2 conservative, 3 strongest.
  std::int32_t eTintMode;
  float fTintScale;
  std::int32_t iBlackEnhancement;
  std::int32_t bVibrancy;
  std::int32_t iVibrancy;
  // The exposure strength when automatic strength is off; after a successful apply, the strength used.
  std::int32_t iStrength;
  std::int32_t bContrast;
  // 0 high contrast, 1 high definition.
  std::int32_t eContrastMode;
  std::int32_t iContrast;
  // 0 none, 1 Asian, 2 average, 3 brighter preference.
  std::int32_t eBiasMode;
  float fBiasScale;
  std::int32_t bSharpen;
  float fSharpenScale;
  // While this is 0, as after zero-filling, iStrength is an input and needs a value before the
  // apply.
  std::int32_t bUseAutomaticStrengthSelection;
  std::int32_t bUseFAE;
  // 0 conservative, 1 moderate, 2 aggressive.
  std::int32_t eAggressiveness;
  std::int32_t iMaxStrength;
  std::int32_t bInfrared;
  float fInfrared;
  std::int32_t bLightDiffusion;
  float fLightDiffusion;
  std::int32_t bDynamicRange;
  std::int32_t bDCF;
  // 0 standard, 1 vivid.
  std::int32_t eDCFMode;
  float fDCF;
  // Pads the block to its full size: 27 named fields take 108 bytes and these 36 ints take 144,
  // together 252. A field named here must take its four bytes from this array.
  std::int32_t reserved[36];
};

static_assert(sizeof(float) == 4, "the engine reads 32-bit floats");
static_assert(sizeof(VTLCOREPARAM) == 252, "VTLCOREPARAM must be 252 bytes");
// The size check alone misses two fields trading places, since each is four bytes wide; the
// offsets catch that.
static_assert(offsetof(VTLCOREPARAM, bEnabled) == 0, "VTLCOREPARAM layout");
static_assert(offsetof(VTLCOREPARAM, bAbnormalTintRemoval) == 4, "VTLCOREPARAM layout");
static_assert(offsetof(VTLCOREPARAM, eTintMode) == 8, "VTLCOREPARAM layout");
static_assert(offsetof(VTLCOREPARAM, fTintScale) == 12, "VTLCOREPARAM layout");
static_assert(offsetof(VTLCOREPARAM, iBlackEnhancement) == 16, "VTLCOREPARAM layout");
static_assert(offsetof(VTLCOREPARAM, bVibrancy) == 20, "VTLCOREPARAM layout");
static_assert(offsetof(VTLCOREPARAM, iVibrancy) == 24, "VTLCOREPARAM layout");
// Seven four-byte fields come first, giving byte 28, where VTL_Apply leaves the strength used.
static_assert(offsetof(VTLCOREPARAM, iStrength) == 28, "VTLCOREPARAM layout");
static_assert(offsetof(VTLCOREPARAM, bContrast) == 32, "VTLCOREPARAM layout");
static_assert(offsetof(VTLCOREPARAM, eContrastMode) == 36, "VTLCOREPARAM layout");
static_assert(offsetof(VTLCOREPARAM, iContrast) == 40, "VTLCOREPARAM layout");
static_assert(offsetof(VTLCOREPARAM, eBiasMode) == 44, "VTLCOREPARAM layout");
static_assert(offsetof(VTLCOREPARAM, fBiasScale) == 48, "VTLCOREPARAM layout");
static_assert(offsetof(VTLCOREPARAM, bSharpen) == 52, "VTLCOREPARAM layout");
static_assert(offsetof(VTLCOREPARAM, fSharpenScale) == 56, "VTLCOREPARAM layout");
static_assert(offsetof(VTLCOREPARAM, bUseAutomaticStrengthSelection) == 60, "VTLCOREPARAM layout");
static_assert(offsetof(VTLCOREPARAM, bUseFAE) == 64, "VTLCOREPARAM layout");
static_assert(offsetof(VTLCOREPARAM, eAggressiveness) == 68, "VTLCOREPARAM layout");
static_assert(offsetof(VTLCOREPARAM, iMaxStrength) == 72, "VTLCOREPARAM layout");
static_assert(offsetof(VTLCOREPARAM, bInfrared) == 76, "VTLCOREPARAM layout");
static_assert(offsetof(VTLCOREPARAM, fInfrared) == 80, "VTLCOREPARAM layout");
static_assert(offsetof(VTLCOREPARAM, bLightDiffusion) == 84, "VTLCOREPARAM layout");
static_assert(offsetof(VTLCOREPARAM, fLightDiffusion) == 88, "VTLCOREPARAM layout");
static_assert(offsetof(VTLCOREPARAM, bDynamicRange) == 92, "VTLCOREPARAM layout");
static_assert(offsetof(VTLCOREPARAM, bDCF) == 96, "VTLCOREPARAM layout");
static_assert(offsetof(VTLCOREPARAM, eDCFMode) == 100, "VTLCOREPARAM layout");
static_assert(offsetof(VTLCOREPARAM, fDCF) == 104, "VTLCOREPARAM layout");
static_assert(offsetof(VTLCOREPARAM, reserved) == 108, "VTLCOREPARAM layout");

/*
 * Turns the raw bytes of a parameter block into a CoreSettings whose numbers lie within fixed
 * ranges, and writes a strength back into such a block. Each field is copied from its byte offset
 * and then limited on its own, so an out-of-range number changes that setting alone and does not
 * reject the block.
 */
#include "engines/correction/coresettings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <cstddef>

#include "engines/api/vtlcoreparam.h"

// The reads below use literal byte offsets, so the build stops here if the structure's size or
// either of these two fields' positions changes.
static_assert(sizeof(VTLCOREPARAM) == vtlengine::kCoreBlockSize, "apply block size");
static_assert(offsetof(VTLCOREPARAM, iStrength) == vtlengine::kStrengthOffset, "strength offset");
static_assert(offsetof(VTLCOREPARAM, fDCF) == 104, "last field offset");

namespace vtlengine {

namespace {

int readInt(const std::uint8_t *block, int offset) {
  std::int32_t v;
  // Copying the bytes means the block need not be aligned for a 32-bit read.
  std::memcpy(&v, block + offset, sizeof v);
  return v;
}

bool readBool(const std::uint8_t *block, int offset) { return readInt(block, offset) != 0; }

float readFloat(const std::uint8_t *block, int offset, float lo, float hi) {
  float v;
  std::memcpy(&v, block + offset, sizeof v);
  // Clamping would let NaN through, so NaN and both infinities become 0, which lies within every
  // range passed below.
  if (!std::isfinite(v)) {
    return 0.0f;
  }
  return std::clamp(v, lo, hi);
}

int readRange(const std::uint8_t *block, int offset, int lo, int hi) {
  return std::clamp(readInt(block, offset), lo, hi);
}

} // namespace

CoreSettings readCoreSettings(const std::uint8_t *b) {
  CoreSettings s;
  s.enabled = readBool(b, 0);
  s.tintRemoval = readBool(b, 4);
  s.tintMode = readRange(b, 8, 0, 3);
  // A stored 2.0 is read as 1.5, and a stored -1.0 as 0.
  s.tintScale = readFloat(b, 12, 0.0f, 1.5f);
  s.blackEnhancement = readRange(b, 16, 0, 25);
  s.vibrancy = readBool(b, 20);
  s.vibrancyAmount = readRange(b, 24, 0, 200);
  s.strength = readRange(b, 28, 0, 150);
  s.contrast = readBool(b, 32);
  s.contrastMode = readRange(b, 36, 0, 1);
  s.contrastAmount = readRange(b, 40, 0, 100);
  s.biasMode = readRange(b, 44, 0, 3);
  s.biasScale = readFloat(b, 48, 0.0f, 1.0f);
  s.sharpen = readBool(b, 52);
  s.sharpenScale = readFloat(b, 56, 0.0f, 2.0f);
  s.automaticStrength = readBool(b, 60);
  s.useFaces = readBool(b, 64);
  s.aggressiveness = readRange(b, 68, 0, 2);
  s.maxStrength = readRange(b, 72, 0, 150);
  s.skinTone = readBool(b, 76);
  s.skinToneScale = readFloat(b, 80, 0.0f, 1.0f);
  s.lightDiffusion = readBool(b, 84);
  s.lightDiffusionAmount = readFloat(b, 88, 0.0f, 1.0f);
  s.dynamicRange = readBool(b, 92);
  s.fidelity = readBool(b, 96);
  s.fidelityMode = readRange(b, 100, 0, 1);
  s.fidelityAmount = readFloat(b, 104, 0.0f, 1.0f);
  return s;
}

void writeStrength(std::uint8_t *block, int strength) {
  const std::int32_t v = strength;
  // The strength is stored unclamped, and only its four bytes of the block change.
  std::memcpy(block + kStrengthOffset, &v, sizeof v);
}

} // namespace vtlengine

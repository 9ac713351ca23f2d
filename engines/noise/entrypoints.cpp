// The C edge of the noise library.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "engines/noise/noisefilter.h"
#include "engines/noise/noiseparams.h"
#include "engines/noise/noiseprofile.h"
#include "engines/api/noiseredeyeapi.h"

using namespace vtlnoise;

// Takes a C caller's raw blocks, pixels and profiles, checks them and hands typed copies to the
// noise code. NoiseDetect measures a picture into a profile, which NoiseFilter later needs to
// change pixels in place; between the two, a profile can be refitted to another mode or scaled by
// a ratio without measuring again. Profiles coming in are copied to a local and must pass
// isValidProfile before use. The asserts here tie the struct layouts to the offsets callers use,
// since the copies below move plain bytes.
static_assert(sizeof(NoiseParamBlock) <= kNoiseParamBlockSize, "the caller's block holds ours");
static_assert(offsetof(NoiseParamBlock, iso) == kNoiseIsoOffset, "ISO at byte 0");
static_assert(offsetof(NoiseParamBlock, mode) == kNoiseModeOffset, "mode at byte 4");
static_assert(offsetof(NoiseParamBlock, strength) == kNoiseStrengthOffset, "strength at byte 8");
static_assert(offsetof(NoiseParamBlock, detail) == kNoiseDetailOffset, "detail at byte 12");
static_assert(offsetof(NoiseParamBlock, camera) == kNoiseCameraOffset, "camera text at byte 16");
static_assert(sizeof(NoiseProfile) == kNoiseProfileSize, "profile size");

namespace {

constexpr int kOk = 0;
// Positive, so a caller can tell it from failure: the call did its work and wrote its output.
constexpr int kNotWorthRemoving = 1;
constexpr int kBadArguments = -1;

bool viewOf(void *pixels, int flags, int width, int height, int stride, vtlengine::ImageView *view) {
  return vtlengine::makeImageView(pixels, width, height, stride, formatFromFlags(flags), view);
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int PrefillParams(void *block, int preset) {
  if (block == nullptr) {
    return kBadArguments;
  }
  NoiseParamBlock params;
  // Reading the block first lets fields that prefill leaves alone go back unchanged; bytes beyond
  // our struct are never touched.
  std::memcpy(&params, block, sizeof params);
  const bool known = prefill(params, preset);
  std::memcpy(block, &params, sizeof params);
  return known ? kOk : kNotWorthRemoving;
}

__attribute__((visibility("default"))) int NoiseDetect(void *block, const void *pixels, int flags, int width,
                                                       int height, int stride, int, void *, void *profile) {
  if (profile == nullptr) {
    return kBadArguments;
  }
  int mode = kModeStandard;
  if (block != nullptr) {
    // Reads the mode's bytes alone; without a block the standard mode holds.
    std::memcpy(&mode, static_cast<const std::uint8_t *>(block) + kNoiseModeOffset, sizeof mode);
  }
  NoiseProfile result;
  vtlengine::ImageView view;
  if (!viewOf(const_cast<void *>(pixels), flags, width, height, stride, &view)) {
    // A refused picture still leaves an empty profile behind, so the caller's buffer doesn't keep
    // stale bytes.
    emptyProfile(result, width, height, mode);
    std::memcpy(profile, &result, sizeof result);
    return kBadArguments;
  }
  measureNoise(view, mode, result);
  std::memcpy(profile, &result, sizeof result);
  return result.worthRemoving ? kOk : kNotWorthRemoving;
}

// The profile NoiseDetect gives in `mode` for the picture a profile of another mode was measured on,
// without measuring it again.
__attribute__((visibility("default"))) int NoiseProfileForMode(const void *measured, int mode, void *profile) {
  if (measured == nullptr || profile == nullptr) {
    return kBadArguments;
  }
  NoiseProfile result;
  // The local copy is complete before anything is written, so both pointers may name the same
  // buffer.
  std::memcpy(&result, measured, sizeof result);
  if (!isValidProfile(result)) {
    emptyProfile(result, 0, 0, mode);
    std::memcpy(profile, &result, sizeof result);
    return kBadArguments;
  }
  setProfileMode(result, mode);
  std::memcpy(profile, &result, sizeof result);
  return result.worthRemoving ? kOk : kNotWorthRemoving;
}

__attribute__((visibility("default"))) int ScaledownNoiseProfile(void *scaled, const void *profile, double ratio) {
  if (scaled == nullptr || profile == nullptr) {
    return kBadArguments;
  }
  NoiseProfile in;
  std::memcpy(&in, profile, sizeof in);
  if (!isValidProfile(in)) {
    NoiseProfile empty;
    emptyProfile(empty, 0, 0, kModeStandard);
    std::memcpy(scaled, &empty, sizeof empty);
    return kBadArguments;
  }
  NoiseProfile out;
  scaleProfile(in, ratio, out);
  std::memcpy(scaled, &out, sizeof out);
  return kOk;
}

__attribute__((visibility("default"))) int NoiseFilter(void *block, int preset, void *pixels, int flags, int width,
                                                       int height, int stride, double, int, void *,
                                                       const void *profile) {
  vtlengine::ImageView view;
  if (profile == nullptr || !viewOf(pixels, flags, width, height, stride, &view)) {
    return kBadArguments;
  }
  NoiseProfile levels;
  std::memcpy(&levels, profile, sizeof levels);
  if (!isValidProfile(levels)) {
    return kBadArguments;
  }
  FilterSettings settings;
  PresetValues values;
  // The preset's values stand when there is no block. With one, its strength and detail replace
  // them, whatever the preset.
  presetValues(preset, 0, &values);
  settings.strength = values.strength;
  settings.detail = values.detail;
  settings.chromaBoost = values.chromaBoost;
  if (block != nullptr) {
    NoiseParamBlock params;
    std::memcpy(&params, block, sizeof params);
    // Out-of-range values are pulled in, not refused: strength 250 filters as 100, and -5 becomes
    // 0, at which filterNoise returns at once with the picture unchanged.
    settings.strength = std::clamp(params.strength, 0, 100);
    settings.detail = std::clamp(params.detail, 0, 10);
    // The boost counts only in a block bearing the magic; otherwise the preset's stays. A NaN
    // fails both comparisons and so is ignored too.
    if (params.magic == kParamMagic && params.chromaBoost >= 0.0f && params.chromaBoost <= 2.0f) {
      settings.chromaBoost = params.chromaBoost;
    }
  }
  filterNoise(view, levels, settings);
  return kOk;
}

} // extern "C"

// A signature that drifts from the type callers use for it stops the build here, instead of
// passing wrong arguments at run time.
static_assert(std::is_same_v<decltype(&PrefillParams), PrefillParams_t>, "PrefillParams signature");
static_assert(std::is_same_v<decltype(&NoiseDetect), NoiseDetect_t>, "NoiseDetect signature");
static_assert(std::is_same_v<decltype(&ScaledownNoiseProfile), ScaledownNoiseProfile_t>, "Scaledown signature");
static_assert(std::is_same_v<decltype(&NoiseFilter), NoiseFilter_t>, "NoiseFilter signature");

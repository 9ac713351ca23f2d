/*
 * Sets up one noise-removal call and hands it to filterInNoiseBands, which makes it for the whole
 * picture or for each band. The parameter block is filled in a strict order: ISO speed and camera
 * go in first, the library's prefill runs on them, and the layer's offsets are added last. The
 * detection mode read back after the prefill picks the session's profile, which is scaled on a
 * local copy.
 */
#include "platform/pipeline/noisestep.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/base/pixelformat.h"
#include "platform/engine/engineparamrecord.h"
#include "platform/engine/enginesession.h"
#include "platform/pipeline/noisebands.h"

namespace {

std::int32_t readInt(const std::uint8_t *block, std::size_t offset) {
  std::int32_t value;
  std::memcpy(&value, block + offset, sizeof value);
  return value;
}

void writeInt(std::uint8_t *block, std::size_t offset, std::int32_t value) {
  std::memcpy(block + offset, &value, sizeof value);
}

} // namespace

bool filterNoise(const EngineParamRecord &record, const EngineSession &session,
                 const CorrectionEntryPoints &entries, const ImageDescriptor &picture, bool blueFirst) {
  if (entries.prefillParams == nullptr || entries.noiseFilter == nullptr || picture.isEmpty()) {
    return false;
  }
  alignas(16) std::uint8_t block[kNoiseParamBlockSize] = {};
  writeInt(block, kNoiseIsoOffset, record.iso);
  const char *camera = record.cameraModel ? record.cameraModel->c_str() : nullptr;
  // The block holds the pointer itself, not the text, so the record's camera string must stay
  // unchanged until the filter has run.
  std::memcpy(block + kNoiseCameraOffset, &camera, sizeof camera);
  entries.prefillParams(block, record.presetNumber);
  const int mode = readInt(block, kNoiseModeOffset);
  if (!record.noiseRemovalOn || !session.noiseFound(mode)) {
    return false;
  }

  alignas(16) std::array<std::uint8_t, kNoiseProfileSize> scaled;
  const std::uint8_t *profile = session.noiseProfile(mode);
  std::memcpy(scaled.data(), profile, kNoiseProfileSize);
  if (entries.scaledownNoiseProfile != nullptr && session.width() > 0) {
    // A picture 1000 wide from a session 4000 wide gives 0.25; the cast keeps the division from
    // truncating to 0.
    const double ratio = static_cast<double>(picture.width) / session.width();
    entries.scaledownNoiseProfile(scaled.data(), profile, ratio);
  }

  // The offset is added to the prefilled strength: 80 with an offset of 30 stops at 100, and 10
  // with -30 stops at 0.
  writeInt(block, kNoiseStrengthOffset,
           std::clamp(readInt(block, kNoiseStrengthOffset) + record.noiseStrength, 0, 100));
  writeInt(block, kNoiseDetailOffset,
           std::clamp(readInt(block, kNoiseDetailOffset) + record.noiseDetail, 0, 10));

  const bool is16 = picture.depth == 1;
  const bool alpha = imageHasAlpha(picture.depth, picture.width, picture.stride);
  const int flags = (blueFirst ? 0 : kNoiseFlagRedFirst) + (is16 ? kNoiseFlagSixteenBits : 0) +
                    (alpha ? kNoiseFlagAlpha : 0);
  NoiseBandPicture bands;
  // The lowest of the three channel addresses is where the pixel data starts in either colour
  // order; the flags carry the order.
  bands.pixels = std::min({picture.channels[0], picture.channels[1], picture.channels[2]});
  bands.width = picture.width;
  bands.height = picture.height;
  bands.stride = picture.stride;
  bands.is16 = is16;
  bands.hasAlpha = alpha;
  const int preset = record.presetNumber;
  NoiseFilter_t noiseFilter = entries.noiseFilter;
  return filterInNoiseBands(bands, [&](std::uint8_t *rows, int rowCount) {
    return noiseFilter(block, preset, rows, flags, picture.width, rowCount, picture.stride, 0.0, 0, nullptr,
                       scaled.data());
  });
}

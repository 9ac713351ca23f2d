/*
 * Develops a raw file into working images through VTLRawEngine. The develop method opens the file,
 * reads camera, size and orientation, runs the engine, and copies each result with toWorkingImage
 * before releasing the engine's image. A 16-bit result takes two runs, since the caller then gets
 * both a 16-bit and an 8-bit image.
 */
#include "platform/raw/rawenginedecoder.h"

#include <algorithm>
#include <cstring>

namespace {

// Copies a developed red-green-blue image into a working image: 8 bits turned into blue-green-red,
// 16 bits kept red-green-blue; rows padded.
bool toWorkingImage(const ImageDescriptor &developed, ImageBuffer &out) {
  const int bits = developed.depth == 1 ? 16 : 8;
  if (!out.allocateImage(developed.width, developed.height, bits, 3))
    return false;
  for (int y = 0; y < developed.height; ++y) {
    const std::uint8_t *in = developed.channels[0] + static_cast<std::size_t>(y) * developed.stride;
    std::uint8_t *row = out.row(y);
    if (bits == 16) {
      // Six bytes are three 16-bit samples; the row padding on either side is left out of the
      // copy.
      std::memcpy(row, in, static_cast<std::size_t>(developed.width) * 6);
      continue;
    }
    for (int x = 0; x < developed.width; ++x, in += 3, row += 3) {
      row[0] = in[2];
      row[1] = in[1];
      row[2] = in[0];
    }
  }
  return true;
}

} // namespace

RawEngineDecoder::RawEngineDecoder(void *module, VTLRAWParams *settings, bool precalc)
    : m_module(module), m_settings(settings), m_precalc(precalc) {}

bool RawEngineDecoder::develop(const std::string &pathUtf8, bool want16, RawDevelopment &development) {
  development = RawDevelopment();
  if (m_module == nullptr)
    return false;
  // Held locally until the file opens, so a failed open leaves the earlier m_engine in place.
  auto engine = std::make_unique<VTLRawEngine>(m_module);
  if (!engine->initWithFile(pathUtf8))
    return false;
  // The engine stays even when development fails: the writer may still want its EXIF items.
  VTLRawEngine &raw = *engine;
  m_engine = std::move(engine);
  std::string camera;
  if (raw.cameraModel(camera))
    development.cameraText = camera;
  development.fullWidth = raw.finalWidth();
  development.fullHeight = raw.finalHeight();
  if (development.fullWidth <= 0 || development.fullHeight <= 0)
    return false;
  std::uint8_t noFlash = 0;
  raw.isoAndOrientation(development.iso, noFlash, development.orientation);
  const int kind = m_precalc ? kRawDevelopPreview : kRawDevelopFinal;
  // A copy, so the outputDepth set below does not reach the caller's settings.
  VTLRAWParams settings;
  if (m_settings != nullptr)
    settings = *m_settings;
  else
    raw.thumbnailSettings(settings);
  const bool sixteen = want16 || settings.outputDepth == 1;
  settings.outputDepth = sixteen ? 1 : 0;
  ImageDescriptor first;
  const bool firstDone = raw.develop(kind, 0, first, settings);
  // Tint and temperature go back to the caller even when development failed, since this comes
  // before the check.
  if (m_settings != nullptr) {
    m_settings->tint = settings.tint;
    m_settings->temperature = settings.temperature;
  }
  if (!firstDone)
    return false;
  bool made = true;
  if (sixteen) {
    made = toWorkingImage(first, development.image16);
    releaseRawImage(first);
    // The 8-bit image is developed afresh with the settings as the first run left them. If copying
    // the first image failed, the second run is skipped.
    VTLRAWParams eight = settings;
    eight.outputDepth = 0;
    ImageDescriptor second;
    made = made && raw.develop(kind, 0, second, eight) && toWorkingImage(second, development.image8);
    releaseRawImage(second);
  } else {
    made = toWorkingImage(first, development.image8);
    releaseRawImage(first);
  }
  // One missing image voids the whole result, including the camera text and sizes filled in above.
  if (!made)
    development = RawDevelopment();
  return made;
}

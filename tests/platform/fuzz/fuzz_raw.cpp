// Feeds arbitrary bytes as a RAW file to the RAW library's entry points, as the platform calls them:
// open, camera facts, EXIF items and a thumbnail development.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/raw/vtlrawengine.h"
#include "tests/platform/fuzz/fuzztempfile.h"

namespace {
void *rawLibrary() {
  static void *module = processRawLibrary(VTL_PLUGIN_DIR);
  return module;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (rawLibrary() == nullptr)
    std::abort();
  static const std::string path = fuzzTempFile("fuzz.dng");
  if (!writeFuzzInput(path, data, size))
    return 0;
  VTLRawEngine engine(rawLibrary());
  if (!engine.initWithFile(path))
    return 0;
  std::string camera, lens;
  engine.cameraAndLens(&camera, &lens);
  int iso = 0, orientation = 0;
  std::uint8_t noFlash = 0;
  engine.isoAndOrientation(iso, noFlash, orientation);
  const int count = engine.exifCount();
  for (int i = 0; i < count && i < 256; ++i) {
    exifTagRecord tag;
    engine.exifTag(tag, i);
  }
  VTLRAWParams settings{};
  engine.thumbnailSettings(settings);
  ImageDescriptor out{};
  engine.develop(kRawDevelopThumbnail, 64, out, settings);
  releaseRawImage(out);
  return 0;
}

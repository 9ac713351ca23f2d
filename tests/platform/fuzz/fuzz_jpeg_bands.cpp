// Feeds arbitrary bytes to the image reader with room for photos large enough to be decoded in bands
// (the corpus starts from JPEGs whose bands begin at restart markers): a damaged marker, a band's
// header or its entropy data must end in a result or a refusal, never in a crash or undefined behaviour.
#include <cstddef>
#include <cstdint>

#include "platform/io/imagereader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  ImageReadRequest request;
  request.previewMax = 64;
  request.wantFull16 = false;
  request.maxPixels = std::size_t(12) << 20;
  ImageReadResult result;
  readImageData(data, size, request, result);
  return 0;
}

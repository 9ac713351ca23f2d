// Feeds arbitrary bytes to the image reader: every input must end in a result or a refusal, never in a
// crash, a leak or undefined behaviour.
#include <cstddef>
#include <cstdint>

#include "platform/io/imagereader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  ImageReadRequest request;
  request.previewMax = 64;
  request.wantFull16 = (size & 1) != 0;
  // Small images keep each run quick; size checks are exercised all the same.
  request.maxPixels = std::size_t(1) << 20;
  ImageReadResult result;
  readImageData(data, size, request, result);
  return 0;
}

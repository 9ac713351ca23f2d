/*
 * Sums up a picture in 32 characters and tells whether two such texts stand for the same picture.
 * imageFingerprint samples 64 grey values, turns each comparison with the sample before into one
 * bit, and prints the size and the bits. sameImageFingerprint parses both texts back and compares
 * them, so the print and parse formats must stay in step.
 */
#include "platform/io/imagefingerprint.h"

#include <bitset>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/base/imagedescriptor.h"

namespace {

const char *const kFormat = "%08x%08x%16llx";
// The blanks that pad a short hash are skipped by the scan and do not count towards its 16
// characters.
const char *const kParseFormat = "%8x%8x%16llx";
const std::size_t kTextLength = 32;

unsigned greyAt(const ImageDescriptor &image, int x, int y) {
  const std::size_t offset = static_cast<std::size_t>(y) * static_cast<std::size_t>(image.stride) +
                             static_cast<std::size_t>(x) * static_cast<std::size_t>(image.pixelStep);
  unsigned sum = 0;
  for (const std::uint8_t *channel : image.channels) {
    const std::uint8_t *sample = channel + offset;
    if (image.depth == 1) {
      std::uint16_t value = 0;
      std::memcpy(&value, sample, sizeof value);
      sum += value;
    } else {
      sum += *sample;
    }
  }
  // Both depths end in 0 to 255: three samples of 65535 add up to 196605, which shifted by 8 is
  // 767, and a third of that is 255.
  return image.depth == 1 ? (sum >> 8) / 3 : sum / 3;
}

bool parse(const std::string &text, unsigned &width, unsigned &height, unsigned long long &hash) {
  return text.size() == kTextLength && std::sscanf(text.c_str(), kParseFormat, &width, &height, &hash) == 3;
}

} // namespace

// This parses as size 0 x 0 with hash 0, so it matches itself but no fingerprint with another
// size.
const char *const kEmptyFingerprint = "00000000000000000000000000000000";

std::string imageFingerprint(const ImageDescriptor &image) {
  // Steps are ninths of a side but only eight are used: a width of 640 gives step 71 and columns 0
  // to 497.
  const int columnStep = image.width / 9;
  const int rowStep = image.height / 9;
  unsigned long long hash = 0;
  if (columnStep > 0 && rowStep > 0 && !image.isEmpty()) {
    unsigned previous = 0;
    for (int y = 0; y < 8 * rowStep; y += rowStep) {
      for (int column = 0; column < 8; ++column) {
        const unsigned grey = greyAt(image, column * columnStep, y);
        // The previous grey carries over from the end of one row to the start of the next, and the
        // very first sample is compared with 0. The 64 samples fill the 64 bits exactly.
        hash = (hash << 1) + (previous < grey ? 1 : 0);
        previous = grey;
      }
    }
  }
  char text[kTextLength + 1];
  std::snprintf(text, sizeof text, kFormat, static_cast<unsigned>(image.width),
                static_cast<unsigned>(image.height), hash);
  return text;
}

bool sameImageFingerprint(const std::string &first, const std::string &second) {
  unsigned firstWidth = 0;
  unsigned firstHeight = 0;
  unsigned long long firstHash = 0;
  unsigned secondWidth = 0;
  unsigned secondHeight = 0;
  unsigned long long secondHash = 0;
  if (!parse(first, firstWidth, firstHeight, firstHash) ||
      !parse(second, secondWidth, secondHeight, secondHash)) {
    return false;
  }
  return firstWidth == secondWidth && firstHeight == secondHeight &&
         std::bitset<64>(firstHash ^ secondHash).count() < 3;
}

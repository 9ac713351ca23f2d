/*
 * Turns an uncompressed bitmap held in memory into a working image whose rows run from the top
 * down, three bytes a pixel. The header fields are read and checked first, then the working image
 * is allocated, then the length of the pixel data is tested, and the rows are copied last. Each
 * refusal sets the error text and returns false. The two readers at the top check no bounds, so a
 * length test has to come before each use.
 */
#include <cstring>

#include "platform/io/decodedimage.h"

namespace {

// Puts the bytes together lowest first, so neither the alignment of p nor the machine's byte order
// matters: 28 00 00 00 gives 40.
std::uint32_t u32(const std::uint8_t *p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t u16(const std::uint8_t *p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kBitFields = 3;

} // namespace

// Uncompressed 24-bit and 32-bit bitmaps with a Windows information header; everything else (palettes,
// 16-bit, run-length, OS/2 headers, embedded JPEG or PNG) is refused.
bool decodeBmp(const std::uint8_t *data, std::size_t size, std::size_t maxPixels, DecodedImage &out,
               std::string &error) {
  out = DecodedImage();
  out.container = ImageContainer::Bmp;
  // The 54 bytes cover each header field read below, except the bit-field masks, which have a
  // length test of their own.
  if (!data || size < 14 + 40 || data[0] != 'B' || data[1] != 'M') {
    error = "truncated BMP header";
    return false;
  }
  const std::uint32_t pixelOffset = u32(data + 10);
  const std::uint8_t *info = data + 14;
  const std::uint32_t headerSize = u32(info);
  if (headerSize < 40 || headerSize > size - 14) {
    error = "BMP information header not read";
    return false;
  }
  const auto width = static_cast<std::int32_t>(u32(info + 4));
  const auto rawHeight = static_cast<std::int32_t>(u32(info + 8));
  const std::uint16_t planes = u16(info + 12);
  const std::uint16_t bits = u16(info + 14);
  const std::uint32_t compression = u32(info + 16);
  if (planes != 1 || (bits != 24 && bits != 32)) {
    error = "only 24-bit and 32-bit BMP images are read";
    return false;
  }
  if (compression == kBitFields && bits == 32) {
    // Bit fields are accepted only in the usual blue-green-red byte positions.
    // The masks follow the 40-byte header, inside the longer headers or after the short one.
    const std::uint8_t *masks = info + 40;
    // The masks start at byte 54, so the data must hold at least 66 bytes before they are read.
    if (static_cast<std::size_t>(masks - data) + 12 > size || u32(masks) != 0x00FF0000u ||
        u32(masks + 4) != 0x0000FF00u || u32(masks + 8) != 0x000000FFu) {
      error = "BMP bit fields not read";
      return false;
    }
  } else if (compression != kRgb) {
    error = "compressed BMP images are not read";
    return false;
  }
  // INT32_MIN has no positive counterpart, so the negation below would overflow.
  if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN) {
    error = "BMP size not valid";
    return false;
  }
  const bool topDown = rawHeight < 0;
  const int height = topDown ? -rawHeight : rawHeight;
  // Success also bounds both sides by kMaxImageSide, which keeps the row size products below from
  // overflowing a 64-bit size.
  if (!allocateWorkingImage(out.image, width, height, 8, maxPixels)) {
    error = "BMP image too large";
    out.image.release();
    return false;
  }
  const std::size_t pixelBytes = bits / 8;
  // File rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words,
  // so 16 bytes for 15 bytes of pixels.
  const std::size_t rowBytes = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
  // The offset is compared first, so the subtraction cannot wrap.
  if (pixelOffset > size || rowBytes * static_cast<std::size_t>(height) > size - pixelOffset) {
    error = "truncated BMP pixel data";
    out = DecodedImage();
    out.container = ImageContainer::Bmp;
    return false;
  }
  for (int y = 0; y < height; ++y) {
    // A positive height means the bottom row is stored first: with 3 rows, target row 0 comes from
    // source row 2.
    const int sourceRow = topDown ? y : height - 1 - y;
    const std::uint8_t *source = data + pixelOffset + rowBytes * static_cast<std::size_t>(sourceRow);
    std::uint8_t *target = out.image.row(y);
    if (pixelBytes == 3) {
      std::memcpy(target, source, static_cast<std::size_t>(width) * 3);
    } else {
      for (int x = 0; x < width; ++x)
        std::memcpy(target + 3 * x, source + 4 * static_cast<std::size_t>(x), 3);
    }
  }
  return true;
}

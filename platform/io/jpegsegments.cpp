/*
 * Walks a JPEG's marker segments by their length fields, without looking inside them, and gives
 * back the list only once the first scan header is reached.
 */
#include "platform/io/jpegsegments.h"

std::vector<JpegSegment> jpegHeaderSegments(const std::uint8_t *data, std::size_t size) {
  std::vector<JpegSegment> segments;
  if (size < 4 || data[0] != 0xFF || data[1] != 0xD8)
    return {};
  std::size_t at = 2;
  while (at + 4 <= size) {
    if (data[at] != 0xFF)
      return {};
    const std::uint8_t marker = data[at + 1];
    if (marker == 0xFF) {
      // Fill bytes before a marker.
      ++at;
      continue;
    }
    // Markers without a length have no place before the first scan.
    if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD9))
      return {};
    // The big-endian length counts its own two bytes but not the marker: 00 10 means 16, so the
    // next marker stands 18 bytes on.
    const std::size_t length = static_cast<std::size_t>(data[at + 2]) << 8 | data[at + 3];
    if (length < 2 || at + 2 + length > size)
      return {};
    segments.push_back({marker, at, length});
    if (marker == 0xDA)
      return segments;
    at += 2 + length;
  }
  return {};
}

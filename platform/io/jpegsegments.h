#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// A marker segment of a JPEG file: its marker code, where its 0xFF stands and its length field.
struct JpegSegment {
  std::uint8_t marker = 0;
  std::size_t at = 0;
  std::size_t length = 0;
};

// The segments of a JPEG from its start up to and including the first scan header, in order; empty when
// they cannot be walked within `size` bytes (no start of image, a marker without a length, a length that
// runs past the end, no scan).
std::vector<JpegSegment> jpegHeaderSegments(const std::uint8_t *data, std::size_t size);

#pragma once

#include <cstdint>

// Kinds of an EXIF tag value, numbered as the writer's variant table numbers them.
enum ExifTagKind : int {
  kExifTagText = 1,
  kExifTagShort = 2,
  kExifTagLong = 3,
  kExifTagRational = 4,
  kExifTagSignedByte = 5,
  kExifTagByte = 6,
  kExifTagSignedShort = 7,
  kExifTagSignedLong = 8,
  kExifTagSignedRational = 9,
};

struct ExifRational {
  std::int64_t numerator = 0;
  std::int64_t denominator = 1;
};

// One EXIF tag made from a RAW library item.
struct exifTagRecord {
  int kind = 0;
  int tag = 0;
  const char *text = nullptr; // kind text; points into the item
  std::uint16_t shortValue = 0;
  ExifRational rational; // kinds rational and signed rational
  std::uint8_t byteValue = 0;
  bool skip = true; // the item is not written
};

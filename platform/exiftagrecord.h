#pragma once

#include <cstdint>

struct rawExifItem;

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

// Best approximation with a denominator of at most 1000 (continued fractions, the convergent or the
// last semiconvergent, whichever is closer); 0 and values below -2147483648 give 0/1.
ExifRational rationalFromFloat(double value);

// Converts an item by its name; unknown names are marked to be skipped. Rational items use the exact
// rational the library carries with them, so that 1/4000 s stays 1/4000.
void exifTagFromRawItem(const rawExifItem &item, exifTagRecord &out);

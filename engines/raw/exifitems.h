#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One EXIF item of a RAW file, named as the RAW library reports it.
struct ExifEntry {
  const char *name = nullptr; // static text
  int type = 0;               // 1 integer, 2 text, 3 real
  std::string text;
  std::int32_t intValue = 0;
  float realValue = 0.0f;
  // The exact rational of a real item as the file stores it; denominator 0 when there is none.
  std::int32_t numerator = 0;
  std::uint32_t denominator = 0;
};

// The camera facts of a RAW file read with Exiv2.
struct RawFileExif {
  std::vector<ExifEntry> entries;
  std::string make;
  std::string model;
  std::string lens;
};

// Reads the EXIF of the file; an empty result when Exiv2 cannot read it. Never throws.
RawFileExif readRawFileExif(const char *path);

// Adds an integer item unless one of that name is there already.
void addIntegerIfMissing(RawFileExif &exif, const char *name, std::int32_t value);

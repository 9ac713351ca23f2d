#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One tag carried into a written TIFF file, in a form the TIFF encoder sets through libtiff itself, so
// that the metadata needs no second pass over the pixels.
struct TiffTagRecord {
  enum class Directory { Image, Exif, Gps };
  Directory directory = Directory::Image;
  std::uint16_t tag = 0;
  int type = 0;                    // TIFF field type, 1 (BYTE) .. 12 (DOUBLE)
  std::string text;                // ASCII
  std::vector<std::uint8_t> bytes; // BYTE, SBYTE and UNDEFINED
  std::vector<double> numbers;     // every other type; rationals as their quotient

  std::size_t count() const {
    return type == 2 ? text.size() + 1 : (bytes.empty() ? numbers.size() : bytes.size());
  }
};

// The metadata of a TIFF output: tags of the first image directory and of its EXIF and GPS
// directories, the XMP packet and the IPTC block.
struct TiffMetadata {
  std::vector<TiffTagRecord> tags;
  std::string xmpPacket;
  std::vector<std::uint8_t> iptc;
};

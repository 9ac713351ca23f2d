#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "colourprofile.h"

// Test images made on the spot with the imaging libraries. Pixels are given in red-green-blue order,
// 8 bits (3 bytes a pixel) or 16 bits (3 samples a pixel), rows unpadded.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;    // 8-bit
  std::vector<std::uint16_t> pixels16; // 16-bit

  static RgbImage filled(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b);
  // Blocks of 8 x 8 pixels, each of its own colour, so that a JPEG keeps every block's colour.
  static RgbImage blocks(int columns, int rows);
  static std::uint8_t blockColour(int column, int row, int channel);
};

struct JpegOptions {
  ProfileBytes profile;         // written in one APP2 segment unless split
  int profileSegments = 1;      // split the profile over this many APP2 segments
  bool dropLastSegment = false; // leave the last segment out (an incomplete set)
  bool grey = false;
  bool cmyk = false;
  bool progressive = false;
};
bool writeJpeg(const std::string &path, const RgbImage &image, const JpegOptions &options = {});

bool writePng(const std::string &path, const RgbImage &image, int depth, const ProfileBytes &profile = {},
              bool alpha = false);
bool writeGreyPng(const std::string &path);
bool writePalettePng(const std::string &path);
bool writeTiff(const std::string &path, const RgbImage &image, int depth, const ProfileBytes &profile = {});
// TIFF storage layouts beyond plain strips: 16 x 16 tiles, or one plane per channel.
enum class TiffLayout { Tiles, Planes };
bool writeTiffLayout(const std::string &path, const RgbImage &image, int depth, TiffLayout layout);
bool writeInterlacedPng(const std::string &path, const RgbImage &image);
bool writeCmykTiff(const std::string &path);
bool writeBmp(const std::string &path, const RgbImage &image, int bits, bool topDown);
bool writeGif(const std::string &path);

// EXIF tags set with Exiv2 on an existing file; a negative number leaves a tag out.
struct ExifTags {
  int orientation = -1;
  int iso = -1;
  int flash = -1;
  const char *make = nullptr;
  const char *model = nullptr;
  int colorSpace = -1;
  const char *interop = nullptr;
};
bool setExif(const std::string &path, const ExifTags &tags);

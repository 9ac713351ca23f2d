#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <exiv2/exiv2.hpp>
#include <lcms2.h>

#include "colourprofile.h"

#include "imagebuffer.h"
#include "imagewriter.h"

// Fixtures and independent decoders for the image writer's tests.
namespace writertest {

// A smooth, saturated pattern of the given depth in the working channel order (8-bit blue-green-red,
// 16-bit red-green-blue).
ImageBuffer smoothImage(int width, int height, int bitsPerChannel);
// An 8-bit image whose blue and green samples are the pixel's column and row (modulo 256).
ImageBuffer coordinateImage(int width, int height);

// The red, green, blue samples of a working-image pixel, scaled to 0..255.
void workingRgb(const ImageBuffer &image, int x, int y, double rgb[3]);

// An output profile of the build's plug-in folder by its id (empty when it cannot be read).
ProfileBytes outputProfile(int id);
// A request to write `image` whole from `source` to `output` as `mime`, with the output profiles read
// from the build's plug-in folder.
ImageWriteRequest writeRequest(const std::string &source, const std::string &output, const std::string &mime,
                               const ImageBuffer &image);

// A plain baseline JPEG written with libjpeg, optionally with an ICC profile and a JFIF density
// (0: no density), then given metadata by `edit` through Exiv2.
void writeSourceJpeg(const std::string &path, int width, int height, const std::vector<std::uint8_t> &icc,
                     int jfifDensity, const std::function<void(Exiv2::Image &)> &edit);

// A decoded file: interleaved red-green-blue samples (8 or 16 bits), with what the file says of itself.
struct Decoded {
  bool ok = false;
  int width = 0;
  int height = 0;
  int bitsPerChannel = 8;
  std::vector<std::uint16_t> rgb;
  std::vector<std::uint8_t> icc;
  int jfifDensity = 0;
  int tiffCompression = 0;
  double sample(int x, int y, int channel) const {
    return rgb[(static_cast<std::size_t>(y) * width + x) * 3 + channel];
  }
};
// A working image as a decoded 8-bit or 16-bit file would be.
Decoded fromWorkingImage(const ImageBuffer &image);
Decoded decodeJpeg(const std::string &path);
Decoded decodeJpeg(const std::vector<std::uint8_t> &bytes);
Decoded decodeTiff(const std::string &path);
Decoded decodePng(const std::string &path);

Exiv2::ExifData readExif(const std::string &path);
Exiv2::XmpData readXmp(const std::string &path);
bool hasKey(const Exiv2::ExifData &exif, const std::string &key);
long exifLong(const Exiv2::ExifData &exif, const std::string &key);

// The ICC bytes of a LittleCMS profile, which is closed.
std::vector<std::uint8_t> savedProfileBytes(cmsHPROFILE profile);
// ICC profiles made with LittleCMS for the tests: Adobe RGB (1998) compatible.
std::vector<std::uint8_t> adobeRgbProfileBytes();

// Mean CIEDE2000 difference between a decoded file, read through `profile` (none: taken as sRGB),
// and the sRGB working image.
double meanColourDifference(const Decoded &decoded, const std::vector<std::uint8_t> &profile,
                            const ImageBuffer &original);

// Names in the folder other than the ones given.
std::vector<std::string> otherFiles(const std::string &folder, const std::vector<std::string> &known);

} // namespace writertest

#include "platform/io/tiffencoder.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include <tiffio.h>

#include "platform/colour/colourtransform.h"

namespace {

int keepMessage(TIFF *, void *userData, const char *, const char *format, va_list arguments) {
  std::string *message = static_cast<std::string *>(userData);
  char buffer[512];
  std::vsnprintf(buffer, sizeof buffer, format, arguments);
  if (message != nullptr && message->empty())
    *message = buffer;
  return 1;
}

int dropMessage(TIFF *, void *, const char *, const char *, va_list) {
  return 1;
}

} // namespace

bool writeTiffFile(const std::string &path, const PixelView &image, int resolutionDpi,
                   const ProfileBytes *iccProfile, const ColourTransform *transform, std::string *error) {
  if (image.isEmpty() || (image.bitsPerChannel != 8 && image.bitsPerChannel != 16)) {
    if (error)
      *error = "image cannot be stored as TIFF";
    return false;
  }
  std::string message;
  TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(options, keepMessage, &message);
  TIFFOpenOptionsSetWarningHandlerExtR(options, dropMessage, nullptr);
  TIFF *tiff = TIFFOpenExt(path.c_str(), "w", options);
  TIFFOpenOptionsFree(options);
  if (tiff == nullptr) {
    if (error)
      *error = "cannot open " + path + " for writing: " + message;
    return false;
  }
  const bool eightBit = image.bitsPerChannel == 8;
  bool ok = TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(image.width)) &&
            TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(image.height)) &&
            TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, static_cast<std::uint16_t>(image.bitsPerChannel)) &&
            TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, static_cast<std::uint16_t>(3)) &&
            TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) &&
            TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
            TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE) &&
            TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) &&
            TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
  if (ok && resolutionDpi > 0)
    ok = TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) &&
         TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<float>(resolutionDpi)) &&
         TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<float>(resolutionDpi));
  if (ok && iccProfile != nullptr && !iccProfile->empty())
    ok = TIFFSetField(tiff, TIFFTAG_ICCPROFILE, iccProfile->length(), iccProfile->data.data());

  const std::size_t rowBytes = static_cast<std::size_t>(image.width) * 3 * (eightBit ? 1 : 2);
  std::vector<std::uint8_t> rowBuffer(rowBytes);
  std::vector<std::uint8_t> convertBuffer(transform != nullptr ? rowBytes : 0);
  for (int y = 0; ok && y < image.height; ++y) {
    const std::uint8_t *in = image.row(y);
    if (transform != nullptr) {
      transform->applyPixels(in, convertBuffer.data(), image.width);
      in = convertBuffer.data();
    }
    if (eightBit) {
      std::uint8_t *out = rowBuffer.data();
      for (int x = 0; x < image.width; ++x, in += 3, out += 3) {
        out[0] = in[2];
        out[1] = in[1];
        out[2] = in[0];
      }
    } else {
      std::memcpy(rowBuffer.data(), in, rowBytes);
    }
    ok = TIFFWriteScanline(tiff, rowBuffer.data(), static_cast<std::uint32_t>(y), 0) == 1;
  }
  if (ok)
    ok = TIFFWriteDirectory(tiff) == 1;
  TIFFClose(tiff);
  if (!ok && error)
    *error = "TIFF encoder cannot write " + path + (message.empty() ? "" : ": " + message);
  return ok;
}

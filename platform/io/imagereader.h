#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/base/imagebuffer.h"
#include "platform/colour/colourprofile.h"
#include "platform/io/decodedimage.h"

class RawImageDecoder;

// What a caller of the image reader wants.
struct ImageReadRequest {
  int previewMax = 1200; // longest side of the preview
  bool wantPreview = true;
  bool wantFull8 = true;    // the full-size 8-bit upright working image
  bool wantFull16 = false;  // keep a 16-bit source at 16 bits (file mode without reduceTo8)
  bool previewOnly = false; // preview-only platform: together with precalc only the preview is kept
  bool precalc = false;
  RawImageDecoder *raw = nullptr; // tried first for files with a non-standard extension
  std::size_t maxPixels = kMaxImagePixels; // kept within imagePixelLimit() in any case
};

// What the image reader delivers. Working images: 8-bit blue-green-red, 16-bit red-green-blue, both
// sRGB, upright, rows padded to 4 bytes; full-size blocks are large enough for either orientation.
struct ImageReadResult {
  ImageBuffer full8;
  ImageBuffer preview;
  ImageBuffer full16;     // only for 16-bit sources when asked for
  int bitsPerChannel = 8; // of the source
  int orientation = 1;
  int iso = -1;
  bool noFlash = false;
  std::string cameraText;
  int fullWidth = 0; // source size, exchanged for orientations 5..8
  int fullHeight = 0;
  bool fromRaw = false;
  ImageContainer container = ImageContainer::Unknown;
  ColourFacts colour;           // the source's embedded profile and EXIF colour facts
  bool colourConverted = false; // the pixels were transformed into sRGB
  int densityUnit = 0;          // JFIF density of a JPEG source
  int densityX = 0;
  int densityY = 0;
  int pages = 1;     // pictures of a TIFF source, of which only the first page was read
  bool transparent = false; // some pixel of the source was not fully opaque; its alpha was dropped
  std::string error; // why the read failed
};

// The text from the last "." to the end, lower-cased; the whole name when there is no ".".
std::string imageFileExtension(const std::string &pathUtf8);
// ".jpg", ".jpeg", ".tif", ".tiff", ".bmp", ".png" and ".gif"; every other name is a RAW candidate.
bool isStandardImageExtension(const std::string &pathUtf8);

// Reads an image file into the working images. False when the file cannot be opened or decoded or its
// pixel format is not accepted; result.error then says why.
bool readImageFile(const std::string &pathUtf8, const ImageReadRequest &request, ImageReadResult &result);
// The same for a standard image file held in memory (no RAW attempt).
bool readImageData(const std::uint8_t *data, std::size_t size, const ImageReadRequest &request,
                   ImageReadResult &result);

#pragma once

#include <string>

#include "platform/base/imagebuffer.h"

// What a RAW development hands to the image reader.
struct RawDevelopment {
  ImageBuffer image8;  // 8-bit blue-green-red, source size, not yet turned upright
  ImageBuffer image16; // 16-bit red-green-blue when asked for, else empty
  int orientation = 1;
  int iso = -1;
  std::string cameraText; // make and model, empty when unknown
  int fullWidth = 0;      // the file's full size before orientation
  int fullHeight = 0;
};

// The hook through which the image reader offers files with a non-standard extension to a RAW
// development binding before decoding them as standard images.
class RawImageDecoder {
public:
  virtual ~RawImageDecoder() = default;
  // False when the file is not taken or cannot be developed: the reader then decodes it as a standard
  // image file. `want16` asks for the 16-bit development as well.
  virtual bool develop(const std::string &pathUtf8, bool want16, RawDevelopment &development) = 0;
};

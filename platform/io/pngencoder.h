#pragma once

#include <string>

#include "platform/base/pixelview.h"

// Encodes a working image as an 8-bit RGB PNG (a 16-bit image is reduced to 8 bits). No metadata and
// no colour profile are written. False, with a reason, when the file cannot be written.
bool writePngFile(const std::string &path, const PixelView &image, std::string *error = nullptr);

#pragma once

#include <string>

#include "platform/base/pixelview.h"
#include "platform/colour/colourprofile.h"

class ColourTransform;

// Encodes a working image as an uncompressed RGB TIFF of its own depth (8 or 16 bits per channel), with
// the resolution in dots per inch and the ICC profile (tag 34675) when one is given. False, with a
// reason, when the file cannot be written. A transform, when given, converts each row on its way out.
bool writeTiffFile(const std::string &path, const PixelView &image, int resolutionDpi,
                   const ProfileBytes *iccProfile, const ColourTransform *transform = nullptr,
                   std::string *error = nullptr);

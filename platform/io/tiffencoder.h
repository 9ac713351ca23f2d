#pragma once

#include <string>

#include "platform/base/pixelview.h"
#include "platform/colour/colourprofile.h"
#include "platform/io/tiffmetadata.h"

class ColourTransform;

// Encodes a working image as an uncompressed RGB TIFF of its own depth (8 or 16 bits per channel), with
// the resolution in dots per inch and the ICC profile (tag 34675) when one is given. False, with a
// reason, when the file cannot be written. A transform, when given, converts each row on its way out.
// Metadata, when given, is written with the pixels: its EXIF and GPS directories, its tags of the
// first directory (the encoder's own size, structure and resolution tags stay), XMP and IPTC. A tag
// that libtiff refuses is left out.
bool writeTiffFile(const std::string &path, const PixelView &image, int resolutionDpi,
                   const ProfileBytes *iccProfile, const ColourTransform *transform = nullptr,
                   std::string *error = nullptr, const TiffMetadata *metadata = nullptr);

#pragma once

#include <cstdint>

#include "platform/base/imagebuffer.h"
#include "platform/base/imagedescriptor.h"
#include "platform/base/orientation.h"
#include "platform/colour/colourprofile.h"

// Makes the display copy of an 8-bit blue-green-red working image: 32 bits per pixel, blue, green, red
// and a fourth byte of 255, converted from sRGB into the display profile (an empty profile, one equal to
// sRGB or one that cannot be used leaves the pixels in sRGB). A display copy of the same size keeps its
// block, so handed-out pointers stay valid. False when the source is empty or memory runs out.
bool makeDisplayImage(const ImageBuffer &working, const ProfileBytes &displayProfile, ImageBuffer &display);

// Copies a display image into another of the same size, keeping the target's block; a target of another
// size gets a new one. False when memory runs out.
bool copyDisplayImage(const ImageBuffer &from, ImageBuffer &to);

// The descriptor of a display image: 4 bytes per pixel, blue first, opaque (hasAlpha false).
ImageDescriptor describeDisplayImage(const ImageBuffer &display);

// The four 256-bin histograms (red, green, blue, luminance) of a region of an image, each bin a height
// 0..255 scaled as the histogram view expects. An array without counts stays all 0.
void computeHistograms(const ImageDescriptor &image, const PixelRect &region, std::uint8_t out[4][256]);

#pragma once

#include "platform/base/imagebuffer.h"
#include "platform/base/pixelview.h"

// Scales a working image to a new size with a separable cubic (Catmull-Rom) filter whose support widens
// when reducing, so that downscaled images do not alias. Large reductions are first averaged over whole
// pixel blocks, which keeps thumbnails of big photos cheap. The result has the source's depth and channel
// order. False on bad sizes or when memory runs out.
bool scaleCubic(const PixelView &source, int targetWidth, int targetHeight, ImageBuffer &result);

#pragma once

#include "platform/base/imagebuffer.h"
#include "platform/base/pixelview.h"

// Scales a working image to a new size with a separable cubic (Catmull-Rom) filter whose support widens
// when reducing, so that downscaled images do not alias. Large reductions are first averaged over whole
// pixel blocks, which keeps thumbnails of big photos cheap. The result has the source's depth and channel
// order. False on bad sizes or when memory runs out.
bool scaleCubic(const PixelView &source, int targetWidth, int targetHeight, ImageBuffer &result);

// The blocks scaleCubic averages a source of this size over before its cubic filter; 1 x 1 when it does not.
void cubicScaleBlocks(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight, int &blockX,
                      int &blockY);

// The cubic filter of scaleCubic on a sourceWidth x sourceHeight picture already averaged over blocks of
// blockX x blockY pixels (partial blocks at the edges averaging what they hold).
bool scaleCubicFromBlocks(const PixelView &blocks, int sourceWidth, int sourceHeight, int blockX, int blockY,
                          int targetWidth, int targetHeight, ImageBuffer &result);

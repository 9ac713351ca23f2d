/*
 * Fills a descriptor that points into the buffer's own pixels without copying them, so it is valid
 * only while that block stays allocated.
 */
#include "platform/base/imagedescriptor.h"

#include "platform/base/imagebuffer.h"

ImageDescriptor describeImage(ImageBuffer &buffer) {
  ImageDescriptor descriptor;
  if (!buffer.hasPixels() || buffer.width <= 0 || buffer.height <= 0) {
    return descriptor;
  }
  const bool sixteenBits = buffer.bitsPerChannel == 16;
  const int bytesPerSample = sixteenBits ? 2 : 1;
  descriptor.depth = sixteenBits ? 1 : 0;
  descriptor.width = buffer.width;
  descriptor.height = buffer.height;
  descriptor.stride = buffer.stride;
  descriptor.pixelStep = buffer.bytesPerPixel();
  descriptor.hasAlpha = buffer.channels >= 4;
  descriptor.swapRB = !sixteenBits;
  for (int channel = 0; channel < 3; ++channel) {
    // With 16-bit samples the three pointers lie 0, 2 and 4 bytes into the first pixel.
    descriptor.channels[channel] = buffer.pixels + channel * bytesPerSample;
  }
  return descriptor;
}

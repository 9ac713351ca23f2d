/*
 * Turns 8-bit working images into pictures for showing and measures them. A working image is
 * widened to four bytes per pixel and then colour-converted in place; the result can be copied or
 * wrapped in a descriptor, and the histogram code reads its pixels through such a descriptor. The
 * descriptor points into the image's block without owning it, so it must not outlive that block.
 * Nothing is remembered between calls.
 */
#include "platform/pipeline/displayimage.h"

#include <algorithm>
#include <cstring>

#include "platform/colour/colourtransform.h"

namespace {

// The stride counts too, because copyDisplayImage moves the whole block, row padding included,
// with one memcpy.
bool sameGeometry(const ImageBuffer &a, const ImageBuffer &b) {
  return a.hasPixels() && b.hasPixels() && a.width == b.width && a.height == b.height &&
         a.stride == b.stride && a.channels == b.channels && a.bitsPerChannel == b.bitsPerChannel;
}

} // namespace

bool makeDisplayImage(const ImageBuffer &working, const ProfileBytes &displayProfile, ImageBuffer &display) {
  if (!working.hasPixels() || working.bitsPerChannel != 8 || working.channels < 3)
    return false;
  const bool reuse = display.hasPixels() && display.width == working.width &&
                     display.height == working.height && display.channels == 4 && display.bitsPerChannel == 8;
  if (!reuse && !display.allocateImage(working.width, working.height, 8, 4))
    return false;
  const int step = working.channels;
  for (int y = 0; y < working.height; ++y) {
    const std::uint8_t *in = working.row(y);
    std::uint8_t *out = display.row(y);
    for (int x = 0; x < working.width; ++x, in += step, out += 4) {
      out[0] = in[0];
      out[1] = in[1];
      out[2] = in[2];
      // The views show the copies as opaque pictures.
      out[3] = 255;
    }
  }
  // The conversion runs on the copy, so the working image keeps its own values.
  if (!displayProfile.empty() && !matchesSystemSrgbProfile(displayProfile)) {
    ColourTransform transform;
    if (transform.create(ColourProfileRef::srgb(), ColourProfileRef::fromBytes(displayProfile), 8, 4))
      transform.apply(display);
  }
  return true;
}

bool copyDisplayImage(const ImageBuffer &from, ImageBuffer &to) {
  if (!from.hasPixels())
    return false;
  if (!sameGeometry(from, to)) {
    ImageBuffer copy = from.clone();
    // Checked before the move, so the target keeps its old pixels when the clone fails.
    if (!copy.hasPixels())
      return false;
    to = std::move(copy);
    return true;
  }
  std::memcpy(to.pixels, from.pixels,
              static_cast<std::size_t>(from.stride) * static_cast<std::size_t>(from.height));
  return true;
}

ImageDescriptor describeDisplayImage(const ImageBuffer &display) {
  ImageDescriptor out;
  if (!display.hasPixels())
    return out;
  out.depth = 0;
  out.width = display.width;
  out.height = display.height;
  out.stride = display.stride;
  out.pixelStep = display.stride < 4 * display.width ? 3 : 4;
  // The fourth byte is always 255: no alpha to premultiply or blend.
  out.hasAlpha = false;
  // With blue first, computeHistograms must take red from byte 2 and blue from byte 0.
  out.swapRB = true;
  for (int channel = 0; channel < 3; ++channel)
    out.channels[channel] = display.pixels + channel;
  return out;
}

void computeHistograms(const ImageDescriptor &image, const PixelRect &region, std::uint8_t out[4][256]) {
  std::memset(out, 0, 4 * 256);
  if (image.isEmpty() || image.depth != 0)
    return;
  // The region is cut to the image. One that lies wholly outside leaves the loops empty, and all
  // bins stay 0.
  const int x0 = std::max(0, region.x);
  const int y0 = std::max(0, region.y);
  const int x1 = std::min(image.width, region.x + region.width);
  const int y1 = std::min(image.height, region.y + region.height);
  const int step = image.pixelStep > 0 ? image.pixelStep : 3;
  const int redOffset = image.swapRB ? 2 : 0;
  const int blueOffset = image.swapRB ? 0 : 2;
  // Integer counters and an exact integer luminance (0.59 G + 0.3 R + 0.11 B): the double
  // arithmetic this replaces was slower and put some exact sums (such as 15.0) one bin low.
  std::uint32_t bins[4][256] = {};
  for (int y = y0; y < y1; ++y) {
    const std::uint8_t *pixel = image.channels[0] + static_cast<std::ptrdiff_t>(y) * image.stride +
                                static_cast<std::ptrdiff_t>(x0) * step;
    for (int x = x0; x < x1; ++x, pixel += step) {
      const unsigned red = pixel[redOffset], green = pixel[1], blue = pixel[blueOffset];
      ++bins[0][red];
      ++bins[1][green];
      ++bins[2][blue];
      // The weights add up to 100, so white gives 25500 / 100 = 255 and the index never passes the
      // last bin.
      ++bins[3][(59 * green + 30 * red + 11 * blue) / 100];
    }
  }
  double counts[4][256];
  for (int array = 0; array < 4; ++array)
    for (int bin = 0; bin < 256; ++bin)
      counts[array][bin] = static_cast<double>(bins[array][bin]);
  double peak[4] = {};
  for (int array = 0; array < 4; ++array) {
    double best = 0.0;
    // The peak is the largest sum of four neighbouring bins, divided by 4, which keeps one narrow
    // spike from flattening the rest. The last window starts at bin 252.
    for (int bin = 0; bin + 3 < 256; ++bin)
      best = std::max(best, counts[array][bin] + counts[array][bin + 1] + counts[array][bin + 2] +
                                counts[array][bin + 3]);
    peak[array] = best / 4.0;
  }
  // The colour arrays share one scale, so their heights can be compared.
  double colourPeak = 0.0;
  // Takes the smallest peak above 0, so an empty colour array does not set the scale. Bins of the
  // other colours may then pass 255 and are cut there: 1000 pixels of one value give a peak of
  // 250, a scale of 1.016 and a height of 1016, stored as 255.
  for (int array = 0; array < 3; ++array)
    if (peak[array] > 0.0 && (colourPeak == 0.0 || peak[array] < colourPeak))
      colourPeak = peak[array];
  const double scales[4] = {
      colourPeak > 0.0 ? 254.0 / colourPeak : 0.0, colourPeak > 0.0 ? 254.0 / colourPeak : 0.0,
      colourPeak > 0.0 ? 254.0 / colourPeak : 0.0, peak[3] > 0.0 ? 254.0 / peak[3] : 0.0};
  for (int array = 0; array < 4; ++array)
    for (int bin = 0; bin < 256; ++bin)
      out[array][bin] = static_cast<std::uint8_t>(std::min(255.0, scales[array] * counts[array][bin]));
}

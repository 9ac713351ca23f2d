// The four histogram arrays of a display picture: what lands in which bin, and how the heights scale.
#include <gtest/gtest.h>

#include <vector>

#include "platform/pipeline/displayimage.h"

namespace {

ImageDescriptor describe(std::vector<std::uint8_t> &pixels, int width, int height, bool swapRB) {
  ImageDescriptor d;
  d.width = width;
  d.height = height;
  d.stride = width * 3;
  d.pixelStep = 3;
  d.swapRB = swapRB;
  for (int channel = 0; channel < 3; ++channel)
    d.channels[channel] = pixels.data() + channel;
  return d;
}

int filledBin(const std::uint8_t bins[256]) {
  for (int bin = 0; bin < 256; ++bin)
    if (bins[bin] != 0)
      return bin;
  return -1;
}

} // namespace

// Sums that are whole numbers land in their own bin, not one below it.
TEST(Histograms, LuminanceBinOfExactSums) {
  struct Case {
    std::uint8_t red, green, blue;
    int luminance;
  };
  for (const Case &c : {Case{0, 23, 13, 15}, Case{0, 39, 9, 24}, Case{255, 255, 255, 255}, Case{0, 0, 0, 0},
                        Case{100, 0, 0, 30}, Case{0, 0, 200, 22}}) {
    std::vector<std::uint8_t> pixels(4 * 2 * 3);
    for (std::size_t i = 0; i < pixels.size(); i += 3) {
      pixels[i] = c.red;
      pixels[i + 1] = c.green;
      pixels[i + 2] = c.blue;
    }
    std::uint8_t out[4][256];
    computeHistograms(describe(pixels, 4, 2, false), PixelRect{0, 0, 4, 2}, out);
    EXPECT_EQ(filledBin(out[3]), c.luminance) << int(c.red) << "," << int(c.green) << "," << int(c.blue);
    EXPECT_EQ(filledBin(out[0]), c.red);
    EXPECT_EQ(filledBin(out[2]), c.blue);
  }
}

// Blue-first pixels count red as red; only the region's pixels are counted.
TEST(Histograms, ChannelOrderAndRegion) {
  std::vector<std::uint8_t> pixels(4 * 1 * 3, 0);
  // Left half: stored blue, green, red = 10, 20, 200; right half black.
  for (int x = 0; x < 2; ++x) {
    pixels[3 * x] = 10;
    pixels[3 * x + 1] = 20;
    pixels[3 * x + 2] = 200;
  }
  std::uint8_t out[4][256];
  computeHistograms(describe(pixels, 4, 1, true), PixelRect{-3, 0, 5, 1}, out);
  EXPECT_EQ(filledBin(out[0]), 200);
  EXPECT_EQ(filledBin(out[2]), 10);
  EXPECT_EQ(out[0][0], 0) << "the black right half lies outside the region";
}

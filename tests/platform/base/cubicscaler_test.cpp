/*
 * Checks scaleCubic sample for sample against a plain reference, for 8-bit and 16-bit images. The
 * reference computes each target sample from scratch: window() supplies the filter weights for a
 * row and a column, and blockMean() supplies the source values they apply to, already averaged
 * where the reduction is large. noise() and sampleOf() hide the difference in depth, so one
 * comparison loop serves both. The match is exact, so changing the reference's float types,
 * rounding or order of summing can make it fail.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/cubicscaler.h"
#include "platform/base/imagebuffer.h"
#include "platform/base/pixelview.h"

namespace {

int noise(int x, int y, int c, int bits) {
  std::uint32_t h =
      std::uint32_t(x) * 73856093u ^ std::uint32_t(y) * 19349663u ^ std::uint32_t(c) * 83492791u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  // The low bits are the ones kept here, so the better mixed high bits are first folded into them.
  h ^= h >> 15;
  return int(h & (bits == 8 ? 0xFFu : 0xFFFFu));
}

ImageBuffer noiseImage(int width, int height, int bits) {
  ImageBuffer image;
  image.allocateImage(width, height, bits, 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c) {
        const int v = noise(x, y, c, bits);
        if (bits == 8) {
          image.row(y)[x * 3 + c] = std::uint8_t(v);
        } else {
          const std::uint16_t s = std::uint16_t(v);
          // row() is addressed in bytes, so the sample index is doubled; memcpy avoids any demand
          // on alignment.
          std::memcpy(image.row(y) + (x * 3 + c) * 2, &s, 2);
        }
      }
  return image;
}

int sampleOf(const ImageBuffer &image, int x, int y, int c) {
  if (image.bitsPerChannel == 8)
    return image.row(y)[x * 3 + c];
  std::uint16_t s = 0;
  std::memcpy(&s, image.row(y) + (x * 3 + c) * 2, 2);
  return s;
}

// The rounded mean of one block of the source, cut at the image's edges.
int blockMean(const ImageBuffer &source, int blockX, int blockY, int bx, int by, int c) {
  // Block indices must lie inside the reduced size, or count stays 0 and the division fails.
  // Adding half the count rounds to nearest: a sum of 7 over 4 samples gives (7 + 2) / 4 = 2.
  std::uint32_t sum = 0, count = 0;
  for (int y = by * blockY; y < std::min((by + 1) * blockY, source.height); ++y)
    for (int x = bx * blockX; x < std::min((bx + 1) * blockX, source.width); ++x, ++count)
      sum += std::uint32_t(sampleOf(source, x, y, c));
  return int((sum + count / 2) / count);
}

// Catmull-Rom over the source samples whose centres lie within two stretched sample widths of the
// target sample's centre, normalised over the window left inside the image.
struct Window {
  int first = 0;
  std::vector<float> weights;
};

// Enlarging 23 samples to 41 puts the centre of position 20 at about 11.5, the middle of source
// sample 11. That sample gets weight 1 and its neighbours, at whole distances, get about 0, so the
// source value comes through unchanged.
Window window(int i, int sourceSize, double scale) {
  // A reduction widens the filter so that it takes in all the samples it replaces; an enlargement
  // keeps the normal width of two samples to each side.
  const double stretch = std::max(1.0, scale);
  const double centre = (i + 0.5) * scale;
  Window result;
  result.first = std::max(int(std::floor(centre - 2.0 * stretch)), 0);
  const int end = std::min(int(std::ceil(centre + 2.0 * stretch)), sourceSize);
  double total = 0.0;
  for (int j = result.first; j < end; ++j) {
    const double x = std::fabs((j + 0.5 - centre) / stretch);
    const float w = x < 1.0   ? float((1.5 * x - 2.5) * x * x + 1.0)
                    : x < 2.0 ? float(((-0.5 * x + 2.5) * x - 4.0) * x + 2.0)
                              : 0.0f;
    result.weights.push_back(w);
    total += w;
  }
  // At the image's edges part of the window is cut off. Dividing by the total brings the weights
  // back to a sum of 1, so a flat area keeps its value there.
  for (float &w : result.weights)
    w = float(w / total);
  return result;
}

// Every target sample of a cubic scale: large reductions first average whole blocks, then the filter
// runs across each row and then down, in float.
ImageBuffer referenceScale(const ImageBuffer &source, int width, int height) {
  // A block is half the whole-number reduction, which leaves the filter a reduction of at least
  // about two. For 301 to 31 that is 9 / 2 = 4; for 401 to 151 it is 1, so no averaging takes
  // place. The lower limit of 1 covers enlargements, where the division gives 0.
  const int blockX = std::max(1, source.width / width / 2);
  const int blockY = std::max(1, source.height / height / 2);
  // Rounded up so the last, partial block counts: 301 columns in blocks of 4 make 76, the last one
  // a single column wide.
  const int reducedWidth = (source.width + blockX - 1) / blockX;
  const int reducedHeight = (source.height + blockY - 1) / blockY;
  // Taken from the true source size, not from the rounded-up block count. For 301 to 31 this gives
  // about 2.43, where 76 / 31 would give 2.45 and shift the samples towards the far edge.
  const double scaleX = double(source.width) / width / blockX;
  const double scaleY = double(source.height) / height / blockY;
  const float top = source.bitsPerChannel == 8 ? 255.0f : 65535.0f;
  ImageBuffer result;
  result.allocateImage(width, height, source.bitsPerChannel, 3);
  for (int y = 0; y < height; ++y) {
    const Window rows = window(y, reducedHeight, scaleY);
    for (int x = 0; x < width; ++x) {
      const Window columns = window(x, reducedWidth, scaleX);
      for (int c = 0; c < 3; ++c) {
        float sum = 0.0f;
        for (std::size_t k = 0; k < rows.weights.size(); ++k) {
          float across = 0.0f;
          for (std::size_t j = 0; j < columns.weights.size(); ++j)
            across += columns.weights[j] * float(blockMean(source, blockX, blockY, columns.first + int(j),
                                                           rows.first + int(k), c));
          sum += rows.weights[k] * across;
        }
        // The filter has negative weights between distances 1 and 2, so a sum can leave the valid
        // range at either end. Clamping before adding the half is still enough, because 255.5 and
        // 65535.5 truncate to the top value.
        const float v = std::clamp(sum, 0.0f, top) + 0.5f;
        if (source.bitsPerChannel == 8) {
          result.row(y)[x * 3 + c] = std::uint8_t(v);
        } else {
          const std::uint16_t s = std::uint16_t(v);
          std::memcpy(result.row(y) + (x * 3 + c) * 2, &s, 2);
        }
      }
    }
  }
  return result;
}

TEST(CubicScaler, MatchesTheBlockAverageAndCubicFilterSampleForSample) {
  struct Case {
    int sourceWidth, sourceHeight, width, height;
  };
  // Reductions by blocks in both directions, in one direction only, by the filter alone, and
  // enlargements; the big reductions average enough block rows, and the big targets filter enough rows,
  // to be split over several threads.
  const Case cases[] = {{301, 203, 31, 21}, {1201, 803, 41, 27},   {803, 1201, 27, 41}, {257, 9, 19, 7},
                        {95, 61, 37, 23},   {401, 1203, 151, 451}, {23, 17, 41, 29},    {61, 45, 243, 181}};
  for (int bits : {8, 16})
    for (const Case &c : cases) {
      SCOPED_TRACE(std::to_string(bits) + " bits " + std::to_string(c.sourceWidth) + "x" +
                   std::to_string(c.sourceHeight) + " -> " + std::to_string(c.width) + "x" +
                   std::to_string(c.height));
      const ImageBuffer source = noiseImage(c.sourceWidth, c.sourceHeight, bits);
      ImageBuffer scaled;
      ASSERT_TRUE(scaleCubic(PixelView::of(source), c.width, c.height, scaled));
      // The sizes and depth are asserted before the loop, which reads the result at the expected
      // coordinates and would otherwise run outside a smaller image.
      ASSERT_EQ(scaled.width, c.width);
      ASSERT_EQ(scaled.height, c.height);
      ASSERT_EQ(scaled.bitsPerChannel, bits);
      const ImageBuffer expected = referenceScale(source, c.width, c.height);
      int wrong = 0;
      for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
          for (int ch = 0; ch < 3; ++ch)
            if (sampleOf(scaled, x, y, ch) != sampleOf(expected, x, y, ch) && ++wrong < 5)
              ADD_FAILURE() << "sample " << ch << " at " << x << "," << y << ": "
                            << sampleOf(scaled, x, y, ch) << " instead of " << sampleOf(expected, x, y, ch);
      EXPECT_EQ(wrong, 0);
    }
}

} // namespace

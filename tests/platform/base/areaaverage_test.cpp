/*
 * Checks resizeAreaAverage byte for byte against a slow reference that works out each target
 * sample on its own. Repeatable noise fills the source, coverage() gives the weights along one
 * axis, and referenceSample() combines the weights of both axes. Since the comparison is exact,
 * the reference's float arithmetic and its order of summing are part of what is tested.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/areaaverage.h"
#include "platform/base/imagebuffer.h"

namespace {

// Hashes the position, so the same coordinates give the same byte on every run. The top byte is
// taken because the multiplication mixes the high bits best; unsigned overflow simply wraps.
std::uint8_t noise(int x, int y, int c) {
  std::uint32_t h =
      std::uint32_t(x) * 73856093u ^ std::uint32_t(y) * 19349663u ^ std::uint32_t(c) * 83492791u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  return std::uint8_t(h >> 24);
}

ImageBuffer noiseImage(int width, int height) {
  ImageBuffer image;
  image.allocateImage(width, height, 8, 3);
  // The inner loop counts samples, not pixels: x = 7 is channel 1 of pixel 2.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width * 3; ++x)
      image.row(y)[x] = noise(x / 3, y, x % 3);
  return image;
}

// The source samples target position i covers, each weighted by the share of i's width it covers.
struct Coverage {
  int first = 0;
  std::vector<float> weights;
};

// For 37 samples onto 11, the scale is about 3.364. Position 1 then covers 3.364 to 6.727, so
// samples 3 to 6 get weights of about 0.189, 0.297, 0.297 and 0.216.
Coverage coverage(int i, int sourceSize, int targetSize) {
  const double scale = double(sourceSize) / targetSize;
  const double begin = i * scale;
  const double end = std::min((i + 1) * scale, double(sourceSize));
  Coverage result;
  result.first = std::min(int(begin), sourceSize - 1);
  // An end that falls exactly on a boundary does not touch the next sample, hence the ceiling
  // minus one. The clamps keep rounding from pushing the range past the source or leaving it
  // empty.
  const int last = std::max(result.first, std::min(int(std::ceil(end)) - 1, sourceSize - 1));
  for (int s = result.first; s <= last; ++s) {
    const double overlap = std::min(end, s + 1.0) - std::max(begin, double(s));
    result.weights.push_back(float(std::max(overlap, 0.0) / (end - begin)));
  }
  return result;
}

// One target sample: each covered source column is first averaged down its covered rows, then the
// columns are averaged, in float, rounded to the nearest byte.
std::uint8_t referenceSample(const ImageBuffer &source, int width, int height, int x, int y, int c) {
  const Coverage columns = coverage(x, source.width, width);
  const Coverage rows = coverage(y, source.height, height);
  float sum = 0.0f;
  for (std::size_t j = 0; j < columns.weights.size(); ++j) {
    const int sx = columns.first + int(j);
    float column = 0.0f;
    for (std::size_t k = 0; k < rows.weights.size(); ++k)
      column += rows.weights[k] * float(source.row(rows.first + int(k))[sx * 3 + c]);
    sum += columns.weights[j] * column;
  }
  // Adding a half turns the cast's truncation into rounding; the clamp comes afterwards, so 255.5
  // becomes 255.
  return std::uint8_t(std::clamp(sum + 0.5f, 0.0f, 255.0f));
}

TEST(AreaAverage, EveryTargetSampleIsTheCoverageWeightedMeanOfItsSourceArea) {
  struct Case {
    int sourceWidth, sourceHeight, width, height;
  };
  // Whole and fractional reductions, a single row, the same size (a copy), and targets of enough rows
  // to be split over several threads.
  const Case cases[] = {{37, 29, 11, 5},  {301, 199, 97, 63}, {301, 199, 150, 99},
                        {1001, 7, 33, 1}, {9, 7, 9, 7},       {203, 517, 67, 171}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.sourceWidth) + "x" + std::to_string(c.sourceHeight) + " -> " +
                 std::to_string(c.width) + "x" + std::to_string(c.height));
    const ImageBuffer source = noiseImage(c.sourceWidth, c.sourceHeight);
    ImageBuffer target;
    ASSERT_TRUE(resizeAreaAverage(source, c.width, c.height, target));
    ASSERT_EQ(target.width, c.width);
    ASSERT_EQ(target.height, c.height);
    // The count goes up only on a mismatch, and only the first four are printed, so a broken
    // resize does not flood the log.
    int wrong = 0;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        for (int ch = 0; ch < 3; ++ch)
          if (target.row(y)[x * 3 + ch] != referenceSample(source, c.width, c.height, x, y, ch) &&
              ++wrong < 5)
            ADD_FAILURE() << "sample " << ch << " at " << x << "," << y;
    EXPECT_EQ(wrong, 0);
  }
}

TEST(AreaAverage, RefusesWhatItCannotResize) {
  const ImageBuffer source = noiseImage(8, 6);
  ImageBuffer target;
  EXPECT_FALSE(resizeAreaAverage(source, 0, 3, target));
  EXPECT_FALSE(resizeAreaAverage(ImageBuffer{}, 4, 3, target));
  ImageBuffer deep;
  // Asserted so that the refusal below comes from the 16-bit depth and not from an empty buffer.
  ASSERT_TRUE(deep.allocateImage(8, 6, 16, 3));
  EXPECT_FALSE(resizeAreaAverage(deep, 4, 3, target));
}

} // namespace

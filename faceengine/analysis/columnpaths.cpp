/*
 * Follows a dark or bright line across a gray image by a greedy walk from one start pixel, left to
 * column 0 and right to column xl, where the row chosen in one column limits the choice in the
 * next. The public tracers differ just in the Rule they pass to trace, which settles both the
 * wanted brightness and the winner among equal pixels. The caller's path needs an entry for each
 * image column. The five-row mean is a separate filter that shares nothing with the walk.
 */
#include "faceengine/analysis/columnpaths.h"

#include <algorithm>

namespace {

enum class Rule { Dark, BrightLower, BrightUpper };

// Candidates arrive from top to bottom, so a strict comparison keeps the upper of equal pixels and
// >= moves on to the lower. With 50, 50, 50 in rows 4 to 6 and y = 5, Dark and BrightUpper give
// row 4, BrightLower row 6.
bool better(Rule rule, std::uint8_t candidate, std::uint8_t best) {
  switch (rule) {
  case Rule::Dark:
    return candidate < best;
  case Rule::BrightLower:
    return candidate >= best;
  case Rule::BrightUpper:
    return candidate > best;
  }
  return false;
}

std::int32_t step(const BeautyImage &image, Rule rule, std::int32_t x, std::int32_t y) {
  const std::int32_t height = static_cast<std::int32_t>(image.height);
  const std::int32_t stride = image.planes[0].stride;
  const std::uint8_t *column = image.planes[0].data + x;
  const std::int32_t top = std::max(y - 1, 0), bottom = std::min(y + 1, height - 1);
  std::int32_t best = top;
  std::uint8_t value = column[static_cast<std::ptrdiff_t>(top) * stride];
  for (std::int32_t r = top + 1; r <= bottom; ++r) {
    const std::uint8_t v = column[static_cast<std::ptrdiff_t>(r) * stride];
    if (better(rule, v, value)) {
      value = v;
      best = r;
    }
  }
  return best;
}

void trace(const BeautyImage *image, Rule rule, std::int32_t x0, std::int32_t y0, std::int32_t xl,
           std::int32_t *path) {
  if (!image || !path || !image->planes[0].data)
    return;
  const std::int32_t width = static_cast<std::int32_t>(image->width);
  const std::int32_t height = static_cast<std::int32_t>(image->height);
  if (x0 < 0 || x0 >= width || y0 < 0 || y0 >= height)
    return;
  xl = std::min(xl, width - 1);
  path[x0] = y0;
  for (std::int32_t x = x0 - 1; x >= 0; --x)
    path[x] = step(*image, rule, x, path[x + 1]);
  for (std::int32_t x = x0 + 1; x <= xl; ++x)
    path[x] = step(*image, rule, x, path[x - 1]);
  // A negative xl still leaves the walk to the left in path, but path[xl] would lie before the
  // array.
  if (xl < 0)
    return;
  const std::int32_t last = path[xl];
  // With xl left of x0 this overwrites the columns from xl on, the start included.
  for (std::int32_t x = xl; x < width; ++x)
    path[x] = last;
}

} // namespace

void Beauty_TraceDarkPath(const BeautyImage *image, std::int32_t x0, std::int32_t y0, std::int32_t xl,
                          std::int32_t *path) {
  trace(image, Rule::Dark, x0, y0, xl, path);
}

void Beauty_TraceBrightPathLower(const BeautyImage *image, std::int32_t x0, std::int32_t y0, std::int32_t xl,
                                 std::int32_t *path) {
  trace(image, Rule::BrightLower, x0, y0, xl, path);
}

void Beauty_TraceBrightPathUpper(const BeautyImage *image, std::int32_t x0, std::int32_t y0, std::int32_t xl,
                                 std::int32_t *path) {
  trace(image, Rule::BrightUpper, x0, y0, xl, path);
}

void Beauty_VerticalMean5(const std::uint8_t *source, std::uint8_t *destination, std::int32_t width,
                          std::int32_t height) {
  if (!source || !destination)
    return;
  // Source rows above r are read again after their destination rows are written, so the buffers
  // must not overlap. Fewer than five rows write nothing.
  for (std::int32_t r = 2; r <= height - 3; ++r) {
    for (std::int32_t c = 0; c < width; ++c) {
      std::int32_t sum = 0;
      for (std::int32_t k = -2; k <= 2; ++k)
        sum += source[static_cast<std::ptrdiff_t>(r + k) * width + c];
      destination[static_cast<std::ptrdiff_t>(r) * width + c] = static_cast<std::uint8_t>(sum / 5);
    }
  }
}

/*
 * Finds two horizontal edges, one above and one below the iris, in an upright eye crop and maps
 * them back to image coordinates. The iris centre and radius are first scaled into the crop, then
 * a vertical gradient is summed over each row of a square window around the iris. The rows of each
 * half compete for the strongest edge. The eye record must already hold its area, centre and
 * radius, and its lid fields are written only when everything has succeeded.
 */
#include "faceengine/analysis/eyelids.h"

#include <algorithm>
#include <cstdlib>

#include "faceengine/kit/fixedpoint.h"

namespace {

std::int32_t wholePixels(std::int64_t v) {
  return static_cast<std::int32_t>(Beauty_RoundShift(v, 10));
}

// Frees its memory on every return path, including the one where the second allocation fails.
struct Block {
  FaceAllocator *allocator;
  std::int32_t *data;
  ~Block() { Beauty_Free(allocator, data); }
};

} // namespace

FaceEngineStatus Beauty_EstimateEyelids(FaceAllocator *allocator, BeautyEyeAnalysis *eye,
                                        std::int32_t rotationClass, const BeautyImage *area) {
  if (!allocator || !eye || !Beauty_ImageIsValid(area) || !area->planes[0].data ||
      area->planes[0].stride <= 0)
    return FaceStatus_BadArgument;
  const BeautyRect &r = eye->area;
  const std::int32_t side = std::max(r.width, r.height);
  if (side <= 0)
    return FaceStatus_NothingFound;
  // Scales with 10 fraction bits: s takes image pixels to crop pixels and t takes them back. A
  // side of 200 gives s = 512 (one half) and t = 2048 (two).
  const std::int64_t s = 102400 / side, t = (static_cast<std::int64_t>(side) * 1024) / 100;
  std::int32_t u = 0, v = 0;
  // u runs along the crop's columns and v down its rows, so the quarter turns swap x and y and
  // some directions count from the far edge.
  switch (rotationClass) {
  case 0:
    u = eye->centreX - r.x;
    v = eye->centreY - r.y;
    break;
  case 180:
    u = eye->centreX - r.x;
    v = r.y + r.height - 1 - eye->centreY;
    break;
  case 90:
    u = eye->centreY - r.y;
    v = r.x + r.width - 1 - eye->centreX;
    break;
  default:
    u = r.y + r.height - 1 - eye->centreY;
    v = eye->centreX - r.x;
    break;
  }
  const std::int32_t wc = static_cast<std::int32_t>(area->width),
                     hc = static_cast<std::int32_t>(area->height);
  const std::int32_t col = std::clamp(wholePixels(s * u), 0, wc - 1);
  const std::int32_t row = std::clamp(wholePixels(s * v), 0, hc - 1);
  const std::int32_t diameter = static_cast<std::int32_t>(s * eye->radius / 512) + 1;
  const std::int32_t rc = diameter >> 1;
  // The limits on all four sides keep the window inside the crop, so the profile loop needs no
  // bounds checks. With side 200 and radius 20, diameter is 21, rc is 10 and half is at most 15.
  const std::int32_t half = std::min({(3 * rc) >> 1, col, wc - 1 - col, row, hc - 1 - row});
  if (half <= 0)
    return FaceStatus_NothingFound;

  Block gradient{allocator, static_cast<std::int32_t *>(Beauty_Alloc(
                                allocator, Beauty_AllocSize(std::uint64_t(wc) * hc, sizeof(std::int32_t))))};
  if (!gradient.data)
    return FaceStatus_OutOfMemory;
  std::fill(gradient.data, gradient.data + static_cast<std::int64_t>(wc) * hc, 0);
  const BeautyPlane &plane = area->planes[0];
  auto a = [&plane](std::int32_t i, std::int32_t j) {
    return static_cast<std::int32_t>(plane.data[static_cast<std::int64_t>(j) * plane.stride + i]);
  };
  // The row below minus the row above, weighted 1-2-1, is positive where the picture gets brighter
  // downwards. Border pixels lack neighbours and keep the 0 from the fill.
  for (std::int32_t j = 1; j <= hc - 2; ++j)
    for (std::int32_t i = 1; i <= wc - 2; ++i)
      gradient.data[static_cast<std::int64_t>(j) * wc + i] =
          (a(i - 1, j + 1) + 2 * a(i, j + 1) + a(i + 1, j + 1)) -
          (a(i - 1, j - 1) + 2 * a(i, j - 1) + a(i + 1, j - 1));

  Block profile{allocator, static_cast<std::int32_t *>(Beauty_Alloc(
                               allocator, Beauty_AllocSize(2 * half + 1, sizeof(std::int32_t))))};
  if (!profile.data)
    return FaceStatus_OutOfMemory;
  for (std::int32_t k = 0; k <= 2 * half; ++k) {
    std::int32_t sum = 0;
    const std::int64_t rowStart = static_cast<std::int64_t>(row - half + k) * wc;
    for (std::int32_t i = col - half; i <= col + half; ++i)
      sum += gradient.data[rowStart + i];
    profile.data[k] = sum;
  }
  const std::int32_t *p = profile.data;

  std::int32_t upper = row - rc;
  // Index half is the iris row, so this searches the rows above it for the most negative sum. The
  // edge must exceed five times the weakest sum of the same rows, which a range of one row can
  // never do; the iris top then stays.
  if (half > 1) {
    std::int32_t kU = 1, least = std::abs(p[1]);
    for (std::int32_t k = 2; k <= half - 1; ++k) {
      if (-p[k] > -p[kU])
        kU = k;
      least = std::min(least, std::abs(p[k]));
    }
    if (-p[kU] > 5 * least)
      upper = row - half + kU + diameter / 16;
  }
  // As half is at least 1, row half + 1 exists in the profile. Here the most positive sum wins,
  // and of equal ones the row nearest the iris.
  std::int32_t kD = half + 1, leastBelow = std::abs(p[half + 1]);
  for (std::int32_t k = half + 2; k <= 2 * half; ++k) {
    if (p[k] > p[kD])
      kD = k;
    leastBelow = std::min(leastBelow, std::abs(p[k]));
  }
  const std::int32_t lower = p[kD] > 5 * leastBelow ? row - half + kD : row + rc;

  // Lids are crop rows, so they are scaled by t and then placed by the inverse of the mapping used
  // for v above.
  const std::int32_t up = wholePixels(t * upper), down = wholePixels(t * lower);
  switch (rotationClass) {
  case 0:
    eye->upperLid = r.y + up;
    eye->lowerLid = r.y + down;
    break;
  case 180:
    eye->upperLid = r.y + r.height - 1 - up;
    eye->lowerLid = r.y + r.height - 1 - down;
    break;
  case 90:
    eye->upperLid = r.x + r.width - 1 - up;
    eye->lowerLid = r.x + r.width - 1 - down;
    break;
  default:
    eye->upperLid = r.x + up;
    eye->lowerLid = r.x + down;
    break;
  }
  return FaceStatus_Ok;
}

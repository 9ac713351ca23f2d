/*
 * Measures how dark or bright a rectangle of a photo is by counting its luma samples into 256 bins
 * and walking them from one end. Both measurements share one counting step, which checks the
 * arguments, looks up where luma lies and hands over a table the caller must free with the same
 * allocator. Shares are compared in whole numbers, so nothing is rounded.
 */
#include "faceengine/eyes/eyeluma.h"

#include <cstring>

namespace {

// Counts the luma histogram of a rectangle into 256 counters from the allocator.
FaceEngineStatus histogram(FaceAllocator *allocator, const BeautyImage *image, const BeautyRect *rect,
                           std::uint32_t **counts) {
  if (!allocator || !Beauty_ImageIsValid(image) || !rect)
    return FaceStatus_BadArgument;
  // The sums are taken in 64 bits so that a large x plus width cannot wrap past the bounds test.
  // Empty rectangles are refused too, so the sample total is never zero later.
  if (rect->x < 0 || rect->y < 0 || rect->width <= 0 || rect->height <= 0 ||
      static_cast<std::int64_t>(rect->x) + rect->width > image->width ||
      static_cast<std::int64_t>(rect->y) + rect->height > image->height)
    return FaceStatus_BadArgument;
  std::int32_t offset = 0, step = 0;
  if (!Beauty_LumaLayout(image->format, false, &offset, &step) || !image->planes[0].data)
    return FaceStatus_Unsupported;
  *counts = static_cast<std::uint32_t *>(Beauty_Alloc(allocator, 256 * sizeof(std::uint32_t)));
  if (!*counts)
    return FaceStatus_OutOfMemory;
  std::memset(*counts, 0, 256 * sizeof(std::uint32_t));
  for (std::int32_t y = rect->y; y < rect->y + rect->height; ++y) {
    const std::uint8_t *p = Beauty_LumaAt(image, offset, step, rect->x, y);
    for (std::int32_t x = 0; x < rect->width; ++x, p += step)
      ++(*counts)[*p];
  }
  return FaceStatus_Ok;
}

} // namespace

bool Beauty_LumaLayout(BeautyPixelFormat format, bool wide, std::int32_t *offset, std::int32_t *step) {
  switch (format) {
  case BeautyFormat_Planar444:
  case BeautyFormat_Planar422:
  case BeautyFormat_Planar420:
  case BeautyFormat_SemiPlanar420:
  case BeautyFormat_SemiPlanar420Swapped:
  case BeautyFormat_Gray:
    *offset = 0, *step = 1;
    return true;
  case BeautyFormat_YCbYCr:
    *offset = 0, *step = 2;
    return true;
  case BeautyFormat_CbYCrY:
    *offset = 1, *step = 2;
    return true;
  case BeautyFormat_YCbYCrAlt:
    *offset = 0, *step = 2;
    return wide;
  case BeautyFormat_Packed3:
    *offset = 0, *step = 3;
    return wide;
  default:
    return false;
  }
}

FaceEngineStatus Beauty_RegionLumaPercentile(BeautyLibrary *library, const BeautyImage *image,
                                             const BeautyRect *rect, std::int32_t percent, std::int32_t *value) {
  std::uint32_t *counts = nullptr;
  // A null library becomes a null allocator, which the count refuses before the library is used
  // again.
  const FaceEngineStatus status = histogram(library ? library->allocator : nullptr, image, rect, &counts);
  if (status != FaceStatus_Ok)
    return status;
  const std::uint64_t n = static_cast<std::uint64_t>(rect->width) * static_cast<std::uint64_t>(rect->height);
  const std::uint64_t goal = static_cast<std::uint64_t>(percent < 0 ? 0 : percent) * n;
  std::int32_t d = 0;
  if (goal != 0) {
    std::uint64_t below = counts[0];
    d = 1;
    // With 200 samples and 1 percent the goal is 200, so two samples are needed: if the darkest
    // are 30 and 40, the walk stops at 41.
    while (d < 255 && 100 * below < goal)
      below += counts[d++];
  }
  Beauty_Free(library->allocator, counts);
  if (value)
    *value = d;
  return FaceStatus_Ok;
}

FaceEngineStatus Beauty_RegionBrightLevel(FaceAllocator *allocator, const BeautyImage *image,
                                          const BeautyRect *rect, std::int32_t *value) {
  std::uint32_t *counts = nullptr;
  const FaceEngineStatus status = histogram(allocator, image, rect, &counts);
  if (status != FaceStatus_Ok)
    return status;
  const std::uint64_t n = static_cast<std::uint64_t>(rect->width) * static_cast<std::uint64_t>(rect->height);
  std::uint64_t above = 0;
  std::int32_t b = 255;
  // b drops after its bin is added, so above counts the samples strictly brighter than b. If the
  // four brightest of 100 samples are 200, 210, 220 and 230, the walk ends at 199.
  while (b > 0 && 100 * above < 4 * n)
    above += counts[b--];
  Beauty_Free(allocator, counts);
  if (value)
    *value = 100 * above >= 4 * n ? b : 0;
  return FaceStatus_Ok;
}

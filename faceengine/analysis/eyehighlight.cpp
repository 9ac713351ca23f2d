/*
 * Finds the highest luma value inside a clipped rectangle, marks the pixels that have exactly this
 * value in a mask, and returns the centre of the largest connected region of that mask. LumaReader
 * hides the pixel layout, so both passes over the rectangle read the same bytes. Mask and region
 * coordinates count from the clipped corner, which is added back at the end. The point is written
 * on success only.
 */
#include "faceengine/analysis/eyehighlight.h"

#include <algorithm>
#include <cstring>

#include "faceengine/kit/connectedregions.h"

namespace {

// Luma byte of pixel (x, y) by format: every second byte of the packed 4:2:2 rows, else plane 0.
struct LumaReader {
  const std::uint8_t *data;
  std::int64_t stride;
  std::int64_t step;
  std::int64_t offset;
  std::uint8_t at(std::int64_t x, std::int64_t y) const { return data[y * stride + x * step + offset]; }
};

LumaReader lumaReader(const BeautyImage &image) {
  LumaReader reader{image.planes[0].data, image.planes[0].stride, 1, 0};
  // In packed rows a pixel's luma lies at twice its column, so x = 3 reads byte 7 with CbYCrY and
  // byte 6 otherwise.
  if (Beauty_FormatFamily(image.format) == 2 && Beauty_FormatPlaneCount(image.format) == 1) {
    reader.step = 2;
    reader.offset = image.format == BeautyFormat_CbYCrY ? 1 : 0;
  }
  return reader;
}

} // namespace

FaceEngineStatus Beauty_FindEyeHighlight(FaceAllocator *allocator, const BeautyImage *image, const BeautyRect *rect,
                                         BeautyPoint *point) {
  if (!allocator || !image || !rect || !point || !image->planes[0].data)
    return FaceStatus_BadArgument;
  const std::int32_t x0 = std::max(rect->x, 0), y0 = std::max(rect->y, 0);
  // The sum is made in 64 bits so that a large x plus width cannot overflow before the image
  // limits it. A box at x = -5 with width 20 leaves columns 0 to 14.
  const std::int32_t x1 = static_cast<std::int32_t>(
      std::min<std::int64_t>(static_cast<std::int64_t>(rect->x) + rect->width, image->width));
  const std::int32_t y1 = static_cast<std::int32_t>(
      std::min<std::int64_t>(static_cast<std::int64_t>(rect->y) + rect->height, image->height));
  if (x1 <= x0 || y1 <= y0)
    return FaceStatus_Failed;
  const LumaReader luma = lumaReader(*image);
  auto *present = static_cast<std::uint8_t *>(Beauty_Alloc(allocator, 256));
  if (!present)
    return FaceStatus_OutOfMemory;
  std::memset(present, 0, 256);
  for (std::int32_t y = y0; y < y1; ++y)
    for (std::int32_t x = x0; x < x1; ++x)
      present[luma.at(x, y)] = 1;
  std::int32_t brightest = 0;
  for (std::int32_t v = 255; v >= 1 && brightest == 0; --v)
    if (present[v])
      brightest = v;
  Beauty_Free(allocator, present);
  if (brightest < 241)
    return FaceStatus_Failed;
  const std::int32_t w = x1 - x0, h = y1 - y0;
  BeautyImage mask{};
  FaceEngineStatus status =
      Beauty_ImageAllocGray(allocator, &mask, static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h));
  if (status != FaceStatus_Ok)
    return status;
  // The row step is w, which relies on the gray mask having no row padding.
  for (std::int32_t y = 0; y < h; ++y)
    for (std::int32_t x = 0; x < w; ++x)
      mask.planes[0].data[static_cast<std::ptrdiff_t>(y) * w + x] = luma.at(x0 + x, y0 + y) == brightest ? 255 : 0;
  BeautyRegionList regions;
  Beauty_RegionListInit(&regions);
  status = Beauty_FindConnectedRegions(allocator, &mask, &regions, nullptr, 255);
  if (status == FaceStatus_Ok) {
    std::int64_t largest = 0;
    const BeautyRegion *spot = nullptr;
    for (BeautyRegionLinks *l = regions.next; l != &regions; l = l->next) {
      const BeautyRegion *region = Beauty_RegionFromLinks(l);
      if (!region->live)
        continue;
      const std::int64_t area = static_cast<std::int64_t>(region->maxX - region->minX + 1) *
                                (region->maxY - region->minY + 1);
      // Size means the bounding box, not the pixel count, and the first of equally large regions
      // is kept.
      if (area > largest) {
        largest = area;
        spot = region;
      }
    }
    // The null test must come first, because largest is still 0 without a live region. In a 40 x
    // 30 rectangle a 10 x 12 spot gives 1200 / 120 = 10 and passes, while 11 x 11 gives 9 and
    // fails.
    if (!spot || static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h) / largest <= 9) {
      status = FaceStatus_Failed;
    } else {
      point->x = x0 + spot->minX + (spot->maxX - spot->minX + 2) / 2;
      point->y = y0 + spot->minY + (spot->maxY - spot->minY + 2) / 2;
    }
  }
  Beauty_RegionListRelease(allocator, &regions);
  Beauty_ImageFree(allocator, &mask);
  return status;
}

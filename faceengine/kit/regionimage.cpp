/*
 * Cuts rectangles, given in a larger image's coordinates, out of a part of that image, either
 * scaling them by nearest neighbour or extracting their luma. Each entry point first has
 * rectInPart translate the rectangle into a NearestSource relative to the part, then checks the
 * target, and only then touches pixels. The scaling calls leave the target's memory to the caller
 * on failure, whereas the luma extraction gives it up.
 */
#include "faceengine/kit/regionimage.h"

#include <cstring>

#include "faceengine/kit/boxfilter.h"
#include "faceengine/kit/nearestscale.h"

namespace {

// The rectangle in the part's own coordinates, when it lies inside the part.
bool rectInPart(const BeautyRegionImage *part, const BeautyRect *rect, NearestSource *out) {
  if (!part || !rect || !Beauty_ImageHasLayout(&part->image) || rect->width <= 0 || rect->height <= 0)
    return false;
  // 64-bit sums keep extreme origins and sizes from overflowing. With originX = 100, a rectangle
  // at x = 110 of width 20 starts at x0 = 10 and needs a part at least 30 wide.
  std::int64_t x0 = std::int64_t(rect->x) - part->originX;
  std::int64_t y0 = std::int64_t(rect->y) - part->originY;
  if (x0 < 0 || y0 < 0 || x0 + rect->width > part->image.width || y0 + rect->height > part->image.height)
    return false;
  *out = {&part->image, std::int32_t(x0), std::int32_t(y0), std::uint32_t(rect->width),
          std::uint32_t(rect->height)};
  return true;
}

// The part is read without a null test, so callers run rectInPart first and rely on short-circuit
// evaluation.
bool targetFits(const BeautyRegionImage *part, const BeautyImage *target) {
  return Beauty_ImageHasLayout(target) && target->format == part->image.format;
}

} // namespace

FaceEngineStatus Beauty_ScaleRegionToImage(const BeautyRegionImage *source, const BeautyRect *rect,
                                           BeautyImage *target) {
  if (!source || !target)
    return FaceStatus_BadArgument;
  // The format is judged before the rectangle, so an unsupported format is reported as such even
  // when the rectangle is wrong too.
  if (!Beauty_RegionScaleHasRule(source->image.format))
    return FaceStatus_Unsupported;
  NearestSource from = {};
  if (!rectInPart(source, rect, &from) || !targetFits(source, target))
    return FaceStatus_BadArgument;
  Beauty_NearestScale(from, target);
  return FaceStatus_Ok;
}

void Beauty_ScaleRegionPlanar(const BeautyRegionImage *source, const BeautyRect *rect, BeautyImage *target) {
  NearestSource from = {};
  if (rectInPart(source, rect, &from) && targetFits(source, target))
    Beauty_NearestScalePlanar(from, target);
}

void Beauty_ScaleRegionSemiPlanar(const BeautyRegionImage *source, const BeautyRect *rect,
                                  BeautyImage *target) {
  NearestSource from = {};
  // A null source becomes format 0, which matches neither accepted value, so nothing after it is
  // evaluated.
  BeautyPixelFormat format = source ? source->image.format : 0;
  if ((format == 0x30100001 || format == 0x30100002) && rectInPart(source, rect, &from) &&
      targetFits(source, target))
    Beauty_NearestScaleSemiPlanar(from, target);
}

FaceEngineStatus Beauty_ExtractBoundRegion(FaceAllocator *allocator, const BeautyRegionImage *bound,
                                           const BeautyRect *rect, std::int32_t window, BeautyImage *target) {
  if (!target)
    return FaceStatus_BadArgument;
  // Freeing needs the allocator; without one the descriptor is only zeroed and its pixel memory is
  // not released.
  auto fail = [&](FaceEngineStatus status) {
    if (allocator)
      Beauty_ImageFree(allocator, target);
    else
      std::memset(target, 0, sizeof *target);
    return status;
  };
  if (!allocator || !bound)
    return fail(FaceStatus_BadArgument);

  // Byte offset of the luma of pixel p and the distance between pixels, by the bound format.
  std::int64_t lumaOffset = 0;
  std::int64_t pixelBytes = 1;
  switch (bound->image.format) {
  case 0x10200001:
  case 0x20200001:
  case 0x30100001:
  case 0x30200001:
    break;
  case 0x10000001:
    pixelBytes = 3;
    break;
  case 0x20000001:
  case 0x20000003:
    pixelBytes = 2;
    break;
  case 0x20000002:
    pixelBytes = 2;
    lumaOffset = 1;
    break;
  default:
    return fail(FaceStatus_Unsupported);
  }

  NearestSource from = {};
  // Requiring stride = width lets the copy below advance through the target as one continuous run
  // of bytes.
  if (!rectInPart(bound, rect, &from) || target->format != BeautyFormat_Gray || target->width != from.width ||
      target->height != from.height || !target->planes[0].data ||
      target->planes[0].stride != std::int32_t(target->width))
    return fail(FaceStatus_BadArgument);

  const BeautyPlane &plane = bound->image.planes[0];
  std::uint8_t *out = target->planes[0].data;
  for (std::uint32_t row = 0; row < from.height; ++row) {
    const std::uint8_t *in = plane.data + (std::int64_t(from.y0) + row) * plane.stride;
    if (pixelBytes == 1) {
      std::memcpy(out, in + from.x0, from.width);
    } else {
      // Picks one byte per pixel: with x0 = 4, k = 1, pixelBytes = 2 and lumaOffset = 1 it reads
      // byte 11 of the line.
      for (std::uint32_t k = 0; k < from.width; ++k)
        out[k] = in[(std::int64_t(from.x0) + k) * pixelBytes + lumaOffset];
    }
    out += from.width;
  }

  // A window of 1 or less leaves the plain copy. A filter error also goes through fail, so no
  // half-smoothed image is left in the target.
  if (window > 1) {
    FaceEngineStatus status = Beauty_BoxFilterRepeat(allocator, target, window, 4);
    if (status != FaceStatus_Ok)
      return fail(status);
  }
  return FaceStatus_Ok;
}

/*
 * Makes new images from existing ones: whole copies, scaled copies and cut-out rectangles. Each
 * path checks its arguments and the format's rule before Beauty_ImageAlloc creates the target in
 * the source's format, and pixels are copied only once that succeeds. Scaling to a longest side
 * works out a size and hands it to Beauty_ImageResize, which copies rows directly when the size is
 * unchanged and otherwise uses the nearest-neighbour scaler.
 */
#include "faceengine/kit/imagecopy.h"

#include <cstring>

#include "faceengine/kit/nearestscale.h"

namespace {

// Every plane in use, row by row, at the layout's row length.
void copyPlanes(const BeautyImage *source, BeautyImage *target) {
  int planes = Beauty_FormatPlaneCount(source->format);
  for (int p = 0; p < planes; ++p) {
    std::uint32_t rowBytes = 0;
    std::uint32_t rows = 0;
    Beauty_PlaneLayout(source->format, source->width, source->height, p, &rowBytes, &rows);
    const BeautyPlane &from = source->planes[p];
    const BeautyPlane &to = target->planes[p];
    // The rows go one at a time because the two planes may have different strides; only rowBytes
    // of each are copied, not the padding.
    for (std::uint32_t row = 0; row < rows; ++row)
      std::memcpy(to.data + std::int64_t(row) * to.stride, from.data + std::int64_t(row) * from.stride,
                  rowBytes);
  }
}

// Bytes per pixel of plane 0 for the formats with a crop rule, else 0.
int cropBytesPerPixel(BeautyPixelFormat format) {
  // A format listed here with chroma planes also needs a case in the switch of
  // Beauty_ImageCropCopy, or its crop would get plane 0 alone.
  switch (format) {
  case 0x10000001:
  case 0x50000001:
    return 3;
  case 0x10200001:
  case 0x20200001:
  case 0x30100001:
  case 0x30200001:
  case 0x40000001:
    return 1;
  case 0x20000001:
  case 0x20000002:
  case 0x20000003:
    return 2;
  default:
    return 0;
  }
}

// byteColumn and rowBytes count bytes while firstRow and rows count lines, so the caller converts
// pixels for the plane at hand.
void copyRect(const BeautyPlane &from, std::int64_t byteColumn, std::int64_t firstRow, const BeautyPlane &to,
              std::uint32_t rowBytes, std::uint32_t rows) {
  for (std::uint32_t i = 0; i < rows; ++i)
    std::memcpy(to.data + std::int64_t(i) * to.stride, from.data + (firstRow + i) * from.stride + byteColumn,
                rowBytes);
}

} // namespace

FaceEngineStatus Beauty_ImageResize(FaceAllocator *allocator, const BeautyImage *source, std::uint32_t width,
                                    std::uint32_t height, BeautyImage *target) {
  if (!allocator || !target || !Beauty_ImageHasLayout(source) || width == 0 || height == 0)
    return FaceStatus_BadArgument;
  // This test comes before the rule check, so a format that cannot be scaled can still be copied
  // at its own size.
  if (width == source->width && height == source->height) {
    FaceEngineStatus status = Beauty_ImageAlloc(allocator, target, width, height, source->format);
    if (status == FaceStatus_Ok)
      copyPlanes(source, target);
    return status;
  }
  if (!Beauty_ResizeHasRule(source->format))
    return FaceStatus_Unsupported;
  FaceEngineStatus status = Beauty_ImageAlloc(allocator, target, width, height, source->format);
  if (status != FaceStatus_Ok)
    return status;
  NearestSource whole = {source, 0, 0, source->width, source->height};
  Beauty_NearestScale(whole, target);
  return FaceStatus_Ok;
}

void Beauty_SizeForMaxSide(const BeautyImage *source, std::uint32_t maxSide, std::uint32_t *width,
                           std::uint32_t *height) {
  std::uint64_t w = source->width;
  std::uint64_t h = source->height;
  // The longer side is the divisor below and is above maxSide here, so it cannot be zero.
  if (maxSide < (w > h ? w : h)) {
    if (h < w) {
      // The short side is computed before the long one is overwritten, in 64 bits so the product
      // cannot wrap. For 4000 x 3000 and maxSide 1000 it is 3000 * 1000 / 4000 = 750.
      h = h * maxSide / w;
      w = maxSide;
    } else {
      w = w * maxSide / h;
      h = maxSide;
    }
    // A very thin image keeps at least one pixel across.
    if (w == 0)
      w = 1;
    if (h == 0)
      h = 1;
    // Rounding goes up, so a side of 1 becomes 2 and not 0.
    unsigned family = Beauty_FormatFamily(source->format);
    if (family == 2 || family == 3)
      w = (w + 1) & ~std::uint64_t(1);
    if (family == 3)
      h = (h + 1) & ~std::uint64_t(1);
  }
  *width = static_cast<std::uint32_t>(w);
  *height = static_cast<std::uint32_t>(h);
}

FaceEngineStatus Beauty_ImageScaleToMaxSide(FaceAllocator *allocator, const BeautyImage *source,
                                            std::uint32_t maxSide, BeautyImage *target) {
  // The check must come first, since Beauty_SizeForMaxSide reads the source without testing it.
  if (!Beauty_ImageIsValid(source) || maxSide == 0)
    return FaceStatus_BadArgument;
  std::uint32_t width = 0, height = 0;
  Beauty_SizeForMaxSide(source, maxSide, &width, &height);
  return Beauty_ImageResize(allocator, source, width, height, target);
}

FaceEngineStatus Beauty_ImageCropCopy(FaceAllocator *allocator, const BeautyRect *rect,
                                      const BeautyImage *source, BeautyImage *target) {
  if (!allocator || !target || !rect || !Beauty_ImageHasLayout(source))
    return FaceStatus_BadArgument;
  // The sums are taken in 64 bits, so a large x plus width cannot wrap round and pass as inside
  // the image.
  if (rect->x < 0 || rect->y < 0 || rect->width <= 0 || rect->height <= 0 ||
      std::int64_t(rect->x) + rect->width > source->width ||
      std::int64_t(rect->y) + rect->height > source->height)
    return FaceStatus_BadArgument;
  BeautyPixelFormat format = source->format;
  int bytesPerPixel = cropBytesPerPixel(format);
  if (bytesPerPixel == 0)
    return FaceStatus_Unsupported;
  // Alignment works on a copy, leaving the caller's rectangle alone, and comes before the
  // allocation because it can change the size.
  BeautyRect r = *rect;
  Beauty_AlignRectToChroma(&r, format);
  FaceEngineStatus status =
      Beauty_ImageAlloc(allocator, target, std::uint32_t(r.width), std::uint32_t(r.height), format);
  if (status != FaceStatus_Ok)
    return status;

  auto w = std::uint32_t(r.width);
  auto h = std::uint32_t(r.height);
  copyRect(source->planes[0], std::int64_t(r.x) * bytesPerPixel, r.y, target->planes[0], w * bytesPerPixel,
           h);
  // Plane 0 is done; what remains are the chroma planes, with position and size divided by their
  // subsampling.
  switch (format) {
  case 0x10200001:
    for (int c = 1; c <= 2; ++c)
      copyRect(source->planes[c], r.x, r.y, target->planes[c], w, h);
    break;
  case 0x20200001:
    for (int c = 1; c <= 2; ++c)
      copyRect(source->planes[c], r.x / 2, r.y, target->planes[c], w / 2, h);
    break;
  case 0x30100001:
    // A Cb Cr pair takes two bytes for two pixels, so byte columns equal pixel columns and only
    // the rows halve: an 8 x 4 crop copies 2 rows of 8 bytes.
    copyRect(source->planes[1], r.x, r.y / 2, target->planes[1], w, h / 2);
    break;
  case 0x30200001:
    // A crop of 8 x 4 at (4, 6) takes 4 x 2 samples from column 2, row 3 of each plane.
    for (int c = 1; c <= 2; ++c)
      copyRect(source->planes[c], r.x / 2, r.y / 2, target->planes[c], w / 2, h / 2);
    break;
  default:
    break;
  }
  return FaceStatus_Ok;
}

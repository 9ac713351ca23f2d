/*
 * Describes how pixel formats lie in memory and creates, checks and frees image descriptors on
 * that basis. Beauty_PlaneLayout is the central table: allocation takes its strides and sizes from
 * it, and Beauty_ImageHasLayout holds foreign descriptors against it. The number of planes comes
 * from the format code itself, so a format added to the table must carry the matching plane bits.
 * Allocation and release have to use the same allocator.
 */
#include "faceengine/kit/beautyimage.h"

#include <cstring>

// Knows more codes than Beauty_PlaneLayout does, so a nonzero answer does not mean the format can
// be allocated: 0x20000003 gives 2 here but has no layout there. For planar formats the value
// covers the first plane alone.
int Beauty_BytesPerPixel(BeautyPixelFormat format) {
  switch (format) {
  case 0x10100001:
  case 0x10100002:
  case 0x10200001:
  case 0x10200002:
  case 0x20100001:
  case 0x20200001:
  case 0x20300001:
  case 0x20D00001:
  case 0x30000001:
  case 0x30100001:
  case 0x30100002:
  case 0x30200001:
  case 0x30D00001:
  case 0x40000001:
  case 0x50200001:
  case 0x50300001:
    return 1;
  case 0x11100001:
  case 0x11200001:
  case 0x20000001:
  case 0x20000002:
  case 0x20000003:
  case 0x20000004:
  case 0x21100001:
  case 0x21200001:
  case 0x31100001:
  case 0x31200001:
  case 0x41000001:
  case 0x51200001:
    return 2;
  case 0x10000001:
  case 0x50000001:
  case 0x50000009:
    return 3;
  case 0x10000002:
  case 0x10000003:
  case 0x10300001:
  case 0x21000001:
  case 0x50000002:
  case 0x50000003:
  case 0x50000004:
  case 0x5000000A:
  case 0x5000000B:
  case 0x5000000C:
    return 4;
  case 0x11000001:
  case 0x51000001:
  case 0x51000009:
    return 6;
  case 0x51000004:
    return 8;
  default:
    return 0;
  }
}

bool Beauty_ImageIsValid(const BeautyImage *image) {
  if (!image || image->format == 0 || image->width == 0 || image->height == 0)
    return false;
  // Looks at all four slots whatever the format, and one usable plane is enough. Code that touches
  // each plane needs the stricter Beauty_ImageHasLayout.
  for (const BeautyPlane &plane : image->planes)
    if (plane.data && plane.stride != 0)
      return true;
  return false;
}

bool Beauty_PlaneLayout(BeautyPixelFormat format, std::uint32_t width, std::uint32_t height, int plane,
                        std::uint32_t *rowBytes, std::uint32_t *rows) {
  // 64-bit arithmetic keeps 4 * w and the rounding up from wrapping for any 32-bit width.
  std::uint64_t w = width;
  std::uint64_t halfW = (w + 1) / 2;
  std::uint64_t bytes = 0;
  std::uint64_t count = height;
  switch (format) {
  case 0x10000001:
  case 0x50000001:
  case 0x50000009:
    if (plane != 0)
      return false;
    bytes = 3 * w;
    break;
  case 0x50000003:
  case 0x50000004:
  case 0x5000000B:
  case 0x5000000C:
    if (plane != 0)
      return false;
    bytes = 4 * w;
    break;
  case 0x40000001:
    if (plane != 0)
      return false;
    bytes = w;
    break;
  case 0x10200001:
    if (plane > 2)
      return false;
    bytes = w;
    break;
  case 0x20000001:
  case 0x20000002:
    if (plane != 0)
      return false;
    // Whole pixel pairs, so the chroma of an odd last pixel lies inside the row.
    bytes = 4 * halfW;
    break;
  case 0x20100001:
    if (plane > 1)
      return false;
    // The chroma row is twice the full width here, while the 4:2:0 pair formats below round to
    // whole pairs: width 5 gives 10 bytes here and 2 * 3 = 6 there.
    bytes = plane == 0 ? w : 2 * w;
    break;
  case 0x20200001:
    if (plane > 2)
      return false;
    bytes = plane == 0 ? w : halfW;
    break;
  case 0x30100001:
  case 0x30100002:
    if (plane > 1)
      return false;
    bytes = plane == 0 ? w : 2 * halfW;
    // Rounds up so that an odd last row keeps its chroma: height 7 gives 4 chroma rows.
    count = plane == 0 ? height : (std::uint64_t(height) + 1) / 2;
    break;
  case 0x30200001:
    if (plane > 2)
      return false;
    bytes = plane == 0 ? w : halfW;
    count = plane == 0 ? height : (std::uint64_t(height) + 1) / 2;
    break;
  default:
    return false;
  }
  // Negative plane numbers pass the upper-bound tests above and are caught here. The byte limit
  // exists because a stride is stored as a signed 32-bit value. The outputs are written only on
  // success.
  if (plane < 0 || bytes > INT32_MAX)
    return false;
  *rowBytes = static_cast<std::uint32_t>(bytes);
  *rows = static_cast<std::uint32_t>(count);
  return true;
}

bool Beauty_ImageHasLayout(const BeautyImage *image) {
  if (!Beauty_ImageIsValid(image))
    return false;
  int planes = Beauty_FormatPlaneCount(image->format);
  for (int p = 0; p < planes; ++p) {
    std::uint32_t rowBytes = 0;
    std::uint32_t rows = 0;
    if (!Beauty_PlaneLayout(image->format, image->width, image->height, p, &rowBytes, &rows))
      return false;
    const BeautyPlane &plane = image->planes[p];
    // A negative stride is accepted by its magnitude; widening before the negation keeps the
    // smallest 32-bit value from overflowing.
    std::int64_t stride = plane.stride < 0 ? -std::int64_t(plane.stride) : plane.stride;
    if (!plane.data || stride < std::int64_t(rowBytes))
      return false;
  }
  return true;
}

FaceEngineStatus Beauty_ImageAlloc(FaceAllocator *allocator, BeautyImage *image, std::uint32_t width,
                                   std::uint32_t height, BeautyPixelFormat format) {
  if (!image)
    return FaceStatus_BadArgument;
  // The old contents are overwritten, not freed, so a descriptor that still owns planes must go
  // through Beauty_ImageFree first.
  std::memset(image, 0, sizeof *image);
  std::uint32_t rowBytes = 0;
  std::uint32_t rows = 0;
  if (!allocator || width == 0 || height == 0 ||
      !Beauty_PlaneLayout(format, width, height, 0, &rowBytes, &rows))
    return FaceStatus_BadArgument;
  // Built in a local so that the caller's descriptor stays cleared until every plane exists.
  BeautyImage made = {};
  made.format = format;
  made.width = width;
  made.height = height;
  int planes = Beauty_FormatPlaneCount(format);
  for (int p = 0; p < planes; ++p) {
    Beauty_PlaneLayout(format, width, height, p, &rowBytes, &rows);
    std::uint32_t size = Beauty_AllocSize(rowBytes, rows);
    made.planes[p].stride = static_cast<std::int32_t>(rowBytes);
    // A size of 0 skips the allocation and takes the same out-of-memory path as a failed one.
    made.planes[p].data = size ? static_cast<std::uint8_t *>(Beauty_Alloc(allocator, size)) : nullptr;
    if (!made.planes[p].data) {
      // Returns the blocks obtained so far; the failed plane and those after it are still null in
      // the local descriptor.
      Beauty_ImageFree(allocator, &made);
      return FaceStatus_OutOfMemory;
    }
  }
  *image = made;
  return FaceStatus_Ok;
}

FaceEngineStatus Beauty_ImageAllocGray(FaceAllocator *allocator, BeautyImage *image, std::uint32_t width,
                                       std::uint32_t height) {
  return Beauty_ImageAlloc(allocator, image, width, height, BeautyFormat_Gray);
}

FaceEngineStatus Beauty_ImageFree(FaceAllocator *allocator, BeautyImage *image) {
  if (!image)
    return FaceStatus_Ok;
  // Without an allocator the descriptor is cleared but its planes are not released. A view over
  // the caller's own rows, such as one from Beauty_GrayView, must not come here with an allocator,
  // since its data would be freed.
  if (allocator && image->format != 0) {
    int planes = Beauty_FormatPlaneCount(image->format);
    for (int p = 0; p < planes; ++p)
      Beauty_Free(allocator, image->planes[p].data);
  }
  // The cleared format makes a second call on the same descriptor free nothing.
  std::memset(image, 0, sizeof *image);
  return FaceStatus_Ok;
}

void Beauty_AlignRectToChroma(BeautyRect *rect, BeautyPixelFormat format) {
  if (!rect)
    return;
  unsigned family = Beauty_FormatFamily(format);
  if (family == 2 || family == 3) {
    // Clearing the low bit rounds down, so the right edge can move inwards: x 5 and width 7 end at
    // 12, but become 4 and 6, ending at 10. A width of 1 becomes 0.
    rect->x &= ~1;
    rect->width &= ~1;
  }
  if (family == 3) {
    rect->y &= ~1;
    rect->height &= ~1;
  }
}

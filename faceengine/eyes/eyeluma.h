#pragma once

#include <cstdint>

#include "faceengine/module/beautymodule.h"

// Where the luma of an image lies: in plane 0, one sample every step bytes from byte offset. The
// narrow set is the formats the stamping and measuring routines read (planar, semi-planar, grey and
// the packed 4:2:2 pair); wide adds packed 4:2:2 with Cr first and packed 4:4:4. False for others.
bool Beauty_LumaLayout(BeautyPixelFormat format, bool wide, std::int32_t *offset, std::int32_t *step);

// The luma sample of (x, y) of plane 0 laid out as Beauty_LumaLayout says.
inline std::uint8_t *Beauty_LumaAt(const BeautyImage *image, std::int32_t offset, std::int32_t step,
                                   std::int32_t x, std::int32_t y) {
  return image->planes[0].data + static_cast<std::ptrdiff_t>(y) * image->planes[0].stride + offset +
         static_cast<std::ptrdiff_t>(x) * step;
}

// One more than the luma at which the darkest p percent of the rectangle's samples is reached (the
// smallest d >= 1 with 100 x count(below d) >= p x N, at most 255; 0 when p x N is 0). -4 for a missing
// or empty image or a rectangle not inside it, -6 for a format without a luma rule, -3 when the
// histogram cannot be allocated; the output is written only on success.
FaceEngineStatus Beauty_RegionLumaPercentile(BeautyLibrary *library, const BeautyImage *image,
                                             const BeautyRect *rect, std::int32_t percent, std::int32_t *value);

// The largest b for which at least 4 % of the rectangle's luma samples lie above b, 0 when none; the
// statuses as Beauty_RegionLumaPercentile's.
FaceEngineStatus Beauty_RegionBrightLevel(FaceAllocator *allocator, const BeautyImage *image,
                                          const BeautyRect *rect, std::int32_t *value);

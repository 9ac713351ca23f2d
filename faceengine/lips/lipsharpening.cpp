/*
 * Sharpens and recolours the lips inside a rectangle of a photo, weighted by a lip mask. Helpers
 * supply a gray copy of a region and turn a user level into the sharpening parameter d. The main
 * routine checks its arguments and the pixel layout first, then works in place, row by row: luma
 * is pushed away from its blurred value, sent through a curve and mixed in by the mask, while
 * chroma only follows its curves.
 */
#include "faceengine/lips/lipsharpening.h"

#include <algorithm>

#include "faceengine/kit/fixedpoint.h"
#include "faceengine/kit/regionimage.h"
#include "faceengine/lips/maskedcurves.h"

FaceEngineStatus Beauty_ExtractLipRegionGray(BeautyLibrary *library, const BeautyRect *rect,
                                             std::int32_t window, BeautyImage *gray) {
  if (!library || !rect || !gray || rect->width <= 0 || rect->height <= 0)
    return FaceStatus_BadArgument;
  const FaceEngineStatus made =
      Beauty_ImageAllocGray(library->allocator, gray, static_cast<std::uint32_t>(rect->width),
                            static_cast<std::uint32_t>(rect->height));
  if (made != FaceStatus_Ok)
    return made;
  return Beauty_ExtractBoundRegion(library->allocator, &library->bound.region, rect, window, gray);
}

// Higher levels give a smaller d, which sharpens more: level 0 gives 209, 100 gives 186 and 255
// gives 149, all within the 128 to 255 that Beauty_SharpenLips accepts.
std::int32_t Beauty_LipSharpenStrength(std::int32_t level) {
  return 209 - static_cast<std::int32_t>(static_cast<std::uint32_t>(level) * 60u / 255u);
}

FaceEngineStatus Beauty_SharpenLips(BeautyImage *image, const BeautyImage *blurred, const BeautyRect *rect,
                                    const std::uint8_t *ty, const std::uint8_t *tcb, const std::uint8_t *tcr,
                                    const std::uint8_t *mask, std::int32_t mw, std::int32_t mh,
                                    std::int32_t d) {
  if (!Beauty_ImageIsValid(image) || !rect || !ty || !tcb || !tcr || !mask || mw <= 0 || mh <= 0 ||
      !blurred || !blurred->planes[0].data || d < 128 || d > 255)
    return FaceStatus_BadArgument;
  const std::int64_t w = image->width, h = image->height;
  if (rect->x < 0 || rect->y < 0 || rect->width <= 0 || rect->height <= 0 ||
      rect->x + std::int64_t(rect->width) > w || rect->y + std::int64_t(rect->height) > h)
    return FaceStatus_BadArgument;
  // Tried before the first write, so an unsupported layout leaves the image unchanged.
  BeautyRowLayout probe;
  if (!Beauty_RowLayout(*image, 0, &probe))
    return FaceStatus_Unsupported;
  const std::int32_t x0 = rect->x & ~1, y0 = rect->y & ~1;
  const std::int32_t width = rect->width & ~1, height = rect->height & ~1;
  if (static_cast<std::int64_t>(blurred->width) < width ||
      static_cast<std::int64_t>(blurred->height) < height)
    return FaceStatus_BadArgument;
  // Steps in 1/1024 of a mask cell, as the mask is stretched over the rectangle. For mw = 50 and a
  // width of 200 the step is 256, and column 10 reads mask column 2.
  const std::int64_t colStep = (std::int64_t(mw) * 1024) / rect->width;
  const std::int64_t rowStep = (std::int64_t(mh) * 1024) / rect->height;
  std::int16_t dCb[256], dCr[256];
  for (int v = 0; v < 256; ++v) {
    dCb[v] = static_cast<std::int16_t>(tcb[v] - v);
    dCr[v] = static_cast<std::int16_t>(tcr[v] - v);
  }
  // Reciprocal of 2d - 255 in 16-bit fixed point; d of at least 128 keeps the divisor positive.
  const std::int64_t k = 65536 / (2 * d - 255);
  for (std::int32_t i = 0; i < height; ++i) {
    BeautyRowLayout r;
    Beauty_RowLayout(*image, y0 + i, &r);
    const std::uint8_t *maskRow =
        mask + static_cast<std::ptrdiff_t>(std::min<std::int64_t>((i * rowStep) >> 10, mh - 1)) * mw;
    const std::uint8_t *blurRow =
        blurred->planes[0].data + static_cast<std::ptrdiff_t>(i) * blurred->planes[0].stride;
    for (std::int32_t j = 0; j < width; ++j) {
      const std::int32_t m = maskRow[std::min<std::int64_t>((j * colStep) >> 10, mw - 1)];
      const std::int32_t x = x0 + j;
      std::uint8_t &luma = r.lumaRow[static_cast<std::ptrdiff_t>(x) * r.lumaStep];
      const std::int64_t y = luma, l = blurRow[j];
      // Equals y + (y - l) * (255 - d) / (2d - 255), so flat areas keep their value. With d = 186,
      // y = 120 and l = 100 the result is about 132.
      const std::int64_t sharp =
          std::clamp<std::int64_t>(Beauty_RoundShift((d * (y + l) - 255 * l) * k, 16), 0, 255);
      luma = static_cast<std::uint8_t>(y + (((ty[sharp] - y) * m) >> 8));
      // A chroma sample shared by several columns is moved once per row, at the first column of
      // its group and with that column's mask value.
      if (r.cbRow && (x % r.groupWidth) == 0) {
        const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(x / r.groupWidth) * r.chromaStep;
        r.cbRow[at] = Beauty_MoveSample(r.cbRow[at], m, dCb);
        r.crRow[at] = Beauty_MoveSample(r.crRow[at], m, dCr);
      }
    }
  }
  return FaceStatus_Ok;
}

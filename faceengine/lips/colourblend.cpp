/*
 * Checks a painting request, turns the three target curves into per-value differences and hands
 * them with the mask to Beauty_ApplyCurvesInMask, which does the pixel work.
 * Beauty_BlendColourInMask picks the planar or packed member by format; both share the same checks
 * and the same blend and differ just in the formats they accept.
 */
#include "faceengine/lips/colourblend.h"

#include "faceengine/lips/maskedcurves.h"

namespace {

FaceEngineStatus validate(const BeautyImage *image, const BeautyRect *rect, const std::uint8_t *ty,
                          const std::uint8_t *tcb, const std::uint8_t *tcr, const std::uint8_t *mask,
                          std::int32_t maskWidth) {
  if (!Beauty_ImageIsValid(image) || !rect || !ty || !tcb || !tcr || !mask || maskWidth <= 0)
    return FaceStatus_BadArgument;
  // The sums are 64-bit so that a large x plus width cannot wrap and pass. A mask wider than the
  // photo is refused, which keeps the ratio of photo width to mask width at 1 or more.
  const std::int64_t w = image->width, h = image->height;
  if (rect->x < 0 || rect->y < 0 || rect->width <= 0 || rect->height <= 0 ||
      rect->x + std::int64_t(rect->width) > w || rect->y + std::int64_t(rect->height) > h || maskWidth > w)
    return FaceStatus_BadArgument;
  return FaceStatus_Ok;
}

FaceEngineStatus blend(BeautyImage *image, const BeautyRect *rect, const std::uint8_t *ty,
                       const std::uint8_t *tcb, const std::uint8_t *tcr, const std::uint8_t *mask,
                       std::int32_t maskWidth) {
  // Differences from the identity, in -255..255 and so too wide for a byte. A curve that maps a
  // value to itself gives 0 there.
  std::int16_t d[3][256];
  for (int v = 0; v < 256; ++v) {
    d[0][v] = static_cast<std::int16_t>(ty[v] - v);
    d[1][v] = static_cast<std::int16_t>(tcb[v] - v);
    d[2][v] = static_cast<std::int16_t>(tcr[v] - v);
  }
  // The mask comes without a height, so it is derived from the photo: a shift of 2 and 750 photo
  // rows mean the caller must supply 187 rows of maskWidth samples.
  const std::int32_t shift = Beauty_MaskShift(image->width / static_cast<std::uint32_t>(maskWidth));
  // The mask spans the photo at its scale; rows past that are never read.
  const std::int32_t maskHeight = static_cast<std::int32_t>(image->height >> shift);
  if (maskHeight < 1)
    return FaceStatus_BadArgument;
  const BeautyMaskGrid grid = {mask, maskWidth, maskHeight, shift, 0, 0};
  return Beauty_ApplyCurvesInMask(image, *rect, d[0], d[1], d[2], grid, true);
}

} // namespace

// Strength 0 gives the identity and 4096 a constant target. Strength 1024 and target 200 move 100
// to (204800 + 307200) / 4096 = 125. Strength must stay in 0..4096 and target in 0..255, or the
// result can leave the byte range and wrap.
void Beauty_BuildBlendTable(std::int32_t strength, std::int32_t target, std::uint8_t *table) {
  for (std::int64_t i = 0; i < 256; ++i)
    table[i] = static_cast<std::uint8_t>((std::int64_t(strength) * target + i * (4096 - strength)) / 4096);
}

FaceEngineStatus Beauty_BlendColourInMaskPlanar(BeautyImage *image, const BeautyRect *rect,
                                                const std::uint8_t *ty, const std::uint8_t *tcb,
                                                const std::uint8_t *tcr, const std::uint8_t *mask,
                                                std::int32_t maskWidth) {
  const FaceEngineStatus status = validate(image, rect, ty, tcb, tcr, mask, maskWidth);
  if (status != FaceStatus_Ok)
    return status;
  switch (image->format) {
  case BeautyFormat_Planar444:
  case BeautyFormat_Planar422:
  case BeautyFormat_Planar420:
  case BeautyFormat_SemiPlanar420:
    return blend(image, rect, ty, tcb, tcr, mask, maskWidth);
  default:
    return FaceStatus_Unsupported;
  }
}

FaceEngineStatus Beauty_BlendColourInMaskPacked422(BeautyImage *image, const BeautyRect *rect,
                                                   const std::uint8_t *ty, const std::uint8_t *tcb,
                                                   const std::uint8_t *tcr, const std::uint8_t *mask,
                                                   std::int32_t maskWidth) {
  const FaceEngineStatus status = validate(image, rect, ty, tcb, tcr, mask, maskWidth);
  if (status != FaceStatus_Ok)
    return status;
  if (image->format != BeautyFormat_YCbYCr && image->format != BeautyFormat_CbYCrY)
    return FaceStatus_Unsupported;
  return blend(image, rect, ty, tcb, tcr, mask, maskWidth);
}

FaceEngineStatus Beauty_BlendColourInMask(BeautyImage *image, const BeautyRect *rect, const std::uint8_t *ty,
                                          const std::uint8_t *tcb, const std::uint8_t *tcr,
                                          const std::uint8_t *mask, std::int32_t maskWidth) {
  // The format is read before the member's own checks run, so null has to be caught here.
  if (!image)
    return FaceStatus_BadArgument;
  switch (image->format) {
  case BeautyFormat_Planar444:
  case BeautyFormat_Planar422:
  case BeautyFormat_Planar420:
  case BeautyFormat_SemiPlanar420:
  // The planar member refuses this format, but only after its checks, so bad arguments are
  // reported ahead of the unsupported format.
  case BeautyFormat_SemiPlanar420Swapped:
    return Beauty_BlendColourInMaskPlanar(image, rect, ty, tcb, tcr, mask, maskWidth);
  case BeautyFormat_YCbYCr:
  case BeautyFormat_CbYCrY:
    return Beauty_BlendColourInMaskPacked422(image, rect, ty, tcb, tcr, mask, maskWidth);
  default:
    return FaceStatus_Unsupported;
  }
}

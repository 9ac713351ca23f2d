/*
 * Finds the pixel box around chosen landmarks and mirrors a grey mask in place. The retouching
 * entry points read none of their arguments and return FaceStatus_Unsupported, so output records
 * keep what the caller had in them and the status must be checked before they are used.
 */
#include "faceengine/eyesmouth/eyesmouthretouch.h"

#include <algorithm>
#include <cstring>

FaceEngineStatus Beauty_AddCatchlight(BeautyLibrary *) {
  return FaceStatus_Unsupported;
}

FaceEngineStatus Beauty_ApplyEyeshadow(BeautyLibrary *) {
  return FaceStatus_Unsupported;
}

FaceEngineStatus Beauty_ApplyMascara(BeautyLibrary *) {
  return FaceStatus_Unsupported;
}

FaceEngineStatus Beauty_EnhanceEyes(BeautyLibrary *, const BeautyRect *) {
  return FaceStatus_Unsupported;
}

FaceEngineStatus Beauty_DecodeTemplate(BeautyLibrary *, std::int32_t, std::int32_t, BeautyImage *) {
  return FaceStatus_Unsupported;
}

FaceEngineStatus Beauty_EyelinerCurves(BeautyLibrary *, BeautyFaceWork *) {
  return FaceStatus_Unsupported;
}

FaceEngineStatus Beauty_RegionLumaPercentile(BeautyLibrary *, const BeautyImage *, const BeautyRect *,
                                             std::int32_t, std::int32_t *) {
  return FaceStatus_Unsupported;
}

FaceEngineStatus Beauty_EyeMakeupStage(BeautyLibrary *, BeautyImage *, const BeautyImage *, BeautyFaceWork *,
                                       std::int32_t, std::int32_t) {
  return FaceStatus_Unsupported;
}

FaceEngineStatus Beauty_EyeCircleStage(BeautyLibrary *, const BeautyImage *, const BeautyRect *,
                                       std::int32_t) {
  return FaceStatus_Unsupported;
}

void Beauty_LandmarkBoundingBox(std::int32_t width, std::int32_t height, const std::int32_t *indices,
                                std::int32_t count, const VTL_POINT *landmarks, BeautyRect *box) {
  if (!box)
    return;
  *box = {0, 0, 0, 0};
  // The zero box is already stored, so bad input gives an empty result. Positive sizes also keep
  // the upper bound of std::clamp from falling below its lower bound.
  if (!indices || !landmarks || count <= 0 || width <= 0 || height <= 0)
    return;
  std::int32_t x0 = width, y0 = height, x1 = -1, y1 = -1;
  for (std::int32_t i = 0; i < count; ++i) {
    // The index is not range-checked here; the caller's list must fit its landmark array.
    const VTL_POINT p = landmarks[indices[i]];
    // Points outside move to the nearest edge pixel: with width 100, x values -5, 40 and 120
    // become 0, 40 and 99, so the box is 99 - 0 + 1 = 100 wide.
    const std::int32_t x = std::clamp(p.x, 0, width - 1), y = std::clamp(p.y, 0, height - 1);
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  }
  *box = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

void Beauty_MirrorMaskHorizontally(BeautyImage *image) {
  if (!image || !image->planes[0].data)
    return;
  for (std::uint32_t y = 0; y < image->height; ++y) {
    std::uint8_t *row = image->planes[0].data + static_cast<std::size_t>(y) * image->planes[0].stride;
    // Swaps width bytes, one per pixel, and leaves any row padding in place.
    std::reverse(row, row + image->width);
  }
}

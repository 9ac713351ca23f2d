#include "faceengine/skin/skinretouch.h"

#include <algorithm>

FaceEngineStatus Beauty_RemoveBlemishes(BeautyLibrary *) {
  return FaceStatus_Unsupported;
}

FaceEngineStatus Beauty_ToneSkin(BeautyLibrary *) {
  return FaceStatus_Unsupported;
}

FaceEngineStatus Beauty_ReduceShine(BeautyLibrary *) {
  return FaceStatus_Unsupported;
}

FaceEngineStatus Beauty_ShineRegionFromFace(BeautyLibrary *, BeautyFaceWork *) {
  return FaceStatus_Unsupported;
}

FaceEngineStatus Beauty_DeflashBuildMask(BeautyLibrary *, BeautyFaceWork *, const BeautyImage *) {
  return FaceStatus_Unsupported;
}

FaceEngineStatus Beauty_DeflashDetectShine(BeautyLibrary *, BeautyFaceWork *, const BeautyImage *) {
  return FaceStatus_Unsupported;
}

FaceEngineStatus Beauty_EstimateSkinColour(BeautyLibrary *, BeautyFaceWork *, std::int32_t *, BeautyRect *) {
  return FaceStatus_Unsupported;
}

FaceEngineStatus Beauty_BuildCheekMasks(BeautyLibrary *, BeautyImage *) {
  return FaceStatus_Unsupported;
}

std::int32_t Beauty_NearestPowerOfTwo(std::int32_t n) {
  std::int32_t p = 1;
  while (p < n && p < (1 << 29))
    p <<= 1;
  // Between p / 2 and p: the nearer one, p on ties.
  return p > 1 && n - p / 2 < p - n ? p / 2 : p;
}

void Beauty_ClampRectToImage(BeautyRect *rect, std::int32_t width, std::int32_t height) {
  if (!rect)
    return;
  const std::int64_t x0 = std::clamp<std::int64_t>(rect->x, 0, width);
  const std::int64_t y0 = std::clamp<std::int64_t>(rect->y, 0, height);
  const std::int64_t x1 =
      std::clamp<std::int64_t>(static_cast<std::int64_t>(rect->x) + rect->width, x0, width);
  const std::int64_t y1 =
      std::clamp<std::int64_t>(static_cast<std::int64_t>(rect->y) + rect->height, y0, height);
  *rect = {static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y0), static_cast<std::int32_t>(x1 - x0),
           static_cast<std::int32_t>(y1 - y0)};
}

#include "faceengine/eyesmouth/eyesmouthretouch.h"

#include <algorithm>
#include <cstring>

FaceEngineStatus Beauty_ApplyLipliner(BeautyLibrary *) {
  return FaceStatus_Unsupported;
}

FaceEngineStatus Beauty_WhitenTeeth(BeautyLibrary *) {
  return FaceStatus_Unsupported;
}

FaceEngineStatus Beauty_SlimFace(BeautyLibrary *) {
  return FaceStatus_Unsupported;
}

FaceEngineStatus Beauty_BuildLipMask(BeautyLibrary *, BeautyFaceWork *, BeautyLipPointSet *, BeautyImage *) {
  return FaceStatus_Unsupported;
}

FaceEngineStatus Beauty_BlendColourInMask(BeautyLibrary *, BeautyImage *, const BeautyImage *,
                                          const std::uint8_t *, const std::uint8_t *, const std::uint8_t *,
                                          const BeautyRect *) {
  return FaceStatus_Unsupported;
}

FaceEngineStatus Beauty_ExtractLipRegionGray(BeautyLibrary *, const BeautyRect *, std::int32_t,
                                             BeautyImage *) {
  return FaceStatus_Unsupported;
}

FaceEngineStatus Beauty_SharpenLips(BeautyLibrary *, BeautyImage *, const BeautyImage *, const BeautyImage *,
                                    std::uint8_t *const *, const BeautyRect *, std::int32_t) {
  return FaceStatus_Unsupported;
}

std::int32_t Beauty_EyeEnlargeRadius(std::int32_t) {
  return 40960;
}

FaceEngineStatus Beauty_EnlargeEyePlanar(FaceAllocator *, BeautyImage *, const BeautyRect *, std::int32_t) {
  return FaceStatus_Unsupported;
}

FaceEngineStatus Beauty_EnlargeEyePacked(FaceAllocator *, BeautyImage *, const BeautyRect *, std::int32_t) {
  return FaceStatus_Unsupported;
}

FaceEngineStatus Beauty_EnlargeEyeSemiPlanar(FaceAllocator *, BeautyImage *, const BeautyRect *,
                                             std::int32_t) {
  return FaceStatus_Unsupported;
}

void Beauty_FreeImagePair(FaceAllocator *allocator, BeautyLipPointSet *set) {
  if (!allocator || !set)
    return;
  for (BeautyImage &image : set->images)
    Beauty_ImageFree(allocator, &image);
  Beauty_Free(allocator, set->points);
  std::memset(static_cast<void *>(set), 0, sizeof *set);
}

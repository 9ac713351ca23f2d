#pragma once

#include <cstdint>

#include "faceengine/eyes/eyefeatures.h"
#include "faceengine/module/beautymodule.h"

// Eyes, mouth, make-up and face-shape retouching as the per-face driver calls it: the eye features come
// from faceengine/eyes. Until the rest is built in, every operation here that changes pixels answers
// -6 (unsupported) and changes none.

FaceEngineStatus Beauty_ApplyLipliner(BeautyLibrary *library);
FaceEngineStatus Beauty_WhitenTeeth(BeautyLibrary *library);
FaceEngineStatus Beauty_SlimFace(BeautyLibrary *library);

FaceEngineStatus Beauty_BuildLipMask(BeautyLibrary *library, BeautyFaceWork *record, BeautyLipPointSet *set,
                                     BeautyImage *mask);
FaceEngineStatus Beauty_BlendColourInMask(BeautyLibrary *library, BeautyImage *image, const BeautyImage *mask,
                                          const std::uint8_t *luma, const std::uint8_t *cb,
                                          const std::uint8_t *cr, const BeautyRect *region);
FaceEngineStatus Beauty_ExtractLipRegionGray(BeautyLibrary *library, const BeautyRect *region,
                                             std::int32_t scale, BeautyImage *gray);
FaceEngineStatus Beauty_SharpenLips(BeautyLibrary *library, BeautyImage *image, const BeautyImage *grayLips,
                                    const BeautyImage *crop, std::uint8_t *const *tables,
                                    const BeautyRect *region, std::int32_t strength);
// The eye-enlargement radius factor (Q16) of a level: 40960 at level 1. Until the warps land, every level
// reads the level-1 factor.
std::int32_t Beauty_EyeEnlargeRadius(std::int32_t level);
FaceEngineStatus Beauty_EnlargeEyePlanar(FaceAllocator *allocator, BeautyImage *image,
                                         const BeautyRect *window, std::int32_t level);
FaceEngineStatus Beauty_EnlargeEyePacked(FaceAllocator *allocator, BeautyImage *image,
                                         const BeautyRect *window, std::int32_t level);
FaceEngineStatus Beauty_EnlargeEyeSemiPlanar(FaceAllocator *allocator, BeautyImage *image,
                                             const BeautyRect *window, std::int32_t level);
// Releases a lip point set: its two images, its point buffer and its index list.
void Beauty_FreeImagePair(FaceAllocator *allocator, BeautyLipPointSet *set);

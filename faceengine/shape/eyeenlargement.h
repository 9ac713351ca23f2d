#pragma once

#include <cstdint>

#include "faceengine/module/beautymodule.h"

// Eye enlargement: inside a disc around the iris centre the picture is magnified (up to about 1.42
// times at the highest levels), falling off so that the disc's rim maps onto itself. The offsets are
// computed for one quarter of the disc and mirrored for the others and for the chroma planes; samples
// come from a copy of the disc's untouched square.

// The disc radius factor of a level 1..255 (F / 1000 in units of 1/40960: 40960 at level 1, 122716 at
// 255); 0 for any other level.
std::int32_t Beauty_EyeEnlargeRadius(std::int32_t level);

// The disc radius for an eye radius at a level: radius x F / 1000 rounded, then up to even.
std::int32_t Beauty_EyeDiscRadius(std::int32_t eyeRadius, std::int32_t level);

// The disc centre used for an eye centre: x + 1 down to a multiple of 4, y down to even.
void Beauty_EyeDiscCentre(const BeautyEyeDisc *eye, std::int32_t *x, std::int32_t *y);

// The quarter-disc offset maps: (o + 1) x (o + 1) source offsets in 1/4096 pixel, indexed by |dy| and
// |dx|, of the positions left of and above the centre (both offsets <= 0).
struct BeautyEyeDiscMaps {
  std::int32_t o;
  std::int32_t *mapX;
  std::int32_t *mapY;
};

// -3 without memory; the caller frees both maps.
FaceEngineStatus Beauty_EyeDiscMapsCompute(FaceAllocator *allocator, std::int32_t o, std::int32_t level,
                                           BeautyEyeDiscMaps *maps);
void Beauty_EyeDiscMapsFree(FaceAllocator *allocator, BeautyEyeDiscMaps *maps);

// The luma disc (formats 0x10200001, 0x20200001, 0x30100001, 0x30200001); leaves both maps allocated in
// maps for the caller. 0, -3, -4 for a disc that does not fit the image, -6 for another format.
FaceEngineStatus Beauty_EnlargeEyeLuma(FaceAllocator *allocator, BeautyImage *image, const BeautyEyeDisc *eye,
                                       std::int32_t level, BeautyEyeDiscMaps *maps);
// One chroma plane (1 or 2) of a planar format at the plane's resolution, from the maps (computed here
// when maps is null). 0, -3, -4, -6 for a format other than 0x10200001, 0x20200001, 0x30200001.
FaceEngineStatus Beauty_EnlargeEyeChromaPlane(std::int32_t plane, FaceAllocator *allocator, BeautyImage *image,
                                              const BeautyEyeDisc *eye, std::int32_t level,
                                              const BeautyEyeDiscMaps *maps);

// The three members by pixel format, one eye each. Planar (0x10200001, 0x20200001, 0x30200001): 0, -3,
// -6; a disc radius of 0 changes nothing. Semi-planar (0x30100001): 0, -3, -4 for a disc radius of 0, -6.
// Packed 4:2:2 (0x20000001, 0x20000002): 0, -3, -4 for another format. All: -4 for a disc that does not
// fit inside the image.
FaceEngineStatus Beauty_EnlargeEyePlanar(FaceAllocator *allocator, BeautyImage *image, const BeautyEyeDisc *eye,
                                         std::int32_t level);
FaceEngineStatus Beauty_EnlargeEyeSemiPlanar(FaceAllocator *allocator, BeautyImage *image,
                                             const BeautyEyeDisc *eye, std::int32_t level);
FaceEngineStatus Beauty_EnlargeEyePacked(FaceAllocator *allocator, BeautyImage *image, const BeautyEyeDisc *eye,
                                         std::int32_t level);

// The iris circles of a face's analysis entry (face-relative, at the reference face width): non-zero
// when the eye block is valid (exactly 1), both eyes were found and the reference width is positive.
std::int32_t Beauty_CachedEyeDiscs(const BeautyFaceCacheRecord *entry, BeautyEyeDisc *discs,
                                   std::int32_t *referenceWidth);

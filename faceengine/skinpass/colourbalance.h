#pragma once

#include <cstdint>

#include "faceengine/kit/beautyimage.h"

// Skin colour measured in six brightness bands of an RGB face crop, and per-channel gain curves over
// brightness (1024 = unchanged) that move it toward fixed skin proportions.

enum : int { SkinBandCount = 6 };

// Ratios per channel (R, G, B) and band: 1024 x channel sum / brightness sum.
struct SkinBandRatios {
  std::int32_t ratio[3][SkinBandCount];
};

// The ratios the bands are moved toward, and those a sparse band takes.
extern const std::int32_t kSkinTargetRatios[3][SkinBandCount];

// Band ratios of a 0x50000001 image into an allocated block (the caller's to free). -6 for any other
// format, 253 without memory.
FaceEngineStatus Beauty_BandColourStats(FaceAllocator *allocator, const BeautyImage *rgb,
                                        SkinBandRatios **ratios);

// Three gain curves of 256 entries each (R, then G, then B) in one allocated block. The ratios are
// limited in place first. 253 without memory.
FaceEngineStatus Beauty_BandGainCurves(FaceAllocator *allocator, SkinBandRatios *ratios,
                                       std::int32_t **curves);

// Two measure-and-correct rounds over the crop (corrected in place), their gains multiplied and faded
// to neutral at the dark and bright ends. *curves gets 3 x 256 entries the caller frees; on failure
// nothing is handed out: -6 for a crop that is not 0x50000001, 253 without memory.
FaceEngineStatus Beauty_SkinColourBalance(FaceAllocator *allocator, BeautyImage *crop, std::int32_t **curves);

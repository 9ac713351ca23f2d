#pragma once

#include <cstdint>

#include "faceengine/module/beautymodule.h"

// Lip sharpening: an unsharp mask on the luma inside a mask, against a blurred copy of the region.

// A grey image of the rectangle's size (stride = width) holding the bound photo's luma there, smoothed
// by four box-filter passes of window | 1 when window is above 1. 0; -4 for an empty rectangle or no
// output; -3 when it cannot be allocated (output cleared); otherwise the extraction's status.
FaceEngineStatus Beauty_ExtractLipRegionGray(BeautyLibrary *library, const BeautyRect *rect,
                                             std::int32_t window, BeautyImage *gray);

// Sharpens the luma inside rect with strength d (149 strongest .. 209 mildest; the amount is
// (255 - d) / (2d - 255)) against blurred (the region's blurred luma, at least the rectangle's size),
// passes the sharpened luma through ty and the chroma through tcb and tcr, each weighted by the mask
// (mw x mh samples over the rectangle, nearest). 0; -4 for a bad argument; -6 for a format without a
// rule (Cr-first semi-planar 4:2:0 and the packed colour formats among them).
FaceEngineStatus Beauty_SharpenLips(BeautyImage *image, const BeautyImage *blurred, const BeautyRect *rect,
                                    const std::uint8_t *ty, const std::uint8_t *tcb, const std::uint8_t *tcr,
                                    const std::uint8_t *mask, std::int32_t mw, std::int32_t mh,
                                    std::int32_t d);

// The strength of a lip-sharpening level 1..255: 209 at level 1 down to 149 at level 255.
std::int32_t Beauty_LipSharpenStrength(std::int32_t level);

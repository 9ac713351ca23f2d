#pragma once

#include <cstdint>

#include "faceengine/module/beautymodule.h"

// Skin smoothing of the whole bound image: finds the skin regions, computes weights and targets per
// region at a processing size where the largest face is about 222 pixels, and pulls the full-resolution
// luma towards the targets. Chroma is never written. 0 when a region was smoothed, 97 when none was,
// 98 stopped by the progress callback, -1, -3, -4, or a stage's status.
FaceEngineStatus Beauty_SmoothSkin(BeautyLibrary *library);

// 4 x 4 box mean of a grey image in place, leaving a 9-pixel frame; 0, -3, 98.
FaceEngineStatus Beauty_BoxMean4x4(BeautyLibrary *library, BeautyImage *image);

// Full-resolution rows (or columns) of processing row r at the bound / processing ratio (Q10): the
// start and the count from its centre to the next centre. 64-bit so that any image size maps.
void Beauty_SmoothRowSpan(std::int64_t r, std::int64_t ratio, std::int64_t *start, std::int64_t *count);

// The smoothing level table: close to 2048 (level / 255)^2.
std::int32_t Beauty_SmoothLevelFactor(std::uint8_t level);

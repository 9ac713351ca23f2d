#pragma once

#include <cstdint>

#include "faceengine/kit/faceallocator.h"
#include "faceengine/kit/facestatus.h"

// One step of binary dilation of `value` over width x height byte buffers (rows exactly width
// apart; source and target may be the same): a target pixel is value when the source has value in
// its 3 x 3 neighbourhood, else background. With value 254 on a 0/254 mask the 254 area grows by one
// pixel; with value 0 and background 254 it shrinks by one. 0, -4 for bad arguments, -3 (target
// unchanged) when the work buffer cannot be obtained.
FaceEngineStatus Beauty_DilateValue3x3(FaceAllocator *allocator, const std::uint8_t *source,
                                       std::int32_t width, std::int32_t height, std::uint8_t *target,
                                       std::uint8_t value, std::uint8_t background);

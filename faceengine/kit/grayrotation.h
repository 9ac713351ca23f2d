#pragma once

#include <cstdint>

#include "faceengine/kit/faceallocator.h"
#include "faceengine/kit/facestatus.h"

// Rotates an 8-bit buffer (rows of exactly width bytes) by a whole-degree angle, quantised to the
// five-degree grid, into a new cleared buffer of the bounding size from the allocator. The outputs
// are cleared first. -4 for null arguments or a size below 1, -3 when the result would be empty or
// cannot be obtained.
FaceEngineStatus Beauty_RotateGrayBuffer(FaceAllocator *allocator, const std::uint8_t *data,
                                         std::int32_t width, std::int32_t height, std::int32_t angle,
                                         std::uint8_t **outData, std::int32_t *outWidth,
                                         std::int32_t *outHeight);

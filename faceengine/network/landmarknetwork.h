#pragma once

#include <cstddef>
#include <cstdint>

// The 68-point face landmark network: a square RGB face crop in, 68 points out.
constexpr std::int32_t LandmarkNetworkInputSide = 112;
constexpr std::int32_t LandmarkNetworkPointCount = 68;

// Bytes of scratch memory one run needs (the caller allocates it through its FaceAllocator).
std::size_t LandmarkNetwork_ScratchBytes();

// input: 112 x 112 x 3 floats, rows top to bottom, interleaved R, G, B, values 0..255 (a gray crop repeats
// its value in all three). out: 136 floats x0, y0, x1, y1, ... in units of the input side (0..1, the
// network's own output). scratch: LandmarkNetwork_ScratchBytes() bytes, 32-byte aligned or not (both
// work). Returns false only when the built-in model could not be read.
bool LandmarkNetwork_Run(const float *input, float *out, void *scratch);

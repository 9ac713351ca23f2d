#pragma once

#include <cstdint>

// The mean face in the 62-point layout, {x, y} interleaved, in units that put the eyes 4728 apart
// and the mouth 5197 below their midpoint; the origin lies halfway between the two. Made from the
// landmark network's own fits on frontal faces (tools/meanshape.py).
extern const std::int32_t LandmarkMeanShape[124];

constexpr std::int32_t LandmarkMeanEyeDistance = 4728;
constexpr std::int32_t LandmarkMeanMouthDistance = 5197;

// The crop the network is run on, measured from the same fits against the package's own detector
// boxes: its side is 1.35 times the larger side of the points' box in the eye line's frame, and its
// centre lies 0.19 of that side above the box's centre (Q10 factors).
constexpr std::int32_t LandmarkCropSideQ10 = 1386;
constexpr std::int32_t LandmarkCropLiftQ10 = 196;

#pragma once

#include <cstdint>

// The mean face in the 62-point layout, {x, y} interleaved, in units that put the eyes 4728 apart
// and the mouth 5197 below their midpoint; the origin lies halfway between the two. Made from the
// landmark network's own fits on frontal faces (tools/meanshape.py).
extern const std::int32_t LandmarkMeanShape[124];

constexpr std::int32_t LandmarkMeanEyeDistance = 4728;
constexpr std::int32_t LandmarkMeanMouthDistance = 5197;

// The crop the network is run on. Its side is 1.35 times the larger side of the points' box in the
// eye line's frame, the mean over the demo photos of the package's own detector box measured that way.
// Its centre lies 0.1 of the side above the box's centre: the boxes measured 0.19, but a crop lifted so
// far cuts into the chin of long faces, the network then answers a shorter face and the re-centred
// crops shrink onto it; at 0.1 the fits of all the demo faces but a near profile stay within about a
// tenth of the eye distance of the package's own (Q10 factors).
constexpr std::int32_t LandmarkCropSideQ10 = 1386;
constexpr std::int32_t LandmarkCropLiftQ10 = 100;

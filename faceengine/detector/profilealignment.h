#pragma once

#include <cstdint>

#include "faceengine/detector/detectorimage.h"

// Brightness and colour profiles of one rectangle: sums of luma, Cb and Cr along one direction,
// sampled at a regular step. Step, corner and size share one unit.
struct ProfileDescriptor {
  // Three profiles of sampleCount values each, one after another: luma, Cb, Cr.
  std::int32_t *data;
  std::uint32_t sampleCount;
  std::int32_t valid;
  // 1: indexed along x, a shift moves the rectangle horizontally; 0: along y, vertically.
  std::int32_t direction;
  std::int32_t step;
  std::int32_t x, y;
  std::int32_t width, height;
};

enum : std::uint32_t { ProfileAlignmentFailed = 0xFFFFFFFFu };

// The shift, in quarter samples, at which the search profiles fit the reference best by the sum of
// absolute differences over the three profiles: the smallest sum, with the rectangle it gives in
// out; ProfileAlignmentFailed (out untouched) when the search set is shorter than the reference or
// runs in another direction.
std::uint32_t FaceDetector_AlignProfiles(const ProfileDescriptor *reference, const ProfileDescriptor *search,
                                         DetectorRegion *out);

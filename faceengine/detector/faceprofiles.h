#pragma once

#include <cstdint>

#include "faceengine/detector/detectorimage.h"
#include "faceengine/detector/profilealignment.h"

struct FaceDetector;
struct FaceNode;

// A rectangle in 16.16 fixed point of working-image pixels.
struct FixedRect {
  std::int64_t x, y, width, height;
};

// Samples the rectangle's luma (and, at half the steps, the half-resolution Cb and Cr) bilinearly
// on columns x rows points: the column profile holds per column the sums over the rows, the row
// profile per row the sums over the columns. Either profile may be null. 1, or 0 when a profile's
// data cannot be allocated (that profile is left invalid).
std::int32_t FaceDetector_BuildProfiles(FaceDetector *detector, ProfileDescriptor *columns,
                                        ProfileDescriptor *rows, std::int32_t columnSamples,
                                        std::int32_t rowSamples, const FixedRect &rect);

// Moves a followed face's square by its profiles: along x, along y and along x again within bands
// twice the square's size, then takes new profiles over the square. A face found in this frame (or
// without profiles) only takes new profiles. 1 with the square in out (whole pixels), or 0 when
// memory is short (the face keeps its old profiles).
std::int32_t FaceDetector_TrackByProfiles(FaceDetector *detector, FaceNode *face,
                                          const DetectorRegion &search, DetectorRegion *out);

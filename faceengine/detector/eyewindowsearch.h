#pragma once

#include <cstdint>

#include "faceengine/detector/detectorimage.h"

struct FaceDetector;

// One eye window of the eye model in a face crop: top-left corner, side and the summed score of its
// position and the neighbours tried around it.
struct EyeCandidate {
  std::int32_t x, y;
  std::int32_t side;
  std::int32_t score;
};

// The two strongest eyes the eye model finds in an upright face crop of width x height bytes (the
// upper part of the face, its eyes about eyeSize pixels wide): the first the strongest, either empty
// when none is found. The crop is the detector's scan picture for the search; every field the search
// changes is put back. eyeEarlyStop ends a half of the crop once its scores add up to enough. False
// when the search's buffers cannot be allocated.
bool FaceDetector_SearchEyeWindows(FaceDetector *detector, const std::uint8_t *crop, std::int32_t width,
                                   std::int32_t height, std::int32_t eyeSize, bool eyeEarlyStop,
                                   DetectorRegion *first, DetectorRegion *second);

// The eye points of a vote over the candidates of a width x height crop: every candidate adds its
// score to a square of the vote map about its window's centre; the first point is the centre of the
// best box of the map, the second that of the best box far enough from it. The boxes then come from the
// candidates whose window holds each point. Either box is empty when no box of the map has votes.
// False when the map cannot be allocated.
bool FaceDetector_VoteEyes(FaceDetector *detector, const EyeCandidate *candidates, std::int32_t count,
                           std::int32_t width, std::int32_t height, DetectorRegion *first,
                           DetectorRegion *second);

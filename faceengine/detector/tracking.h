#pragma once

#include <cstdint>

#include "faceengine/detector/detectorimage.h"

struct FaceDetector;
struct FaceNode;

// One frame of a tracking detector: converts the part of the input its cycle needs (within region),
// then follows the faces; 0, -2 when the progress callback stopped it (the followed faces stay), -3
// when memory ran out.
std::int32_t FaceDetector_TrackFrame(FaceDetector *detector, const FaceDetectorImage *image,
                                     const DetectorRegion &region);

// The input's size changes to width x height: the followed faces are scaled to it (those left
// without area go) and a new cycle begins with a whole frame.
void FaceDetector_TrackingSizeChanged(FaceDetector *detector, std::int32_t width, std::int32_t height);

// Moves a missed face's box toward target one pixel per edge at a time while the face still looks like
// itself there (the tracked-face check); the face keeps the last box accepted, which is returned.
DetectorRegion FaceDetector_WalkTrackedBox(FaceDetector *detector, FaceNode *face,
                                           const DetectorRegion &target);

// Whether some face is confirmed (reported to the caller).
bool FaceDetector_HasConfirmedFace(const FaceDetector *detector);

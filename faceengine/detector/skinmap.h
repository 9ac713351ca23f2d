#pragma once

#include <cstdint>

#include "faceengine/detector/detectorimage.h"

struct FaceDetector;
struct FaceNode;

// Levels 0 (no skin), 1 (skin) and 2 (strong skin) for every 2 x 2 block of the skin region.
void FaceDetector_BuildSkinMap(FaceDetector *detector);

// 1 when at least share / 1024 of the rectangle's pixels have the face's skin level and colour.
std::int32_t FaceDetector_CountSkinPixels(FaceDetector *detector, const FaceNode *node, std::int32_t x,
                                          std::int32_t y, std::int32_t width, std::int32_t height,
                                          std::int32_t share);

// 1 when a followed face's new trackRect is plausible.
std::int32_t FaceDetector_CheckTrackedFace(FaceDetector *detector, const FaceNode *node);

// A square on the rectangle's centre that stays inside the image.
void FaceDetector_SquareAroundRect(std::int32_t imageWidth, std::int32_t imageHeight,
                                   const DetectorRegion *rect, DetectorRegion *square);

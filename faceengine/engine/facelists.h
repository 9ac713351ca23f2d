#pragma once

#include <cstdint>

#include "faceengine/engine/beautylibrary.h"
#include "faceengine/engine/faceengine.h"

// Both eye points differ and lie inside the image.
bool FaceEngine_HasValidEyes(const VTL_FACE &face, std::int32_t width, std::int32_t height);

// Copies the key-point runs 12..23, 32..43 and 62..67 between the two landmark blocks.
void FaceEngine_CopyKeyPointsFromLandmarks(VTL_FACE &face);
void FaceEngine_CopyKeyPointsToLandmarks(VTL_FACE &face);
// Only the run 62..67, after the library's face analysis.
void FaceEngine_CopyMouthKeyPoints(VTL_FACE &face);

// Allocates both zeroed landmark blocks where missing; false when memory runs out.
bool FaceEngine_AllocateBlocks(FaceAllocator *allocator, VTL_FACE &face);
void FaceEngine_FreeBlocks(FaceAllocator *allocator, VTL_FACE &face);

// The library's face records of a list, from the engine's allocator; null when memory runs out or
// count is below 1. Eye boxes are made inside an image of the given size.
BeautyFace *FaceEngine_BuildBeautyFaces(FaceAllocator *allocator, const VTL_FACE *faces, std::int32_t count,
                                        std::int32_t width, std::int32_t height);

// The age and gender classifier's first result of every face with a landmark array, stored in its class
// entry; 0, 97 or the failing code.
FaceEngineStatus FaceEngine_ClassifyFaces(FaceEngine *engine, const BeautyImage *image, VTL_FACE *faces,
                                          std::int32_t count);

// count records of size bytes, or 0 when that does not fit an allocation or count is outside 0..100.
std::uint32_t FaceEngine_ArraySize(std::int64_t count, std::uint32_t size);

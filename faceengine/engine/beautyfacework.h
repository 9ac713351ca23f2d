#pragma once

#include <cstdint>

#include "faceengine/engine/beautylibrary.h"

// Frees the landmark blocks and images of count records, then the array.
void Beauty_FreeFaceWork(FaceAllocator *allocator, BeautyFaceWork *work, std::int32_t count);

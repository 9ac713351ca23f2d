#pragma once

#include <cstdint>

#include "faceengine/kit/faceallocator.h"
#include "faceengine/kit/facestatus.h"

// A first-fit allocator laid out inside a caller's buffer, for callers without an allocator of their
// own. Its operation table is reset (release), alloc, free, the FaceAllocator order.

constexpr std::uint32_t LandmarkArenaMinimumBytes = 131072;

// *out = null first; -4 for a null buffer or out, or fewer than 131072 bytes; else 0 and *out.
FaceEngineStatus LandmarkLocator_CreateArenaAllocator(void *buffer, std::uint32_t length, FaceAllocator **out);
void *LandmarkLocator_ArenaAlloc(FaceAllocator *arena, std::uint32_t size);
void LandmarkLocator_ArenaFree(FaceAllocator *arena, void *block);
// Empties the arena: every later allocation fails.
void LandmarkLocator_ArenaReset(FaceAllocator *arena);

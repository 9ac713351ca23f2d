#pragma once

#include <atomic>
#include <cstdint>

#include "faceengine/kit/faceallocator.h"

// An allocator for tests: counts live blocks, fails the N-th allocation, and notices blocks freed
// through it that it never handed out. Safe for the pool threads that allocate through it.
struct FaceTestAllocator {
  FaceAllocator base;
  // 1-based number of the allocation that fails; 0 never fails.
  std::atomic<std::uint32_t> failAt;
  std::atomic<std::uint32_t> allocations;
  std::atomic<std::int32_t> liveBlocks;
  std::atomic<std::uint32_t> foreignFrees;
  std::atomic<std::uint32_t> releases;
};

// Every new block is filled with this byte.
constexpr std::uint8_t FaceTestAllocator_Filling = 0xA5;

// Resets the counters; failAt as above.
void FaceTestAllocator_Init(FaceTestAllocator *allocator, std::uint32_t failAt);

inline FaceAllocator *FaceTestAllocator_Base(FaceTestAllocator *allocator) {
  return &allocator->base;
}

#pragma once

#include <cstdint>
#include <cstring>

struct FaceAllocator;

// The three operations of an allocator, in table order.
struct FaceAllocatorOperations {
  // Called once when an engine that owns the allocator is destroyed.
  void (*release)(FaceAllocator *allocator);
  // Uninitialised memory, or null.
  void *(*alloc)(FaceAllocator *allocator, std::uint32_t size);
  // Null is ignored.
  void (*free)(FaceAllocator *allocator, void *block);
};

// Every buffer of the face kit comes from one of these; blocks never move between allocators.
struct FaceAllocator {
  const FaceAllocatorOperations *operations;
};
static_assert(sizeof(FaceAllocator) == sizeof(void *), "an allocator object starts with its table pointer");

// The built-in allocator over the process heap: null for 0 bytes, else (size + 19) rounded down to a
// multiple of 4, so every block has at least 16 spare bytes at its end; null when that sum wraps.
// One object for the whole process, initialised at compile time and never written, so engines may
// be created on several threads at once.
FaceAllocator *FaceAllocator_Builtin();

// An allocator laid out in a caller's buffer may start on any multiple of 4, so its table pointer is
// copied out of (and into) its bytes rather than read as an 8-byte field.
inline const FaceAllocatorOperations *FaceAllocator_Operations(const FaceAllocator *allocator) {
  const FaceAllocatorOperations *operations;
  std::memcpy(&operations, static_cast<const void *>(allocator), sizeof operations);
  return operations;
}

inline void FaceAllocator_SetOperations(FaceAllocator *allocator, const FaceAllocatorOperations *operations) {
  std::memcpy(static_cast<void *>(allocator), &operations, sizeof operations);
}

inline void *Beauty_Alloc(FaceAllocator *allocator, std::uint32_t size) {
  return FaceAllocator_Operations(allocator)->alloc(allocator, size);
}

inline void Beauty_Free(FaceAllocator *allocator, void *block) {
  if (block)
    FaceAllocator_Operations(allocator)->free(allocator, block);
}

// Size arithmetic for callers that multiply widths by heights: the product, or 0 when it does not
// fit an allocation request (the allocators answer null for 0).
std::uint32_t Beauty_AllocSize(std::uint64_t count, std::uint64_t elementSize);

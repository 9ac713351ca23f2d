#include "faceengine/kit/facetestallocator.h"

#include <cstdlib>
#include <cstring>

namespace {

// A header in front of every block names its owner, so a block freed through the wrong allocator
// (or twice) is counted instead of corrupting the heap.
constexpr std::uint32_t kHeaderSize = 16;
constexpr std::uint64_t kLiveMark = 0x46414345424c4b31ull;
constexpr std::uint64_t kFreedMark = 0x46414345464e4531ull;

struct BlockHeader {
  std::uint64_t mark;
  FaceTestAllocator *owner;
};
static_assert(sizeof(BlockHeader) <= kHeaderSize, "test block header fits its slot");

FaceTestAllocator *self(FaceAllocator *allocator) {
  return reinterpret_cast<FaceTestAllocator *>(allocator);
}

void testRelease(FaceAllocator *allocator) {
  self(allocator)->releases.fetch_add(1);
}

void *testAlloc(FaceAllocator *allocator, std::uint32_t size) {
  FaceTestAllocator *owner = self(allocator);
  std::uint32_t number = owner->allocations.fetch_add(1) + 1;
  std::uint32_t failAt = owner->failAt.load();
  if (size == 0 || (failAt != 0 && number == failAt))
    return nullptr;
  auto *header = static_cast<BlockHeader *>(std::malloc(std::size_t(size) + kHeaderSize));
  if (!header)
    return nullptr;
  header->mark = kLiveMark;
  header->owner = owner;
  owner->liveBlocks.fetch_add(1);
  // Blocks are not cleared: a recognisable filling shows bytes that a caller read without writing.
  unsigned char *block = reinterpret_cast<unsigned char *>(header) + kHeaderSize;
  std::memset(block, FaceTestAllocator_Filling, size);
  return block;
}

void testFree(FaceAllocator *allocator, void *block) {
  if (!block)
    return;
  FaceTestAllocator *owner = self(allocator);
  auto *header = reinterpret_cast<BlockHeader *>(static_cast<unsigned char *>(block) - kHeaderSize);
  if (header->mark != kLiveMark || header->owner != owner) {
    owner->foreignFrees.fetch_add(1);
    return;
  }
  header->mark = kFreedMark;
  owner->liveBlocks.fetch_sub(1);
  std::free(header);
}

constexpr FaceAllocatorOperations kTestOperations = {testRelease, testAlloc, testFree};

} // namespace

void FaceTestAllocator_Init(FaceTestAllocator *allocator, std::uint32_t failAt) {
  allocator->base.operations = &kTestOperations;
  allocator->failAt.store(failAt);
  allocator->allocations.store(0);
  allocator->liveBlocks.store(0);
  allocator->foreignFrees.store(0);
  allocator->releases.store(0);
}

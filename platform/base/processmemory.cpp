#include "platform/base/processmemory.h"

#include <malloc.h>

#include "platform/base/largeblock.h"

namespace {

constexpr int kArenas = 2;
// Blocks from this size up are mapped on their own and go back to the system when freed. Left to
// itself, malloc raises this bound to the largest block freed so far (up to 32 MiB), after which a
// photo's row buffers and planes come from the arenas, and what they leave behind there grows each
// photo's high-water mark over the last one's.
constexpr int kMappedBlockBytes = 1 << 20;

// Set while the program starts, before a second thread has allocated and made an arena of its own.
const bool kLimitsSet = mallopt(M_ARENA_MAX, kArenas) == 1 && mallopt(M_MMAP_THRESHOLD, kMappedBlockBytes) == 1;

} // namespace

bool freedMemoryIsSharedAcrossThreads() {
  return kLimitsSet;
}

void returnFreedMemory() {
  releaseKeptLargeBlocks();
  malloc_trim(0);
}

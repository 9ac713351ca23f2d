#include "platform/base/processmemory.h"

#include <malloc.h>

namespace {

constexpr int kArenas = 2;

// Set while the program starts, before a second thread has allocated and made an arena of its own.
const int kArenaLimitSet = mallopt(M_ARENA_MAX, kArenas);

} // namespace

bool freedMemoryIsSharedAcrossThreads() {
  return kArenaLimitSet == 1;
}

void returnFreedMemory() {
  malloc_trim(0);
}

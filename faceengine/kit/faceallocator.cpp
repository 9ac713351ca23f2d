#include "faceengine/kit/faceallocator.h"

#include <cstdlib>

namespace {

void builtinRelease(FaceAllocator *) {}

void *builtinAlloc(FaceAllocator *, std::uint32_t size) {
  // The 16 spare bytes and the rounding must not wrap a huge request into a small block.
  if (size == 0 || size > UINT32_MAX - 19)
    return nullptr;
  return std::malloc((size + 19u) & ~3u);
}

void builtinFree(FaceAllocator *, void *block) {
  std::free(block);
}

constexpr FaceAllocatorOperations kBuiltinOperations = {builtinRelease, builtinAlloc, builtinFree};

// Constant-initialised: no code ever assigns it, so concurrent engine creation cannot race on it.
FaceAllocator g_builtinAllocator = {&kBuiltinOperations};

} // namespace

FaceAllocator *FaceAllocator_Builtin() {
  return &g_builtinAllocator;
}

std::uint32_t Beauty_AllocSize(std::uint64_t count, std::uint64_t elementSize) {
  if (elementSize != 0 && count > UINT32_MAX / elementSize)
    return 0;
  return static_cast<std::uint32_t>(count * elementSize);
}

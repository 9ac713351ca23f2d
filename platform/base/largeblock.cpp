#include "platform/base/largeblock.h"

#include <sys/mman.h>

namespace {

constexpr std::size_t kHugePageSize = std::size_t(2) << 20;

} // namespace

std::size_t largeBlockMappedSize(std::size_t size) {
  return (size + kHugePageSize - 1) / kHugePageSize * kHugePageSize;
}

std::uint8_t *mapLargeBlock(std::size_t size, std::size_t &mappedSize) {
  mappedSize = largeBlockMappedSize(size);
  void *block = mmap(nullptr, mappedSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) {
    mappedSize = 0;
    return nullptr;
  }
#ifdef MADV_HUGEPAGE
  madvise(block, mappedSize, MADV_HUGEPAGE);
#endif
  return static_cast<std::uint8_t *>(block);
}

void unmapLargeBlock(void *block, std::size_t mappedSize) {
  if (block != nullptr && mappedSize != 0)
    munmap(block, mappedSize);
}

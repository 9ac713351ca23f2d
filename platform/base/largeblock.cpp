/*
 * Maps large buffers from the kernel in whole 2 MiB units and, when a limit is set, keeps returned
 * blocks for later requests. mapLargeBlock asks the one process-wide Reserve before it calls mmap;
 * offerLargeBlock hands blocks to it and unmaps those it refuses, whereas unmapLargeBlock bypasses
 * it. A mutex guards the reserve's list, byte count and limit, and is released before blocks are
 * unmapped.
 */
#include "platform/base/largeblock.h"

#include <sys/mman.h>

#include <cstring>
#include <mutex>
#include <vector>

namespace {

constexpr std::size_t kHugePageSize = std::size_t(2) << 20;

struct Block {
  void *start = nullptr;
  std::size_t size = 0;
};

// Blocks offered back while a reserve is kept, for the next request of their size.
class Reserve {
public:
  void setLimit(std::size_t bytes) {
    {
      const std::lock_guard<std::mutex> lock(m_lock);
      m_limit = bytes;
    }
    // empty() takes the same non-recursive mutex, so the lock above has to end before this call.
    if (bytes == 0)
      empty();
  }
  std::size_t bytes() {
    const std::lock_guard<std::mutex> lock(m_lock);
    return m_bytes;
  }
  void empty() {
    std::vector<Block> dropped;
    {
      const std::lock_guard<std::mutex> lock(m_lock);
      dropped.swap(m_blocks);
      m_bytes = 0;
    }
    unmapAll(dropped);
  }
  // The kept block that fits `size` best, its tail past `size` given back; null when none fits. A
  // request that none fits empties the reserve, so that kept blocks do not stay beside new ones.
  void *take(std::size_t size) {
    std::vector<Block> dropped;
    Block found;
    {
      const std::lock_guard<std::mutex> lock(m_lock);
      auto best = m_blocks.end();
      // With 4, 8 and 12 MiB kept, a request for 6 takes the 8 and leaves the other two in place.
      for (auto it = m_blocks.begin(); it != m_blocks.end(); ++it)
        if (it->size >= size && (best == m_blocks.end() || it->size < best->size))
          best = it;
      if (best == m_blocks.end()) {
        dropped.swap(m_blocks);
        m_bytes = 0;
      } else {
        found = *best;
        m_bytes -= best->size;
        m_blocks.erase(best);
      }
    }
    unmapAll(dropped);
    // Both sizes are multiples of 2 MiB, so the cut falls on a page boundary, as munmap needs.
    // Exactly `size` bytes remain, the amount the caller later gives back.
    if (found.start != nullptr && found.size > size)
      munmap(static_cast<std::uint8_t *>(found.start) + size, found.size - size);
    return found.start;
  }
  bool keep(void *start, std::size_t size) {
    const std::lock_guard<std::mutex> lock(m_lock);
    if (m_limit == 0 || m_bytes + size > m_limit)
      return false;
    m_blocks.push_back({start, size});
    m_bytes += size;
    return true;
  }

private:
  static void unmapAll(const std::vector<Block> &blocks) {
    for (const Block &block : blocks)
      munmap(block.start, block.size);
  }

  std::mutex m_lock;
  std::vector<Block> m_blocks;
  std::size_t m_bytes = 0;
  std::size_t m_limit = 0;
};

Reserve &reserve() {
  static Reserve instance;
  return instance;
}

} // namespace

// 5 MiB becomes 6, while 6 stays 6. DefaultInitAllocator recomputes the mapped size with this when
// it frees, so the result must depend on `size` alone.
std::size_t largeBlockMappedSize(std::size_t size) {
  return (size + kHugePageSize - 1) / kHugePageSize * kHugePageSize;
}

std::uint8_t *mapLargeBlock(std::size_t size, std::size_t &mappedSize, bool zeroFilled) {
  mappedSize = largeBlockMappedSize(size);
  if (void *kept = reserve().take(mappedSize)) {
    // A kept block still holds its former contents; just the requested bytes are cleared, not the
    // rounding up to mappedSize.
    if (zeroFilled)
      std::memset(kept, 0, size);
    return static_cast<std::uint8_t *>(kept);
  }
  // Fresh anonymous pages read as zero, so zeroFilled needs no work on this path.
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

void offerLargeBlock(void *block, std::size_t mappedSize) {
  if (block == nullptr || mappedSize == 0)
    return;
  if (!reserve().keep(block, mappedSize))
    munmap(block, mappedSize);
}

void keepOfferedLargeBlocks(std::size_t bytes) {
  reserve().setLimit(bytes);
}

void releaseKeptLargeBlocks() {
  reserve().empty();
}

std::size_t keptLargeBlockBytes() {
  return reserve().bytes();
}

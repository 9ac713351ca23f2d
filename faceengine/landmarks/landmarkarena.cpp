#include "faceengine/landmarks/landmarkarena.h"

#include <cstddef>
#include <cstring>

// Layout from the arena start A: the operation table pointer, the chain sentinel header at A+8, the
// free-list sentinel node at A+24, the first block at A+40. A block header is {next | in-use bit,
// previous}; a free block's payload starts with its free-list node {next, previous}.
// A and every header lie only on multiples of 4, while each link is 8 bytes wide: every link is copied
// in and out of the bytes, never read through a pointer to an 8-byte field.

namespace {

using Address = std::uint8_t *;

constexpr std::uintptr_t kInUse = 1;
constexpr std::size_t kLink = sizeof(std::uintptr_t);
constexpr std::size_t kHeaderBytes = 2 * kLink;

static_assert(kLink == 8, "the arena's links are 64-bit addresses");

std::uintptr_t load(const std::uint8_t *at) {
  std::uintptr_t value;
  std::memcpy(&value, at, kLink);
  return value;
}

void store(std::uint8_t *at, std::uintptr_t value) {
  std::memcpy(at, &value, kLink);
}

Address toAddress(std::uintptr_t value) {
  return reinterpret_cast<Address>(value);
}

std::uintptr_t toWord(const std::uint8_t *at) {
  return reinterpret_cast<std::uintptr_t>(at);
}

// A header's and a node's two links: next at +0, previous at +8.
Address nextOf(const std::uint8_t *h) {
  return toAddress(load(h) & ~kInUse);
}

bool inUse(const std::uint8_t *h) {
  return (load(h) & kInUse) != 0;
}

void setNext(std::uint8_t *h, const std::uint8_t *next) {
  store(h, toWord(next));
}

Address previousOf(const std::uint8_t *h) {
  return toAddress(load(h + kLink));
}

void setPrevious(std::uint8_t *h, const std::uint8_t *previous) {
  store(h + kLink, toWord(previous));
}

void markInUse(std::uint8_t *h) {
  store(h, load(h) | kInUse);
}

void markFree(std::uint8_t *h) {
  store(h, load(h) & ~kInUse);
}

Address arenaBase(FaceAllocator *arena) {
  return reinterpret_cast<Address>(arena);
}

Address chainSentinel(FaceAllocator *arena) {
  return arenaBase(arena) + 8;
}

Address freeSentinel(FaceAllocator *arena) {
  return arenaBase(arena) + 24;
}

Address nodeOf(std::uint8_t *h) {
  return h + kHeaderBytes;
}

Address headerOf(void *payload) {
  return static_cast<Address>(payload) - kHeaderBytes;
}

void unlink(std::uint8_t *n) {
  setNext(previousOf(n), nextOf(n));
  setPrevious(nextOf(n), previousOf(n));
}

// n takes old's place in the free list.
void replace(std::uint8_t *old, std::uint8_t *n) {
  setNext(n, nextOf(old));
  setPrevious(n, previousOf(old));
  setNext(previousOf(n), n);
  setPrevious(nextOf(n), n);
}

void arenaReset(FaceAllocator *arena) {
  LandmarkLocator_ArenaReset(arena);
}

void *arenaAlloc(FaceAllocator *arena, std::uint32_t size) {
  return LandmarkLocator_ArenaAlloc(arena, size);
}

void arenaFree(FaceAllocator *arena, void *block) {
  LandmarkLocator_ArenaFree(arena, block);
}

const FaceAllocatorOperations kArenaOperations = {&arenaReset, &arenaAlloc, &arenaFree};

} // namespace

FaceEngineStatus LandmarkLocator_CreateArenaAllocator(void *buffer, std::uint32_t length, FaceAllocator **out) {
  if (!out)
    return FaceStatus_BadArgument;
  *out = nullptr;
  if (!buffer || length < LandmarkArenaMinimumBytes)
    return FaceStatus_BadArgument;
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(buffer);
  const std::uintptr_t a = (start + 3) & ~std::uintptr_t{3};
  const std::uint32_t skipped = static_cast<std::uint32_t>(a - start);
  Address base = static_cast<Address>(buffer) + skipped;
  FaceAllocator_SetOperations(reinterpret_cast<FaceAllocator *>(base), &kArenaOperations);
  auto *arena = reinterpret_cast<FaceAllocator *>(base);
  Address chain = chainSentinel(arena);
  Address free = freeSentinel(arena);
  Address first = base + 40;
  // The end sentinel on a multiple of 4 from A, 40 bytes or more before the buffer's end.
  Address end = base + ((length - skipped - 40) & ~3u) - 16;
  store(chain, toWord(first) | kInUse);
  setPrevious(chain, end);
  setNext(first, end);
  setPrevious(first, chain);
  store(end, toWord(chain) | kInUse);
  setPrevious(end, first);
  Address node = nodeOf(first);
  setNext(node, free);
  setPrevious(node, free);
  setNext(free, node);
  setPrevious(free, node);
  *out = arena;
  return FaceStatus_Ok;
}

void *LandmarkLocator_ArenaAlloc(FaceAllocator *arena, std::uint32_t size) {
  std::uint64_t need = (static_cast<std::uint64_t>(size) + 3) & ~std::uint64_t{3};
  if (need < 16)
    need = 16;
  Address sentinel = freeSentinel(arena);
  for (Address n = nextOf(sentinel); n != sentinel; n = nextOf(n)) {
    Address h = headerOf(n);
    Address successor = nextOf(h);
    const std::uint64_t available = toWord(successor) - toWord(n);
    if (need > available)
      continue;
    if (available - need <= 36) {
      unlink(n);
    } else {
      Address split = n + need;
      setNext(split, successor);
      setPrevious(split, h);
      setPrevious(successor, split);
      replace(n, nodeOf(split));
      setNext(h, split);
    }
    markInUse(h);
    return n;
  }
  return nullptr;
}

void LandmarkLocator_ArenaFree(FaceAllocator *arena, void *block) {
  if (!block)
    return;
  Address h = headerOf(block);
  markFree(h);
  Address p = previousOf(h);
  Address x = nextOf(h);
  Address sentinel = freeSentinel(arena);
  if (!inUse(p)) {
    setNext(p, x);
    setPrevious(x, p);
    if (!inUse(x)) {
      Address after = nextOf(x);
      setNext(p, after);
      setPrevious(after, p);
      unlink(nodeOf(x));
    }
  } else if (inUse(x)) {
    Address n = nodeOf(h);
    Address last = previousOf(sentinel);
    setNext(n, sentinel);
    setPrevious(n, last);
    setNext(last, n);
    setPrevious(sentinel, n);
  } else {
    Address after = nextOf(x);
    setNext(h, after);
    setPrevious(after, h);
    replace(nodeOf(x), nodeOf(h));
  }
}

void LandmarkLocator_ArenaReset(FaceAllocator *arena) {
  Address chain = chainSentinel(arena);
  store(chain, toWord(chain) | kInUse);
  setPrevious(chain, chain);
  Address free = freeSentinel(arena);
  setNext(free, free);
  setPrevious(free, free);
}

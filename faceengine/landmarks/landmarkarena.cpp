#include "faceengine/landmarks/landmarkarena.h"

#include <cstddef>

// Layout from the arena start A: the operation table pointer, the chain sentinel header at A+8, the
// free-list sentinel node at A+24, the first block at A+40. A block header is {next | in-use bit,
// previous}; a free block's payload starts with its free-list node {next, previous}.

namespace {

struct Header {
  std::uintptr_t next;
  Header *previous;
};

struct Node {
  Node *next;
  Node *previous;
};

constexpr std::uintptr_t kInUse = 1;

Header *nextOf(const Header *h) {
  return reinterpret_cast<Header *>(h->next & ~kInUse);
}

bool inUse(const Header *h) {
  return (h->next & kInUse) != 0;
}

std::uint8_t *arenaBase(FaceAllocator *arena) {
  return reinterpret_cast<std::uint8_t *>(arena);
}

Header *chainSentinel(FaceAllocator *arena) {
  return reinterpret_cast<Header *>(arenaBase(arena) + 8);
}

Node *freeSentinel(FaceAllocator *arena) {
  return reinterpret_cast<Node *>(arenaBase(arena) + 24);
}

Node *nodeOf(Header *h) {
  return reinterpret_cast<Node *>(h + 1);
}

Header *headerOf(void *payload) {
  return reinterpret_cast<Header *>(payload) - 1;
}

void unlink(Node *n) {
  n->previous->next = n->next;
  n->next->previous = n->previous;
}

// n takes old's place in the free list.
void replace(Node *old, Node *n) {
  n->next = old->next;
  n->previous = old->previous;
  n->previous->next = n;
  n->next->previous = n;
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
  auto *arena = reinterpret_cast<FaceAllocator *>(a);
  arena->operations = &kArenaOperations;
  Header *chain = chainSentinel(arena);
  Node *free = freeSentinel(arena);
  auto *first = reinterpret_cast<Header *>(a + 40);
  // The end sentinel on a multiple of 4 from A, 40 bytes or more before the buffer's end.
  auto *end = reinterpret_cast<Header *>(a + ((length - skipped - 40) & ~3u) - 16);
  chain->next = reinterpret_cast<std::uintptr_t>(first) | kInUse;
  chain->previous = end;
  first->next = reinterpret_cast<std::uintptr_t>(end);
  first->previous = chain;
  end->next = reinterpret_cast<std::uintptr_t>(chain) | kInUse;
  end->previous = first;
  Node *node = nodeOf(first);
  node->next = free;
  node->previous = free;
  free->next = node;
  free->previous = node;
  *out = arena;
  return FaceStatus_Ok;
}

void *LandmarkLocator_ArenaAlloc(FaceAllocator *arena, std::uint32_t size) {
  std::uint64_t need = (static_cast<std::uint64_t>(size) + 3) & ~std::uint64_t{3};
  if (need < 16)
    need = 16;
  Node *sentinel = freeSentinel(arena);
  for (Node *n = sentinel->next; n != sentinel; n = n->next) {
    Header *h = headerOf(n);
    Header *successor = nextOf(h);
    const std::uint64_t available =
        reinterpret_cast<std::uintptr_t>(successor) - reinterpret_cast<std::uintptr_t>(n);
    if (need > available)
      continue;
    if (available - need <= 36) {
      unlink(n);
    } else {
      auto *split = reinterpret_cast<Header *>(reinterpret_cast<std::uint8_t *>(n) + need);
      split->next = reinterpret_cast<std::uintptr_t>(successor);
      split->previous = h;
      successor->previous = split;
      replace(n, nodeOf(split));
      h->next = reinterpret_cast<std::uintptr_t>(split);
    }
    h->next |= kInUse;
    return n;
  }
  return nullptr;
}

void LandmarkLocator_ArenaFree(FaceAllocator *arena, void *block) {
  if (!block)
    return;
  Header *h = headerOf(block);
  h->next &= ~kInUse;
  Header *p = h->previous;
  Header *x = nextOf(h);
  Node *sentinel = freeSentinel(arena);
  if (!inUse(p)) {
    p->next = reinterpret_cast<std::uintptr_t>(x);
    x->previous = p;
    if (!inUse(x)) {
      Header *after = nextOf(x);
      p->next = reinterpret_cast<std::uintptr_t>(after);
      after->previous = p;
      unlink(nodeOf(x));
    }
  } else if (inUse(x)) {
    Node *n = nodeOf(h);
    n->next = sentinel;
    n->previous = sentinel->previous;
    sentinel->previous->next = n;
    sentinel->previous = n;
  } else {
    Header *after = nextOf(x);
    h->next = reinterpret_cast<std::uintptr_t>(after);
    after->previous = h;
    replace(nodeOf(x), nodeOf(h));
  }
}

void LandmarkLocator_ArenaReset(FaceAllocator *arena) {
  Header *chain = chainSentinel(arena);
  chain->next = reinterpret_cast<std::uintptr_t>(chain) | kInUse;
  chain->previous = chain;
  Node *free = freeSentinel(arena);
  free->next = free;
  free->previous = free;
}

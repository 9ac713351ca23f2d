/*
 * Tests the arena allocator that serves blocks out of one buffer supplied by the caller. The rules
 * are read off the addresses it returns: a 16-byte header sits before each payload, sizes are
 * rounded up to words, free blocks are searched in list order, and released neighbours merge. The
 * Arena helper places the buffer at a known alignment and forwards alloc and free to the
 * allocator's operations. The last test runs a whole locator inside an arena.
 */
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

#include "faceengine/landmarks/landmarkarena.h"
#include "faceengine/landmarks/landmarklocator.h"

namespace {

std::uintptr_t addressOf(const void *p) {
  return reinterpret_cast<std::uintptr_t>(p);
}

// An arena over its own buffer, starting `offset` bytes past an 8-byte boundary.
struct Arena {
  // An address of 3 modulo 8 is moved up by 5, and the outer modulo keeps an aligned one in place.
  // That takes at most 7 bytes, plus an offset of up to 3 in these tests, which fits in the 16
  // spare bytes.
  explicit Arena(std::uint32_t length = LandmarkArenaMinimumBytes, std::uint32_t offset = 0)
      : buffer(length + 16), start(buffer.data() + ((8 - addressOf(buffer.data()) % 8) % 8) + offset) {
    status = LandmarkLocator_CreateArenaAllocator(start, length, &arena);
  }
  void *alloc(std::uint32_t size) { return FaceAllocator_Operations(arena)->alloc(arena, size); }
  void free(void *p) { FaceAllocator_Operations(arena)->free(arena, p); }
  // Takes the largest block there is, so that only blocks freed afterwards are on the free list.
  void *takeTheRest() {
    // Bisects between lo, the largest size found to fit, and hi, which is too large. Each probe is
    // freed before the next one, and free also gets the nullptr of a failed probe.
    std::uint32_t lo = 0, hi = LandmarkArenaMinimumBytes;
    while (lo + 1 < hi) {
      const std::uint32_t mid = (lo + hi) / 2;
      void *p = alloc(mid);
      (p ? lo : hi) = mid;
      free(p);
    }
    return alloc(lo);
  }
  // Must stay declared before start: members are initialised in this order, and start is computed
  // from buffer.data().
  std::vector<std::uint8_t> buffer;
  std::uint8_t *start;
  FaceAllocator *arena = nullptr;
  FaceEngineStatus status;
};

TEST(LandmarkArena, RefusesNullAndSmallBuffersAndAlignsItsStart) {
  // A non-null value that is never followed, to show that a refused call clears the output.
  FaceAllocator *out = reinterpret_cast<FaceAllocator *>(0x10);
  EXPECT_EQ(LandmarkLocator_CreateArenaAllocator(nullptr, 1 << 20, &out), FaceStatus_BadArgument);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(Arena(131071).status, FaceStatus_BadArgument);
  for (std::uint32_t offset : {0u, 1u, 2u, 3u}) {
    Arena a(131072, offset);
    ASSERT_EQ(a.status, FaceStatus_Ok) << offset;
    EXPECT_EQ(addressOf(a.arena) % 4, 0u) << offset;
    // The arena skips forward to a multiple of 4: an offset of 1 costs 3 bytes, and an offset of 0
    // costs none.
    EXPECT_EQ(addressOf(a.arena) - addressOf(a.start), (4 - offset % 4) % 4) << offset;
    // The first payload follows the two sentinels and the first header.
    EXPECT_EQ(addressOf(a.alloc(1)), addressOf(a.arena) + 56) << offset;
  }
}

TEST(LandmarkArena, RoundsRequestsToWordsOfAtLeastSixteenBytes) {
  struct Case {
    std::uint32_t size, taken;
  } cases[] = {{0, 16}, {1, 16}, {16, 16}, {17, 20}, {20, 20}, {21, 24}};
  for (const Case &c : cases) {
    Arena a;
    auto *first = static_cast<std::uint8_t *>(a.alloc(c.size));
    auto *second = static_cast<std::uint8_t *>(a.alloc(1));
    // A request of 17 takes 20 bytes, so with the next header the two payloads lie 36 bytes apart.
    EXPECT_EQ(second - first, static_cast<std::ptrdiff_t>(c.taken + 16)) << c.size;
  }
}

TEST(LandmarkArena, SplitsOnlyWhenMoreThanThirtySixBytesRemain) {
  for (std::uint32_t size : {64u, 60u}) {
    Arena a;
    // A hole of exactly 100 payload bytes is the only free block.
    void *hole = a.alloc(100);
    // Keeps a used block behind the hole, so that the hole cannot merge with the free space after
    // it.
    ASSERT_NE(a.alloc(16), nullptr);
    ASSERT_NE(a.takeTheRest(), nullptr);
    a.free(hole);
    EXPECT_EQ(a.alloc(size), hole) << size;
    // After 60 of 100 bytes are taken, the rest of 40 gives a 16-byte header and 24 bytes of
    // payload, enough for this request.
    void *behind = a.alloc(16);
    if (size == 64)
      EXPECT_EQ(behind, nullptr) << "a rest of 36 bytes goes with the block";
    else
      EXPECT_EQ(addressOf(behind), addressOf(hole) + size + 16) << "a rest of 40 bytes is split off";
  }
}

TEST(LandmarkArena, ReleasedNeighboursMergeBackIntoOneBlock) {
  // The orders free the middle block first, go front to back, go back to front, and free the
  // middle block last, when it has free neighbours on both sides.
  const int orders[][3] = {{1, 0, 2}, {0, 1, 2}, {2, 1, 0}, {0, 2, 1}};
  for (const auto &order : orders) {
    Arena a;
    void *whole = a.alloc(1);
    a.free(whole);
    void *blocks[3] = {a.alloc(1000), a.alloc(2000), a.alloc(3000)};
    for (int i : order)
      a.free(blocks[i]);
    // One free block spans the arena again: the largest request that fitted at the start fits again.
    void *big = a.alloc(LandmarkArenaMinimumBytes - 200);
    EXPECT_EQ(big, whole) << order[0] << order[1] << order[2];
  }
}

TEST(LandmarkArena, FirstFitTakesTheFirstFreeBlockInListOrder) {
  Arena a;
  void *p[5];
  for (void *&q : p)
    q = a.alloc(64);
  ASSERT_NE(a.takeTheRest(), nullptr);
  // Blocks 1 and 3 have used neighbours, so they stay separate. A list sorted by address would
  // hand out p[1] first.
  a.free(p[3]);
  a.free(p[1]);
  // p[3] went on the list first.
  EXPECT_EQ(a.alloc(64), p[3]);
  EXPECT_EQ(a.alloc(64), p[1]);
}

TEST(LandmarkArena, ExhaustionAndResetMakeAllocationsFail) {
  Arena a;
  EXPECT_EQ(a.alloc(LandmarkArenaMinimumBytes), nullptr);
  void *p = a.alloc(4096);
  ASSERT_NE(p, nullptr);
  // After the release even a request of 0 bytes fails, though a live arena serves it with a
  // 16-byte block.
  FaceAllocator_Operations(a.arena)->release(a.arena);
  for (std::uint32_t size : {0u, 16u, 100u})
    EXPECT_EQ(a.alloc(size), nullptr) << size;
}

TEST(LandmarkArena, CarriesALocatorThroughItsLife) {
  const LandmarkLocatorModule *module = LandmarkLocator_GetModule();
  std::vector<std::uint8_t> buffer(1 << 20);
  FaceAllocator *arena = nullptr;
  ASSERT_EQ(module->createArenaAllocator(buffer.data(), 1 << 20, &arena), FaceStatus_Ok);
  const LandmarkLocatorParams params = {12, 0, 0};
  LandmarkLocator *locator = nullptr;
  ASSERT_EQ(module->create(arena, &params, &locator), FaceStatus_Ok);
  LandmarkLocatorFace face{};
  face.size = 60;
  face.width = face.height = 100;
  for (int i = 0; i < 5; ++i)
    ASSERT_EQ(locator->operations->setFace(locator, &face), FaceStatus_Ok);
  // The locator has to free its blocks one by one. Releasing the arena instead would make the
  // request below fail.
  locator->operations->destroy(locator);
  // Everything came back: the whole arena is one block again.
  EXPECT_NE(arena->operations->alloc(arena, (1 << 20) - 200), nullptr);
}

} // namespace

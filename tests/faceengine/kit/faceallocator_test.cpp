/*
 * Checks the built-in allocator's size rules and sharing between threads, then the
 * CountingAllocator that the other kit tests rely on. Both are used through the same FaceAllocator
 * interface, with Beauty_Alloc and Beauty_Free taking the allocator as first argument.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "faceengine/kit/faceallocator.h"
#include "tests/faceengine/kit/kitimages.h"

namespace {

TEST(FaceAllocatorTest, BuiltInSizeRules) {
  FaceAllocator *allocator = FaceAllocator_Builtin();
  EXPECT_EQ(Beauty_Alloc(allocator, 0), nullptr);
  // A request whose spare bytes would wrap to a small block is refused.
  for (std::uint32_t size : {0xFFFFFFFFu, 0xFFFFFFF1u, 0xFFFFFFEDu})
    EXPECT_EQ(Beauty_Alloc(allocator, size), nullptr) << size;
  auto *block = static_cast<unsigned char *>(Beauty_Alloc(allocator, 1));
  ASSERT_NE(block, nullptr);
  // Every block has 16 spare bytes beyond the request.
  std::memset(block, 1, 17);
  Beauty_Free(allocator, block);
  Beauty_Free(allocator, nullptr);
  allocator->operations->release(allocator);
}

TEST(FaceAllocatorTest, BuiltInAllocatorIsOneSharedObject) {
  // Sized up front so each thread writes only its own slot, and read after the joins, so no lock
  // is needed.
  std::vector<FaceAllocator *> seen(8);
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&seen, i] {
      FaceAllocator *allocator = FaceAllocator_Builtin();
      for (int n = 0; n < 100; ++n)
        Beauty_Free(allocator, Beauty_Alloc(allocator, 64));
      seen[i] = allocator;
    });
  for (auto &t : threads)
    t.join();
  for (FaceAllocator *a : seen)
    EXPECT_EQ(a, FaceAllocator_Builtin());
}

TEST(FaceAllocatorTest, TestAllocatorCountsFailsAndNoticesForeignBlocks) {
  // The argument picks the one allocation that fails, counted from 1; the third succeeds again.
  CountingAllocator allocator(2);
  void *first = Beauty_Alloc(allocator.get(), 8);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(Beauty_Alloc(allocator.get(), 8), nullptr) << "the second allocation fails";
  void *third = Beauty_Alloc(allocator.get(), 8);
  EXPECT_NE(third, nullptr);
  EXPECT_EQ(allocator.live(), 2);
  CountingAllocator other;
  // The wrong allocator must count this block but leave it intact, because its owner frees it
  // next.
  Beauty_Free(other.get(), first);
  EXPECT_EQ(other.test.foreignFrees.load(), 1u);
  Beauty_Free(allocator.get(), first);
  Beauty_Free(allocator.get(), third);
  EXPECT_EQ(allocator.live(), 0);
  // 4,900,000,000 does not fit 32 bits, so the size becomes 0, which Beauty_Alloc answers with
  // null for the built-in allocator.
  EXPECT_EQ(Beauty_AllocSize(70000, 70000), 0u);
  EXPECT_EQ(Beauty_AllocSize(640, 480), 640u * 480u);
}

} // namespace

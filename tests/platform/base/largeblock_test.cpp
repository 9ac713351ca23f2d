// Buffers that grow from the heap into blocks mapped from the kernel and back keep their contents; blocks
// offered back for reuse come back clean and never pile up.

#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/defaultinitallocator.h"
#include "platform/base/imagebuffer.h"
#include "platform/base/largeblock.h"

namespace {

using Bytes = std::vector<std::uint8_t, DefaultInitAllocator<std::uint8_t>>;

std::uint8_t pattern(std::size_t i) {
  return static_cast<std::uint8_t>((i * 2654435761u) >> 13);
}

TEST(LargeBlocks, ABufferKeepsItsBytesAcrossTheHeapAndMappedBlocks) {
  Bytes bytes(1000);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = pattern(i);
  // From the heap into a mapped block not a whole number of huge pages long, and back.
  const std::size_t large = kLargeBlockThreshold + 12345;
  bytes.resize(large);
  for (std::size_t i = 1000; i < bytes.size(); ++i)
    bytes[i] = pattern(i);
  Bytes copy = bytes;
  ASSERT_EQ(copy.size(), large);
  for (std::size_t i = 0; i < large; i += 4093)
    ASSERT_EQ(copy[i], pattern(i)) << i;
  EXPECT_EQ(copy.back(), pattern(large - 1));
  copy.resize(10);
  copy.shrink_to_fit();
  for (std::size_t i = 0; i < copy.size(); ++i)
    EXPECT_EQ(copy[i], pattern(i));
}

TEST(LargeBlocks, AMappedImageComesZeroFilled) {
  ImageBuffer image;
  ASSERT_TRUE(image.allocateImage(1501, 1001, 8, 3)); // over the threshold, rows padded
  ASSERT_GE(image.byteSize, kLargeBlockThreshold);
  for (int y : {0, 500, 1000})
    for (int x : {0, 1500 * 3 + 2, image.stride - 1})
      EXPECT_EQ(image.row(y)[x], 0) << x << "," << y;
}

// Keeps offered blocks for the test's length only.
struct KeptBlocks {
  explicit KeptBlocks(std::size_t bytes) { keepOfferedLargeBlocks(bytes); }
  ~KeptBlocks() { keepOfferedLargeBlocks(0); }
};

constexpr std::size_t kMiB = std::size_t(1) << 20;

TEST(LargeBlocks, AnImageReleasedForReuseIsHandedOutAgainZeroFilled) {
  const KeptBlocks kept(64 * kMiB);
  std::uint8_t *first = nullptr;
  {
    ImageBuffer dirty;
    ASSERT_TRUE(dirty.allocateImage(1501, 1001, 8, 3));
    first = dirty.pixels;
    std::memset(dirty.pixels, 0xA5, dirty.byteSize);
    dirty.releaseForReuse();
    EXPECT_FALSE(dirty.hasPixels());
  }
  EXPECT_EQ(keptLargeBlockBytes(), largeBlockMappedSize(1504 * 3 * 1001));
  ImageBuffer again;
  ASSERT_TRUE(again.allocateImage(1501, 1001, 8, 3));
  EXPECT_EQ(again.pixels, first);
  EXPECT_EQ(keptLargeBlockBytes(), 0u);
  for (std::size_t i = 0; i < again.byteSize; ++i)
    ASSERT_EQ(again.pixels[i], 0) << i;
  // A block freed on its way out of a photo, not offered, goes back to the system.
  again.release();
  EXPECT_EQ(keptLargeBlockBytes(), 0u);
}

// A block of `size` bytes, written to its last byte and offered back.
void offerWritten(std::size_t size) {
  std::size_t mapped = 0;
  std::uint8_t *block = mapLargeBlock(size, mapped);
  ASSERT_NE(block, nullptr);
  std::memset(block, 1, size);
  offerLargeBlock(block, mapped);
}

TEST(LargeBlocks, ALargerKeptBlockServesASmallerRequestAndGivesBackItsTail) {
  const KeptBlocks kept(64 * kMiB);
  offerWritten(20 * kMiB);
  ASSERT_EQ(keptLargeBlockBytes(), 20 * kMiB);
  std::size_t mapped = 0;
  std::uint8_t *small = mapLargeBlock(9 * kMiB, mapped, false);
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(mapped, largeBlockMappedSize(9 * kMiB));
  EXPECT_EQ(keptLargeBlockBytes(), 0u);
  // All of the request is there to write, to its last byte.
  std::memset(small, 7, 9 * kMiB);
  EXPECT_EQ(small[9 * kMiB - 1], 7);
  // Only the part kept for the request comes back.
  offerLargeBlock(small, mapped);
  EXPECT_EQ(keptLargeBlockBytes(), largeBlockMappedSize(9 * kMiB));
}

TEST(LargeBlocks, KeptBlocksStayWithinTheirBudgetAndGoWhenNoneFits) {
  {
    const KeptBlocks none(0);
    offerWritten(10 * kMiB);
    EXPECT_EQ(keptLargeBlockBytes(), 0u);
  }
  const KeptBlocks kept(24 * kMiB);
  std::uint8_t *blocks[3];
  std::size_t mapped = 0;
  for (std::uint8_t *&block : blocks)
    ASSERT_NE(block = mapLargeBlock(10 * kMiB, mapped), nullptr);
  for (std::uint8_t *block : blocks)
    offerLargeBlock(block, mapped);
  // Two of the three fit the budget.
  EXPECT_EQ(keptLargeBlockBytes(), 20 * kMiB);
  {
    // Larger than any kept block: the kept ones go before a new one is mapped.
    Bytes larger(16 * kMiB);
    EXPECT_EQ(keptLargeBlockBytes(), 0u);
  }
  offerWritten(16 * kMiB);
  EXPECT_EQ(keptLargeBlockBytes(), 16 * kMiB);
  releaseKeptLargeBlocks();
  EXPECT_EQ(keptLargeBlockBytes(), 0u);
}

} // namespace

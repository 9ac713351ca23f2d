// Buffers that grow from the heap into blocks mapped from the kernel and back keep their contents.

#include <cstdint>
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

} // namespace

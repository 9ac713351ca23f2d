/*
 * Rotates small grey buffers and checks the new size, the placement of pixels and the handling of
 * failures. The function allocates the result and the caller frees it with the same allocator, so
 * each test ends by checking that no block is left.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "faceengine/kit/grayrotation.h"
#include "tests/faceengine/kit/kitimages.h"

namespace {

TEST(GrayRotationTest, ZeroDegreesCopiesAndNinetyTurnsTheSize) {
  std::vector<std::uint8_t> source(100 * 50);
  // Values run from 1 to 251 and are never 0, so a 0 in the result marks a pixel that no source
  // pixel reached.
  for (std::size_t i = 0; i < source.size(); ++i)
    source[i] = std::uint8_t(1 + i % 251);
  CountingAllocator allocator;
  std::uint8_t *out = nullptr;
  std::int32_t w = -1;
  std::int32_t h = -1;
  ASSERT_EQ(Beauty_RotateGrayBuffer(allocator.get(), source.data(), 100, 50, 0, &out, &w, &h), FaceStatus_Ok);
  EXPECT_EQ(w, 100);
  EXPECT_EQ(h, 50);
  EXPECT_EQ(std::memcmp(out, source.data(), source.size()), 0);
  Beauty_Free(allocator.get(), out);

  ASSERT_EQ(Beauty_RotateGrayBuffer(allocator.get(), source.data(), 100, 50, 90, &out, &w, &h),
            FaceStatus_Ok);
  // The right side of the source comes out at the top: row 1 shows column 99. Row 0 would need
  // column 100, outside the source, and stays 0.
  EXPECT_EQ(w, 50);
  EXPECT_EQ(h, 100);
  // Clockwise on the image: target (j, i) shows source column 100 - i of row j.
  for (std::int32_t i = 0; i < 100; ++i)
    for (std::int32_t j = 0; j < 50; ++j)
      ASSERT_EQ(out[i * 50 + j], i >= 1 ? source[std::size_t(j) * 100 + (100 - i)] : 0) << j << "," << i;
  Beauty_Free(allocator.get(), out);
  EXPECT_EQ(allocator.live(), 0);
}

TEST(GrayRotationTest, OddSizesAndBadArguments) {
  std::uint8_t pixel = 7;
  CountingAllocator allocator;
  // The outputs start with non-zero values so that the refused call below has something to clear.
  std::uint8_t *out = &pixel;
  std::int32_t w = 3;
  std::int32_t h = 3;
  ASSERT_EQ(Beauty_RotateGrayBuffer(allocator.get(), &pixel, 1, 1, 45, &out, &w, &h), FaceStatus_Ok);
  EXPECT_GE(w * h, 1);
  Beauty_Free(allocator.get(), out);
  EXPECT_EQ(Beauty_RotateGrayBuffer(allocator.get(), nullptr, 1, 1, 0, &out, &w, &h), FaceStatus_BadArgument);
  EXPECT_TRUE(out == nullptr && w == 0 && h == 0);
  EXPECT_EQ(Beauty_RotateGrayBuffer(allocator.get(), &pixel, 0, 1, 0, &out, &w, &h), FaceStatus_BadArgument);
  EXPECT_EQ(allocator.live(), 0);
  std::vector<std::uint8_t> strip(1001 * 3, 5);
  // The release runs after failed calls too, so a failure must leave out in a state that can be
  // freed.
  expectEveryAllocationFailure(
      [&](FaceAllocator *a) { return Beauty_RotateGrayBuffer(a, strip.data(), 1001, 3, 33, &out, &w, &h); },
      [&](FaceAllocator *a) { Beauty_Free(a, out); });
}

} // namespace

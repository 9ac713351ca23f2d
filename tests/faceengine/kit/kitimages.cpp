/*
 * Builds the patterned images that the kit tests read from, and runs an operation under each
 * possible allocation failure. Expected bytes are computed from the same pattern function that
 * filled the image, so tests need no stored pictures.
 */
#include "tests/faceengine/kit/kitimages.h"

#include <gtest/gtest.h>

std::uint8_t kitPattern(int plane, std::uint32_t column, std::uint32_t row) {
  // The sum wraps at 256, so distant positions can share a value, such as column 31 of row 0 and
  // column 0 of row 7. Neighbours along a row or column differ.
  auto v = std::uint8_t((column * 7 + row * 31 + std::uint32_t(plane) * 85) & 0xFF);
  return v == FaceTestAllocator_Filling ? std::uint8_t(v + 1) : v;
}

BeautyImage makePatternImage(std::uint32_t width, std::uint32_t height, BeautyPixelFormat format) {
  BeautyImage image = {};
  EXPECT_EQ(Beauty_ImageAlloc(FaceAllocator_Builtin(), &image, width, height, format), FaceStatus_Ok);
  // An image left without a format by a failed allocation is not filled.
  for (int p = 0; p < Beauty_FormatPlaneCount(format) && image.format; ++p) {
    std::uint32_t rowBytes = 0;
    std::uint32_t rows = 0;
    Beauty_PlaneLayout(format, width, height, p, &rowBytes, &rows);
    for (std::uint32_t y = 0; y < rows; ++y)
      for (std::uint32_t x = 0; x < rowBytes; ++x)
        image.planes[p].data[std::size_t(y) * image.planes[p].stride + x] = kitPattern(p, x, y);
  }
  return image;
}

// For images from makePatternImage, which uses the same allocator.
void freeImage(BeautyImage *image) {
  Beauty_ImageFree(FaceAllocator_Builtin(), image);
}

std::uint8_t byteAt(const BeautyImage &image, int plane, std::uint32_t byteColumn, std::uint32_t row) {
  return image.planes[plane].data[std::size_t(row) * image.planes[plane].stride + byteColumn];
}

void expectEveryAllocationFailure(const std::function<FaceEngineStatus(FaceAllocator *)> &operation,
                                  const std::function<void(FaceAllocator *)> &release,
                                  FaceEngineStatus failure) {
  for (std::uint32_t failAt = 1; failAt < 10000; ++failAt) {
    CountingAllocator allocator(failAt);
    FaceEngineStatus status = operation(allocator.get());
    // An operation with three allocations fails in runs 1 to 3; run 4 never reaches its failing
    // allocation, must succeed, and ends the loop.
    bool reached = allocator.test.allocations.load() >= failAt;
    if (reached)
      EXPECT_EQ(status, failure) << "allocation " << failAt << " failing";
    else
      EXPECT_EQ(status, FaceStatus_Ok) << "with every allocation served";
    release(allocator.get());
    EXPECT_EQ(allocator.live(), 0) << "blocks left with allocation " << failAt << " failing";
    EXPECT_EQ(allocator.test.foreignFrees.load(), 0u);
    if (!reached) {
      EXPECT_GT(failAt, 1u) << "the operation allocates nothing";
      return;
    }
  }
  ADD_FAILURE() << "the operation never stopped allocating";
}

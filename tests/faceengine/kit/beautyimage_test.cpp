/*
 * Checks how a BeautyImage descriptor is judged, laid out, allocated and freed, and how a
 * rectangle is fitted to subsampled chroma. An image starts as a zeroed descriptor;
 * Beauty_ImageAlloc fills in the format, the size and one block per plane, and Beauty_ImageFree
 * gives the blocks back and clears the descriptor. CountingAllocator stands between the image code
 * and memory, so its live count shows whether a success, a refusal or a failed allocation left
 * blocks behind.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "faceengine/kit/beautyimage.h"
#include "tests/faceengine/kit/kitimages.h"

namespace {

TEST(BeautyImageTest, BytesPerPixel) {
  // Pairs of format and bytes per pixel. Format 0 and a format the list does not know both give 0,
  // so 0 is the answer for "unknown".
  const std::uint32_t cases[][2] = {{0x30200001, 1}, {0x20000002, 2}, {0x51000004, 8}, {0x10000001, 3},
                                    {0x5000000C, 4}, {0x51000009, 6}, {0, 0},          {0x30200009, 0}};
  for (const auto &c : cases)
    EXPECT_EQ(Beauty_BytesPerPixel(c[0]), int(c[1])) << std::hex << c[0];
}

TEST(BeautyImageTest, ValidityNeedsAPlaneWithDataAndStride) {
  std::uint8_t pixel = 0;
  BeautyImage image = {BeautyFormat_Gray, 1, 1, {{0, &pixel}, {}, {}, {}}};
  EXPECT_FALSE(Beauty_ImageIsValid(&image)) << "stride 0";
  // One plane with both data and a stride is enough, and it need not be plane 0, which still has
  // stride 0 here.
  image.planes[2] = {1, &pixel};
  EXPECT_TRUE(Beauty_ImageIsValid(&image));
  image.width = 0;
  EXPECT_FALSE(Beauty_ImageIsValid(&image));
  EXPECT_FALSE(Beauty_ImageIsValid(nullptr));
}

struct LayoutCase {
  const char *name;
  BeautyPixelFormat format;
  std::uint32_t width;
  std::uint32_t height;
  // stride and rows of each plane in use.
  std::vector<std::pair<int, int>> planes;
};

// Worked sizes for 5x3: halved chroma is 3x2, so a semi-planar row holds 3 pairs, 6 bytes. Packed
// 4:2:2 rounds the width up to 6 and takes 2 bytes per pixel, 12 in all. In 4:2:2 the chroma keeps
// the full 3 rows.
TEST(BeautyImageTest, AllocationLaysOutEveryFormatFamily) {
  // Halved chroma rounds up, so the chroma of an odd last column or row exists.
  const LayoutCase cases[] = {
      {"planar 4:2:0 5x3", 0x30200001, 5, 3, {{5, 3}, {3, 2}, {3, 2}}},
      {"planar 4:2:0 1x1", 0x30200001, 1, 1, {{1, 1}, {1, 1}, {1, 1}}},
      {"planar 4:2:0 even", 0x30200001, 640, 480, {{640, 480}, {320, 240}, {320, 240}}},
      {"planar 4:2:0 1001 wide", 0x30200001, 1001, 3, {{1001, 3}, {501, 2}, {501, 2}}},
      {"semi-planar 4:2:0", 0x30100001, 5, 3, {{5, 3}, {6, 2}}},
      {"semi-planar 4:2:0 swapped", 0x30100002, 4, 4, {{4, 4}, {4, 2}}},
      {"planar 4:2:2", 0x20200001, 5, 3, {{5, 3}, {3, 3}, {3, 3}}},
      {"semi-planar 4:2:2", 0x20100001, 5, 3, {{5, 3}, {10, 3}}},
      {"packed 4:2:2", 0x20000001, 5, 3, {{12, 3}}},
      {"packed 4:2:2 chroma first", 0x20000002, 4, 3, {{8, 3}}},
      {"planar 4:4:4", 0x10200001, 5, 3, {{5, 3}, {5, 3}, {5, 3}}},
      {"packed three bytes", 0x10000001, 5, 3, {{15, 3}}},
      {"packed RGB", 0x50000009, 5, 3, {{15, 3}}},
      {"packed four bytes", 0x50000004, 5, 3, {{20, 3}}},
      {"grey", 0x40000001, 5, 3, {{5, 3}}},
  };
  for (const LayoutCase &c : cases) {
    SCOPED_TRACE(c.name);
    CountingAllocator allocator;
    BeautyImage image = {};
    // Fatal on failure, because the steps below write through the plane pointers.
    ASSERT_EQ(Beauty_ImageAlloc(allocator.get(), &image, c.width, c.height, c.format), FaceStatus_Ok);
    EXPECT_EQ(image.format, c.format);
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    // Each plane has a block of its own, so the live count equals the number of planes.
    EXPECT_EQ(allocator.live(), int(c.planes.size()));
    for (std::size_t p = 0; p < 4; ++p) {
      if (p < c.planes.size()) {
        EXPECT_EQ(image.planes[p].stride, c.planes[p].first) << "plane " << p;
        // Every byte of the layout is inside its block (AddressSanitizer watches).
        std::memset(image.planes[p].data, 0, std::size_t(c.planes[p].first) * c.planes[p].second);
      } else {
        // Unused planes must stay null with stride 0, since validity is judged by looking at the
        // planes.
        EXPECT_TRUE(image.planes[p].data == nullptr && image.planes[p].stride == 0) << "plane " << p;
      }
    }
    EXPECT_TRUE(Beauty_ImageHasLayout(&image));
    EXPECT_EQ(Beauty_ImageFree(allocator.get(), &image), FaceStatus_Ok);
    EXPECT_EQ(allocator.live(), 0);
    // Freeing resets the format too, so the descriptor can be used for a new allocation.
    EXPECT_EQ(image.format, 0u);
  }
}

TEST(BeautyImageTest, AllocationRefusesWhatItCannotLayOut) {
  CountingAllocator allocator;
  BeautyImage image = {};
  // Known to the bytes-per-pixel list, but without a layout.
  EXPECT_EQ(Beauty_ImageAlloc(allocator.get(), &image, 8, 8, 0x50000002), FaceStatus_BadArgument);
  // The remaining argument errors: an unsupported format, a zero width and a null image.
  EXPECT_EQ(Beauty_ImageAlloc(allocator.get(), &image, 8, 8, 0x20000003), FaceStatus_BadArgument);
  EXPECT_EQ(Beauty_ImageAlloc(allocator.get(), &image, 0, 8, 0x30200001), FaceStatus_BadArgument);
  EXPECT_EQ(Beauty_ImageAlloc(allocator.get(), nullptr, 8, 8, 0x30200001), FaceStatus_BadArgument);
  // A row that does not fit a stride, or a plane too large for one block.
  EXPECT_EQ(Beauty_ImageAlloc(allocator.get(), &image, 0x40000000, 1, 0x50000004), FaceStatus_BadArgument);
  // The row of 70000 bytes fits a stride, but 70000 * 70000 = 4,900,000,000 exceeds 32 bits, so
  // the status is OutOfMemory. Above, 0x40000000 pixels of 4 bytes already overflow the stride,
  // which is BadArgument.
  EXPECT_EQ(Beauty_ImageAlloc(allocator.get(), &image, 70000, 70000, 0x40000001), FaceStatus_OutOfMemory);
  // The same descriptor went through the refused calls, so this also shows that none of them left
  // a format or a block in it.
  EXPECT_EQ(allocator.live(), 0);
  EXPECT_EQ(image.format, 0u);
}

TEST(BeautyImageTest, GreyAllocationAndFreeOfAClearedDescriptor) {
  CountingAllocator allocator;
  BeautyImage image = {};
  EXPECT_EQ(Beauty_ImageFree(allocator.get(), &image), FaceStatus_Ok);
  ASSERT_EQ(Beauty_ImageAllocGray(allocator.get(), &image, 7, 2), FaceStatus_Ok);
  EXPECT_EQ(image.format, BeautyFormat_Gray);
  EXPECT_EQ(image.planes[0].stride, 7);
  Beauty_ImageFree(allocator.get(), &image);
  EXPECT_EQ(Beauty_ImageAllocGray(allocator.get(), &image, 7, 0), FaceStatus_BadArgument);
  EXPECT_EQ(allocator.live(), 0);
}

TEST(BeautyImageTest, EveryAllocationFailureLeavesNothing) {
  // These formats need 3, 2, 3 and 1 blocks, so a failure can strike after earlier planes already
  // have theirs; those must be given back.
  for (BeautyPixelFormat format : {0x30200001u, 0x30100001u, 0x10200001u, 0x40000001u}) {
    BeautyImage image = {};
    expectEveryAllocationFailure([&](FaceAllocator *a) { return Beauty_ImageAlloc(a, &image, 5, 3, format); },
                                 [&](FaceAllocator *a) { Beauty_ImageFree(a, &image); });
  }
  BeautyImage grey = {};
  expectEveryAllocationFailure([&](FaceAllocator *a) { return Beauty_ImageAllocGray(a, &grey, 1001, 3); },
                               [&](FaceAllocator *a) { Beauty_ImageFree(a, &grey); });
}

TEST(BeautyImageTest, AlignRectToChroma) {
  struct Case {
    BeautyPixelFormat format;
    BeautyRect expected;
  };
  // From {5, 7, 11, 9}, x and width round down to even where chroma is halved across, y and height
  // where it is halved down. Origin and size round separately: the right edge moves from 16 to 14,
  // so the result can cover less than the input. Grey stays as it was.
  const Case cases[] = {
      {0x20200001, {4, 7, 10, 9}}, {0x30200001, {4, 6, 10, 8}}, {0x40000001, {5, 7, 11, 9}}};
  for (const Case &c : cases) {
    BeautyRect r = {5, 7, 11, 9};
    Beauty_AlignRectToChroma(&r, c.format);
    EXPECT_TRUE(r.x == c.expected.x && r.y == c.expected.y && r.width == c.expected.width &&
                r.height == c.expected.height)
        << std::hex << c.format;
  }
}

} // namespace

/*
 * Extracts one component of an image, whole or within a rectangle, into a grey target scaled by
 * nearest sampling. The targets are set up by hand over vectors, so the function writes into
 * memory the test owns. Expected samples come from the source pattern at positions worked out per
 * format.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "faceengine/kit/planeextract.h"
#include "tests/faceengine/kit/kitimages.h"

namespace {

TEST(PlaneExtractTest, LumaOfTheWholeImageTakesEverySecondPixel) {
  BeautyImage image = makePatternImage(64, 48, BeautyFormat_Planar420);
  std::vector<std::uint8_t> out(32 * 24);
  // The target describes the vector's memory with a stride of 32 and must not be passed to
  // Beauty_ImageFree.
  BeautyImage target = {BeautyFormat_Gray, 32, 24, {{32, out.data()}, {}, {}, {}}};
  Beauty_ExtractPlaneRegion(&image, 0, nullptr, &target);
  for (std::uint32_t j = 0; j < 24; ++j)
    for (std::uint32_t k = 0; k < 32; ++k)
      ASSERT_EQ(out[j * 32 + k], kitPattern(0, 2 * k, 2 * j));
  freeImage(&image);
}

TEST(PlaneExtractTest, ChromaOfARectangle) {
  BeautyImage image = makePatternImage(64, 48, BeautyFormat_Planar420);
  std::vector<std::uint8_t> out(8 * 4);
  BeautyImage target = {BeautyFormat_Gray, 8, 4, {{8, out.data()}, {}, {}, {}}};
  // The rectangle is in luma pixels. In the chroma plane it starts at (5, 3) and measures 16x8,
  // which gives a step of 2 in both directions.
  BeautyRect rect = {10, 6, 32, 16};
  Beauty_ExtractPlaneRegion(&image, 2, &rect, &target);
  for (std::uint32_t j = 0; j < 4; ++j)
    for (std::uint32_t k = 0; k < 8; ++k)
      ASSERT_EQ(out[j * 8 + k], kitPattern(2, 5 + 2 * k, 3 + 2 * j));
  freeImage(&image);
}

TEST(PlaneExtractTest, PairedChromaWithAnOddStepStaysOneComponent) {
  // Cb and Cr alternate in the pairs; a step of three columns must not land on the other one.
  for (BeautyPixelFormat format : {0x30100001u, 0x30100002u, 0x20000001u, 0x20000002u}) {
    BeautyImage image = makePatternImage(12, 4, format);
    std::vector<std::uint8_t> out(4 * 2);
    BeautyImage target = {BeautyFormat_Gray, 4, 2, {{4, out.data()}, {}, {}, {}}};
    Beauty_ExtractPlaneRegion(&image, 1, nullptr, &target);
    for (std::uint32_t j = 0; j < 2; ++j) {
      for (std::uint32_t k = 0; k < 4; ++k) {
        // Twelve pixels hold six pairs, or twelve chroma bytes, for four samples. Column 3 is odd,
        // so it has to move back to its pair: byte 2 or 3 in the paired plane, byte 5 or 4 in the
        // packed row. Packed rows use 2 * j because their chroma has full height.
        std::uint32_t column = 3 * k;
        std::uint8_t expected;
        if (format == 0x30100001)
          expected = byteAt(image, 1, column & ~1u, j);
        else if (format == 0x30100002)
          expected = byteAt(image, 1, (column & ~1u) + 1, j);
        else if (format == 0x20000001)
          expected = byteAt(image, 0, (column >> 1) * 4 + 1, 2 * j);
        else
          expected = byteAt(image, 0, (column >> 1) * 4, 2 * j);
        EXPECT_EQ(out[j * 4 + k], expected) << std::hex << format << " sample " << k << "," << j;
      }
    }
    freeImage(&image);
  }
}

TEST(PlaneExtractTest, BadArgumentsLeaveTheTargetUntouched) {
  BeautyImage image = makePatternImage(16, 16, BeautyFormat_Planar420);
  std::vector<std::uint8_t> out(16, 9);
  BeautyImage target = {BeautyFormat_Gray, 4, 4, {{4, out.data()}, {}, {}, {}}};
  BeautyRect outside = {10, 0, 8, 8};
  // Three refusals in turn: a plane number that does not exist, a rectangle ending at column 18 of
  // 16, and a grey source, which is not accepted even for plane 0. The value 9 in the buffer shows
  // any write.
  Beauty_ExtractPlaneRegion(&image, 3, nullptr, &target);
  Beauty_ExtractPlaneRegion(&image, 0, &outside, &target);
  BeautyImage grey = makePatternImage(16, 16, BeautyFormat_Gray);
  Beauty_ExtractPlaneRegion(&grey, 0, nullptr, &target);
  for (std::uint8_t v : out)
    EXPECT_EQ(v, 9);
  freeImage(&image);
  freeImage(&grey);
}

} // namespace

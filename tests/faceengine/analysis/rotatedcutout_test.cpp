/*
 * Cuts rectangles of one component out of a small picture and compares every byte, for upright and
 * turned rectangles, several chroma layouts and requests that must be refused. Nearly all checks
 * go through cut(), which calls Beauty_ExtractRotatedPlane, copies the result and checks that its
 * memory was given back. The picture has odd sides, so that the rounding up of the halved chroma
 * planes matters.
 */
#include <gtest/gtest.h>

#include <vector>

#include "faceengine/analysis/analysisstages.h"
#include "tests/faceengine/analysis/syntheticface.h"

namespace {

// A 9 x 7 planar 4:2:0 picture (odd sides) whose luma is 10 * x + y and whose chroma is 100 + the
// chroma column, 200 - the chroma row.
struct OddPicture {
  OddPicture() : picture(9, 7, 0) {
    // Rows stay below 10, so each luma value names its own pixel: 42 is column 4, row 2. A wrong
    // byte in a result thus tells where it was read.
    for (std::int32_t y = 0; y < 7; ++y)
      for (std::int32_t x = 0; x < 9; ++x)
        picture.luma[std::size_t(y) * 9 + x] = std::uint8_t(10 * x + y);
    for (std::size_t i = 0; i < picture.u.size(); ++i) {
      picture.u[i] = std::uint8_t(100 + i % 5);
      picture.v[i] = std::uint8_t(200 - i / 5);
    }
  }
  TestPicture picture;
};

// Component 0 is luma, 1 is U and 2 is V. A refused request leaves out null and gives an empty
// vector; status, when given, receives the code.
std::vector<std::uint8_t> cut(const BeautyImage &image, std::int32_t component, BeautyPoint centre,
                              BeautyPoint size, std::int32_t angle, FaceEngineStatus *status = nullptr) {
  CountingAllocator allocator;
  std::uint8_t *out = nullptr;
  const std::int32_t c[2] = {centre.x, centre.y}, s[2] = {size.x, size.y};
  const FaceEngineStatus result =
      Beauty_ExtractRotatedPlane(component, allocator.get(), &image, c, s, angle, 1, &out);
  if (status)
    *status = result;
  std::vector<std::uint8_t> bytes;
  if (out)
    bytes.assign(out, out + std::size_t(size.x) * size.y);
  Beauty_Free(allocator.get(), out);
  // This must stay an EXPECT: the ASSERT macros return without a value, which a function returning
  // a vector cannot do.
  EXPECT_EQ(allocator.live(), 0);
  return bytes;
}

TEST(RotatedCutOut, CopiesTheUprightRectangleAtAngleZero) {
  OddPicture odd;
  // The first pixel is the centre less half the size: 4 - 4 / 2 = 2 and 3 - 2 / 2 = 2.
  const std::vector<std::uint8_t> out = cut(odd.picture.image, 0, {4, 3}, {4, 2}, 0);
  // From (2, 2): rows 2 and 3, columns 2 to 5.
  const std::vector<std::uint8_t> expected = {22, 32, 42, 52, 23, 33, 43, 53};
  EXPECT_EQ(out, expected);
}

TEST(RotatedCutOut, FillsWhatLiesOutsideTheImage) {
  OddPicture odd;
  EXPECT_EQ(cut(odd.picture.image, 0, {100, 100}, {3, 3}, 0), std::vector<std::uint8_t>(9, 128));
  BeautyImage gray = odd.picture.image;
  gray.format = BeautyFormat_Gray;
  // The rectangle starts at (-1, -1), so only its last pixel is in the image, and that one is 0
  // itself. The other three show that gray is filled with 0, where the planar format above gets
  // 128.
  const std::vector<std::uint8_t> out = cut(gray, 0, {0, 0}, {2, 2}, 0);
  EXPECT_EQ(out, (std::vector<std::uint8_t>{0, 0, 0, 0}));
}

TEST(RotatedCutOut, TakesAnyAngleByItsPlaceOnTheCircle) {
  OddPicture odd;
  const BeautyImage &image = odd.picture.image;
  EXPECT_EQ(cut(image, 0, {4, 3}, {5, 5}, 90), cut(image, 0, {4, 3}, {5, 5}, -270));
  EXPECT_EQ(cut(image, 0, {4, 3}, {5, 5}, 90), cut(image, 0, {4, 3}, {5, 5}, 450));
  EXPECT_EQ(cut(image, 0, {4, 3}, {5, 5}, 180), cut(image, 0, {4, 3}, {5, 5}, -540));
  EXPECT_EQ(cut(image, 0, {4, 3}, {5, 5}, 3), cut(image, 0, {4, 3}, {5, 5}, 5));
  // 363 + 7200 is 21 full turns and 3 degrees, so more than one turn has to be taken off.
  EXPECT_EQ(cut(image, 0, {4, 3}, {5, 5}, 3), cut(image, 0, {4, 3}, {5, 5}, 363 + 7200));
  // Without this check, code that ignored the angle would pass all the comparisons above.
  EXPECT_NE(cut(image, 0, {4, 3}, {5, 5}, 90), cut(image, 0, {4, 3}, {5, 5}, 0));
}

TEST(RotatedCutOut, ReadsTheChromaOfTheLastOddRowAndColumn) {
  OddPicture odd;
  // Pixel (8, 6) has chroma sample (4, 3), the last of the 5 x 4 chroma planes.
  EXPECT_EQ(cut(odd.picture.image, 1, {8, 6}, {1, 1}, 0), std::vector<std::uint8_t>{104});
  EXPECT_EQ(cut(odd.picture.image, 2, {8, 6}, {1, 1}, 0), std::vector<std::uint8_t>{200 - 3});
  // The same chroma as interleaved pairs, U first and V first.
  std::vector<std::uint8_t> uv(odd.picture.u.size() * 2), vu(uv.size());
  for (std::size_t i = 0; i < odd.picture.u.size(); ++i) {
    // The chroma values stay the same and only the byte order differs, so component 1 must still
    // give U when V comes first.
    uv[2 * i] = vu[2 * i + 1] = odd.picture.u[i];
    uv[2 * i + 1] = vu[2 * i] = odd.picture.v[i];
  }
  BeautyImage semi = odd.picture.image;
  semi.format = BeautyFormat_SemiPlanar420;
  // A row is 5 pairs of 2 bytes, hence the stride of 10. The third plane is emptied so that V can
  // only come from the pairs.
  semi.planes[1] = {10, uv.data()};
  semi.planes[2] = {};
  EXPECT_EQ(cut(semi, 1, {8, 6}, {1, 1}, 0), std::vector<std::uint8_t>{104});
  semi.format = BeautyFormat_SemiPlanar420Swapped;
  semi.planes[1] = {10, vu.data()};
  EXPECT_EQ(cut(semi, 1, {8, 6}, {1, 1}, 0), std::vector<std::uint8_t>{104});
  EXPECT_EQ(cut(semi, 2, {8, 6}, {1, 1}, 0), std::vector<std::uint8_t>{200 - 3});
}

TEST(RotatedCutOut, RefusesWhatItCannotRead) {
  OddPicture odd;
  FaceEngineStatus status = FaceStatus_Ok;
  BeautyImage gray = odd.picture.image;
  // Only the format of the copied header changes. Gray has no chroma to give, so component 1 is a
  // bad argument, while a packed RGB format is unsupported even for component 0.
  gray.format = BeautyFormat_Gray;
  EXPECT_TRUE(cut(gray, 1, {4, 3}, {2, 2}, 0, &status).empty());
  EXPECT_EQ(status, FaceStatus_BadArgument);
  EXPECT_TRUE(cut(odd.picture.image, 3, {4, 3}, {2, 2}, 0, &status).empty());
  EXPECT_EQ(status, FaceStatus_BadArgument);
  BeautyImage packed = odd.picture.image;
  packed.format = BeautyFormat_Rgb24;
  EXPECT_TRUE(cut(packed, 0, {4, 3}, {2, 2}, 0, &status).empty());
  EXPECT_EQ(status, FaceStatus_Unsupported);
  // Called directly because cut() always passes a place for the result.
  CountingAllocator allocator;
  const std::int32_t c[2] = {4, 3}, s[2] = {2, 2};
  EXPECT_EQ(Beauty_ExtractRotatedPlane(0, allocator.get(), &odd.picture.image, c, s, 0, 1, nullptr),
            FaceStatus_BadArgument);
}

} // namespace

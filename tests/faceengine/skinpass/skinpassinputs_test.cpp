/*
 * Tests the steps that prepare a picture for skin analysis: checking the face list, choosing the
 * largest face, working out its box and crop size, converting to RGB, and building the cropped and
 * whole copies. The geometry tests use plain numbers, while the conversion and copy tests start
 * from a single-colour image, so one expected RGB value holds at each pixel. The copy tests
 * allocate through a counting allocator, which shows both leaks and the handling of failed
 * allocations.
 */
#include "faceengine/skinpass/skinpassinputs.h"

#include <gtest/gtest.h>

#include <cstring>

#include "faceengine/kit/facetestallocator.h"

namespace {

// The eye box defaults to all zeros, which the check treats as absent.
SkinPassFace face(std::int32_t id, BeautyRect rect, BeautyRect eye = {}) {
  return {id, rect, eye, {}};
}

// An image of the format with every luma byte y and every chroma byte cb / cr (Cb, Cr order by plane).
BeautyImage solid(FaceAllocator *allocator, std::uint32_t w, std::uint32_t h, BeautyPixelFormat format,
                  std::uint8_t y, std::uint8_t cb, std::uint8_t cr) {
  BeautyImage image = {};
  // EXPECT is used because ASSERT returns without a value and so cannot stand in a function that
  // returns an image. The caller frees the image with the same allocator.
  EXPECT_EQ(Beauty_ImageAlloc(allocator, &image, w, h, format), 0);
  for (int p = 0; p < 3; ++p) {
    std::uint32_t rowBytes = 0, rows = 0;
    // A false result means the format has no such plane, so the loop can try all three for any
    // format.
    if (!Beauty_PlaneLayout(format, w, h, p, &rowBytes, &rows))
      continue;
    for (std::uint32_t r = 0; r < rows; ++r) {
      std::uint8_t *row = image.planes[p].data + std::int64_t(image.planes[p].stride) * r;
      for (std::uint32_t b = 0; b < rowBytes; ++b) {
        std::uint8_t v = p == 0 ? y : p == 1 ? cb : cr;
        // Two-plane formats interleave chroma: even bytes are Cb and odd ones Cr, the other way
        // round in the swapped format.
        if (p == 1 && Beauty_FormatPlaneCount(format) == 2)
          v = (b & 1) == (format == BeautyFormat_SemiPlanar420Swapped ? 1u : 0u) ? cb : cr;
        // The packed formats keep everything in plane 0, so the position within each four-byte
        // group picks the sample: here bytes 0 and 2 are luma, 1 is Cb and 3 is Cr.
        if (p == 0 && format == BeautyFormat_YCbYCr)
          v = b % 4 == 1 ? cb : b % 4 == 3 ? cr : y;
        if (p == 0 && format == BeautyFormat_CbYCrY)
          v = b % 4 == 0 ? cb : b % 4 == 2 ? cr : y;
        row[b] = v;
      }
    }
  }
  return image;
}

TEST(SkinPassFaces, IdsAndRectangles) {
  // Starts at a value the check does not report, so the test sees that it was written. Id 0 may
  // repeat and sets the flag to 1, while a repeated non-zero id is refused.
  std::int32_t noIds = -1;
  SkinPassFace zeros[] = {face(0, {0, 0, 10, 10}), face(0, {5, 5, 10, 10})};
  EXPECT_EQ(Beauty_CheckSkinPassFaces(zeros, 2, 100, 100, &noIds), 0);
  EXPECT_EQ(noIds, 1);
  SkinPassFace twins[] = {face(7, {0, 0, 10, 10}), face(7, {5, 5, 10, 10})};
  EXPECT_EQ(Beauty_CheckSkinPassFaces(twins, 2, 100, 100, &noIds), -4);
  SkinPassFace negative[] = {face(1, {0, 0, -1, 10})};
  EXPECT_EQ(Beauty_CheckSkinPassFaces(negative, 1, 100, 100, &noIds), -4);
  EXPECT_EQ(Beauty_CheckSkinPassFaces(nullptr, 1, 100, 100, &noIds), -4);
}

TEST(SkinPassFaces, BoxPastTheEdgeIsClampedNotRefused) {
  std::int32_t noIds = -1;
  // The second box runs from x 90 to 101 and from y -5 to 25, so clamping to 100 by 100 leaves 10
  // by 25. The check edits the faces in place.
  SkinPassFace faces[] = {face(1, {10, 10, 20, 20}), face(2, {90, -5, 11, 30}), face(3, {200, 200, 5, 5})};
  ASSERT_EQ(Beauty_CheckSkinPassFaces(faces, 3, 100, 100, &noIds), 0);
  EXPECT_EQ(noIds, 0);
  EXPECT_EQ(faces[1].rect.x, 90);
  EXPECT_EQ(faces[1].rect.y, 0);
  EXPECT_EQ(faces[1].rect.width, 10);
  EXPECT_EQ(faces[1].rect.height, 25);
  // Wholly outside: no area left, so it is never chosen.
  EXPECT_EQ(faces[2].rect.width * faces[2].rect.height, 0);
}

// The face spans x 10 to 30. An eye box starting at 30 still touches it and passes, one starting
// at 31 does not, and one from 96 to 101 passes the image's edge at 100.
TEST(SkinPassFaces, EyeBoxes) {
  std::int32_t noIds = 0;
  struct Case {
    BeautyRect eye;
    FaceEngineStatus status;
  } cases[] = {
      {{0, 0, 0, 0}, 0},    // absent
      {{15, 15, 5, 5}, 0},  // inside the face
      {{30, 10, 5, 5}, 0},  // touching the face's right edge
      {{31, 10, 5, 5}, -4}, // misses the face
      {{96, 10, 5, 5}, -4}, // past the image
      {{-1, 10, 5, 5}, -4},
  };
  for (const Case &c : cases) {
    SkinPassFace faces[] = {face(1, {10, 10, 20, 20}, c.eye)};
    EXPECT_EQ(Beauty_CheckSkinPassFaces(faces, 1, 100, 100, &noIds), c.status) << c.eye.x;
  }
}

TEST(SkinPassFaces, LargestFace) {
  // The areas are 10000, 10800 and 10800: the tie goes to the earlier face, and the result is its
  // index, not its id. Without a face that has area the result is -1.
  SkinPassFace faces[] = {face(1, {0, 0, 100, 100}), face(2, {0, 0, 120, 90}), face(3, {0, 0, 90, 120})};
  EXPECT_EQ(Beauty_LargestFace(faces, 3), 1);
  SkinPassFace none[] = {face(1, {0, 0, 0, 10})};
  EXPECT_EQ(Beauty_LargestFace(none, 1), -1);
}

// Divisor 4 moves each side of the 200 by 160 face in by 25, leaving 150 by 110, and divisor 2
// moves it in by 50. Formats with halved chroma need an even start in the halved direction, so 25
// becomes 24 in x for 4:2:2 and in both x and y for 4:2:0.
TEST(SkinPassFaces, FaceBoxes) {
  struct Case {
    std::int32_t divisor;
    BeautyPixelFormat format;
    BeautyRect expected;
  } cases[] = {
      {2, BeautyFormat_Planar444, {50, 50, 100, 60}},
      {4, BeautyFormat_Planar444, {25, 25, 150, 110}},
      {4, BeautyFormat_Planar420, {24, 24, 150, 110}},
      {4, BeautyFormat_Planar422, {24, 25, 150, 110}},
  };
  for (const Case &c : cases) {
    BeautyRect box = Beauty_SkinPassFaceBox({0, 0, 200, 160}, c.divisor, c.format);
    EXPECT_EQ(std::memcmp(&box, &c.expected, sizeof box), 0) << box.x << " " << box.y << " " << box.width;
  }
}

// The longer side becomes 100 and the other keeps the proportion: 100 * 100 / 140 is 71.4, cut to
// 71. Where chroma is halved along that side an odd result goes up to 72, while the 66 from a 150
// by 100 box is already even and stays.
TEST(SkinPassFaces, CropSizes) {
  struct Case {
    BeautyRect box;
    BeautyPixelFormat format;
    std::uint32_t w, h;
  } cases[] = {
      {{0, 0, 140, 100}, BeautyFormat_Planar444, 100, 71},
      {{0, 0, 140, 100}, BeautyFormat_Planar420, 100, 72},
      {{0, 0, 140, 100}, BeautyFormat_Planar422, 100, 71},
      {{0, 0, 100, 140}, BeautyFormat_Planar444, 71, 100},
      {{0, 0, 100, 140}, BeautyFormat_Planar422, 72, 100},
      {{0, 0, 100, 140}, BeautyFormat_Planar420, 72, 100},
      {{0, 0, 150, 100}, BeautyFormat_Planar420, 100, 66},
  };
  for (const Case &c : cases) {
    std::uint32_t w = 0, h = 0;
    Beauty_FaceCropSize(c.box, c.format, &w, &h);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
  }
}

TEST(SkinPassConvert, EveryLayoutGivesTheSameColour) {
  FaceAllocator *allocator = FaceAllocator_Builtin();
  // Y 120, Cb 100, Cr 170: R = 120 + 1.402 * 42, G = 120 + 0.344 * 28 - 0.714 * 42, B = 120 - 1.772 * 28.
  const std::uint8_t expected[3] = {179, 100, 70};
  for (BeautyPixelFormat format :
       {BeautyFormat_Planar444, BeautyFormat_Planar422, BeautyFormat_Planar420, BeautyFormat_SemiPlanar420,
        BeautyFormat_SemiPlanar420Swapped, BeautyFormat_YCbYCr, BeautyFormat_CbYCrY}) {
    // Both sizes are odd, so the last column and row have chroma that no neighbouring pixel
    // shares.
    BeautyImage source = solid(allocator, 5, 3, format, 120, 100, 170);
    BeautyImage rgb = {};
    ASSERT_EQ(Beauty_ImageAlloc(allocator, &rgb, 5, 3, BeautyFormat_Rgb24), 0);
    ASSERT_EQ(Beauty_ConvertToRgb(&source, &rgb), 0) << std::hex << format;
    for (std::uint32_t y = 0; y < 3; ++y)
      for (std::uint32_t x = 0; x < 5; ++x)
        for (int c = 0; c < 3; ++c)
          ASSERT_EQ(rgb.planes[0].data[y * rgb.planes[0].stride + 3 * x + c], expected[c])
              << std::hex << format << std::dec << " at " << x << "," << y;
    Beauty_ImageFree(allocator, &source);
    Beauty_ImageFree(allocator, &rgb);
  }
}

TEST(SkinPassConvert, GrayAndRefusals) {
  FaceAllocator *allocator = FaceAllocator_Builtin();
  BeautyImage gray = solid(allocator, 4, 2, BeautyFormat_Gray, 77, 0, 0);
  BeautyImage rgba = {};
  ASSERT_EQ(Beauty_ImageAlloc(allocator, &rgba, 4, 2, BeautyFormat_Packed4), 0);
  // Presets the bytes to 9 so the comparison below can tell that the fourth byte of a pixel is
  // left as it was.
  std::memset(rgba.planes[0].data, 9, rgba.planes[0].stride * 2);
  ASSERT_EQ(Beauty_ConvertToRgb(&gray, &rgba), 0);
  const std::uint8_t px[4] = {77, 77, 77, 9};
  EXPECT_EQ(std::memcmp(rgba.planes[0].data, px, 4), 0);
  BeautyImage small = {};
  ASSERT_EQ(Beauty_ImageAlloc(allocator, &small, 3, 2, BeautyFormat_Rgb24), 0);
  // Source and target must have the same size: 4 by 2 does not fit 3 by 2.
  EXPECT_EQ(Beauty_ConvertToRgb(&gray, &small), -4);
  EXPECT_EQ(Beauty_ConvertToRgb(&rgba, &rgba), -4);
  BeautyImage empty = {};
  EXPECT_EQ(Beauty_ConvertToRgb(&empty, &rgba), -4);
  Beauty_ImageFree(allocator, &gray);
  Beauty_ImageFree(allocator, &rgba);
  Beauty_ImageFree(allocator, &small);
}

TEST(SkinPassCopies, BothCopiesOnTwoWorkers) {
  FaceTestAllocator test;
  FaceTestAllocator_Init(&test, 0);
  FaceAllocator *allocator = FaceTestAllocator_Base(&test);
  BeautyImage image = solid(allocator, 1001, 601, BeautyFormat_Planar420, 120, 100, 170);
  BeautyImage crop = {}, whole = {};
  // The box stays taller than it is wide, so the crop's height is the side that becomes 100.
  BeautyRect box = Beauty_SkinPassFaceBox({301, 101, 281, 351}, 4, image.format);
  ASSERT_EQ(Beauty_BuildAnalysisCopies(allocator, &image, box, &crop, &whole), 0);
  EXPECT_EQ(crop.format, BeautyFormat_Rgb24);
  EXPECT_EQ(crop.height, 100u);
  EXPECT_EQ(whole.width, 640u);
  EXPECT_EQ(whole.planes[0].data[0], 179);
  // Reads the blue byte of the first row's last pixel; 179 above is the red byte of the first
  // pixel, both from the same colour as in the conversion test.
  EXPECT_EQ(crop.planes[0].data[3 * (crop.width - 1) + 2], 70);
  Beauty_ImageFree(allocator, &crop);
  Beauty_ImageFree(allocator, &whole);
  Beauty_ImageFree(allocator, &image);
  // The source came from this allocator too, so zero means that the builder kept no working memory
  // of its own.
  EXPECT_EQ(test.liveBlocks.load(), 0);
}

TEST(SkinPassCopies, FailedAllocationsLeaveCopiesClearedAndNothingAllocated) {
  // The source uses the built-in allocator, so the test allocator meets only the builder's own
  // requests.
  BeautyImage image = solid(FaceAllocator_Builtin(), 64, 48, BeautyFormat_Planar420, 120, 100, 170);
  for (std::uint32_t failAt = 1; failAt <= 12; ++failAt) {
    FaceTestAllocator test;
    FaceTestAllocator_Init(&test, failAt);
    FaceAllocator *allocator = FaceTestAllocator_Base(&test);
    BeautyImage crop = {}, whole = {};
    // A copy that could not be made is no error: the status stays 0 and the caller must look at
    // each copy's data pointer.
    ASSERT_EQ(Beauty_BuildAnalysisCopies(allocator, &image, {8, 8, 32, 32}, &crop, &whole), 0);
    bool cropMade = crop.planes[0].data != nullptr;
    bool wholeMade = whole.planes[0].data != nullptr;
    EXPECT_TRUE(cropMade || crop.width == 0);
    EXPECT_TRUE(wholeMade || whole.width == 0);
    // Both are freed whether made or not, so a cleared image has to be accepted here.
    Beauty_ImageFree(allocator, &crop);
    Beauty_ImageFree(allocator, &whole);
    EXPECT_EQ(test.liveBlocks.load(), 0) << failAt;
  }
  Beauty_ImageFree(FaceAllocator_Builtin(), &image);
}

} // namespace

/*
 * Builds the inputs of the analysis tests: a zeroed library over a counting allocator, uniform
 * pictures in several YCbCr layouts and a face worked out from two eye positions. Tests pass these
 * to the code under test and then read the library's cache, the landmarks and the allocator's
 * counters. The picture and the face hold pointers into their own vectors, so each object must
 * outlive the calls that use it, and a copied BeautyFace still shares its GeneratedFace's
 * landmarks.
 */
#include "tests/faceengine/analysis/analysistestkit.h"

#include <cstring>

TestLibrary::TestLibrary(std::uint32_t failAt) {
  // The allocator comes first because the library keeps a pointer to it, a pointer into this same
  // object.
  FaceTestAllocator_Init(&test, failAt);
  std::memset(static_cast<void *>(&library), 0, sizeof(library));
  library.operations = &Beauty_LibraryOperations;
  library.allocator = allocator();
}

TestLibrary::~TestLibrary() {
  // A test that points the cache at its own storage must set cache and count back to null and zero
  // before this runs.
  Beauty_FreeFaceCacheEntry(library.allocator, library.cache, library.cacheCount);
}

AnalysisPicture::AnalysisPicture(BeautyPixelFormat format, std::int32_t width, std::int32_t height,
                                 std::uint8_t luma) {
  image.format = format;
  image.width = static_cast<std::uint32_t>(width);
  image.height = static_cast<std::uint32_t>(height);
  const std::size_t w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
  const std::size_t cw = (w + 1) / 2, ch = (h + 1) / 2;
  if (format == BeautyFormat_YCbYCr || format == BeautyFormat_CbYCrY) {
    // A row holds whole pixel pairs of 4 bytes, so width 5 takes 12 bytes. Everything starts at
    // neutral 128, then setLuma fills in the luma, which needs format and plane set first.
    pixels.assign(2 * cw * 2 * h, 128);
    image.planes[0] = {static_cast<std::int32_t>(4 * cw), pixels.data()};
    for (std::int32_t y = 0; y < height; ++y)
      for (std::int32_t x = 0; x < width; ++x)
        setLuma(x, y, luma);
    return;
  }
  pixels.assign(w * h + 2 * cw * ch, 128);
  std::memset(pixels.data(), luma, w * h);
  image.planes[0] = {width, pixels.data()};
  if (format == BeautyFormat_Planar420) {
    image.planes[1] = {static_cast<std::int32_t>(cw), pixels.data() + w * h};
    image.planes[2] = {static_cast<std::int32_t>(cw), pixels.data() + w * h + cw * ch};
  } else {
    image.planes[1] = {static_cast<std::int32_t>(2 * cw), pixels.data() + w * h};
  }
}

void AnalysisPicture::setLuma(std::int32_t x, std::int32_t y, std::uint8_t v) {
  BeautyPlane &p = image.planes[0];
  if (image.format == BeautyFormat_YCbYCr)
    p.data[y * p.stride + 2 * x] = v;
  else if (image.format == BeautyFormat_CbYCrY)
    p.data[y * p.stride + 2 * x + 1] = v;
  else
    p.data[y * p.stride + x] = v;
}

void AnalysisPicture::setCr(std::int32_t x, std::int32_t y, std::uint8_t v) {
  switch (image.format) {
  case BeautyFormat_YCbYCr:
    // Two pixels share four bytes, so x = 5 falls in pair 2 and its Cr is byte 11.
    image.planes[0].data[y * image.planes[0].stride + 4 * (x / 2) + 3] = v;
    break;
  case BeautyFormat_CbYCrY:
    image.planes[0].data[y * image.planes[0].stride + 4 * (x / 2) + 2] = v;
    break;
  case BeautyFormat_Planar420:
    image.planes[2].data[(y / 2) * image.planes[2].stride + x / 2] = v;
    break;
  case BeautyFormat_SemiPlanar420:
    image.planes[1].data[(y / 2) * image.planes[1].stride + 2 * (x / 2) + 1] = v;
    break;
  default:
    image.planes[1].data[(y / 2) * image.planes[1].stride + 2 * (x / 2)] = v;
    break;
  }
}

GeneratedFace::GeneratedFace(std::int32_t id, std::int32_t ex1, std::int32_t ex2, std::int32_t ey)
    : points(68) {
  const std::int32_t d = ex2 - ex1, side = d / 2;
  face.size = 104;
  face.id = id;
  // For eyes at 100 and 200 on row 120, d is 100 and the face rectangle is {50, 70, 200, 200}.
  face.rect = {ex1 - d / 2, ey - d / 2, 2 * d, 2 * d};
  face.eyeBox1 = {ex1 - side / 2, ey - side / 2, side, side};
  face.eyeBox2 = {ex2 - side / 2, ey - side / 2, side, side};
  auto eye = [&](std::int32_t cx, const std::int32_t *order) {
    // order: right corner, upper right, upper left, left corner, lower left, lower right.
    const std::int32_t r = d / 6, lid = d / 12;
    const VTL_POINT spots[6] = {{cx + r, ey}, {cx + r / 2, ey - lid}, {cx - r / 2, ey - lid},
                                {cx - r, ey}, {cx - r / 2, ey + lid}, {cx + r / 2, ey + lid}};
    for (int i = 0; i < 6; ++i)
      points[static_cast<std::size_t>(order[i])] = spots[i];
  };
  const std::int32_t first[6] = {12, 17, 16, 15, 14, 13}, second[6] = {21, 20, 19, 18, 23, 22};
  eye(ex1, first);
  eye(ex2, second);
  for (int i = 0; i < 12; ++i)
    points[static_cast<std::size_t>(i)] = {ex1 - d / 4 + (i % 6) * d / 10 + (i / 6) * d, ey - d / 4};
  const std::int32_t mx = (ex1 + ex2) / 2, my = ey + d;
  for (int i = 24; i <= 31; ++i)
    points[static_cast<std::size_t>(i)] = {mx - 4 + i - 24, ey + d / 2};
  const std::int32_t half = d / 3, lip = d / 8;
  // Outer lip: corners 32 and 38, upper lip 33..37 left to right, lower lip 39..43 right to left.
  points[32] = {mx - half, my};
  points[38] = {mx + half, my};
  // The lower points 42, 41, 40 lie under the upper 33, 35, 37.
  const std::int32_t lowerSixths[5] = {33, 30, 18, 6, 3};
  for (int k = 0; k < 5; ++k) {
    points[static_cast<std::size_t>(33 + k)] = {mx - half + (k + 1) * half / 3, my - lip};
    // The table counts eighteenths of half: with half = 33, the entries 30, 18 and 6 give 55, 33
    // and 11, the same x as upper points 37, 35 and 33.
    points[static_cast<std::size_t>(39 + k)] = {mx - half + lowerSixths[k] * half / 18, my + lip};
  }
  for (int i = 44; i <= 46; ++i)
    points[static_cast<std::size_t>(i)] = {mx - 2 + 2 * (i - 44), my};
  for (int i = 47; i <= 61; ++i)
    points[static_cast<std::size_t>(i)] = {face.rect.x + 4 + (i - 47) * (face.rect.width - 8) / 14,
                                           face.rect.y + face.rect.height - 4};
  face.landmarks = points.data();
  face.landmarkCount = 68;
}

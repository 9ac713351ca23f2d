/*
 * Checks the enlargement of an eye in planar, semi-planar and packed pictures. eyePicture paints a
 * dark iris on white, enlarge hands the picture to the function that serves its format, and the
 * result is compared with a copy taken beforehand, since the pixels change in place. Further tests
 * pin the disc radius for each level, the refusals, the outcome when memory runs out and the
 * reading of iris circles from a cached analysis.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "faceengine/shape/eyeenlargement.h"
#include "tests/faceengine/shape/shapescene.h"

namespace {

const BeautyPixelFormat kEyeFormats[6] = {BeautyFormat_Planar444, BeautyFormat_Planar422,      BeautyFormat_Planar420,
                                          BeautyFormat_SemiPlanar420, BeautyFormat_YCbYCr, BeautyFormat_CbYCrY};

// YCbYCrAlt is sent to the packed function as well, which refuses it. kEyeFormats leaves it out,
// as the tests that run over that list expect success.
FaceEngineStatus enlarge(FaceAllocator *allocator, BeautyImage *image, const BeautyEyeDisc *eye, std::int32_t level) {
  switch (image->format) {
  case BeautyFormat_SemiPlanar420:
    return Beauty_EnlargeEyeSemiPlanar(allocator, image, eye, level);
  case BeautyFormat_YCbYCr:
  case BeautyFormat_CbYCrY:
  case BeautyFormat_YCbYCrAlt:
    return Beauty_EnlargeEyePacked(allocator, image, eye, level);
  default:
    return Beauty_EnlargeEyePlanar(allocator, image, eye, level);
  }
}

// An eye at (100, 80) on a 200 x 160 picture: a dark pupil and iris of radius 20 with a coloured ring,
// on white sclera, all with grain.
ShapeImage eyePicture(BeautyPixelFormat format) {
  ShapeImage picture(format, 200, 160);
  picture.paint([](std::int32_t x, std::int32_t y) {
    const double d = std::hypot(x - 100, y - 80);
    // Grain of up to 5 either way keeps luma between 15 and 235, so narrowing to eight bits cannot
    // wrap.
    const std::int32_t luma = d < 6 ? 20 : d < 20 ? 80 : 230;
    return YCbCr{std::uint8_t(luma + grain(x, y, 5)), std::uint8_t(d < 20 ? 160 : 128), std::uint8_t(d < 20 ? 100 : 128)};
  });
  return picture;
}

// The distance right of the centre at which the sclera begins on the centre row.
std::int32_t irisEdge(ShapeImage &picture) {
  std::int32_t x = 100;
  // 150 lies between the iris, at most 85, and the sclera, at least 225, so grain cannot end the
  // walk early. On the untouched picture it stops at x = 120 and the result is 20.
  while (x < 199 && picture.luma(x, 80) < 150)
    ++x;
  return x - 100;
}

TEST(EyeEnlargement, TheDiscGrowsWithTheLevel) {
  EXPECT_EQ(Beauty_EyeEnlargeRadius(1), 40960);
  EXPECT_EQ(Beauty_EyeEnlargeRadius(255), 122716);
  EXPECT_EQ(Beauty_EyeEnlargeRadius(0), 0);
  EXPECT_EQ(Beauty_EyeEnlargeRadius(256), 0);
  // F = 1000 + 50 (49 t - 9 t^3) per mille of the eye radius, t = (level - 1) / 255, in 1/40960.
  for (std::int32_t level = 1; level <= 255; ++level) {
    const double t = (level - 1) / 255.0;
    // The factor is rounded to whole per mille before it is scaled. At level 255 it is 2995.67,
    // taken as 2996, and 2996 x 40.96 gives 122716; without that first rounding the result would
    // be 122702.
    const long f = std::lround(1000 + 50 * (49 * t - 9 * t * t * t));
    ASSERT_EQ(Beauty_EyeEnlargeRadius(level), std::lround(f * 4096 / 100.0)) << level;
  }
  struct Case {
    std::int32_t radius, level, disc;
  };
  // 10 x 122716 / 40960 = 29.96 becomes 30, and 7 at level 1 is raised to the even 8.
  for (const Case &c : {Case{10, 255, 30}, Case{7, 1, 8}, Case{10, 1, 10}, Case{0, 255, 0}})
    EXPECT_EQ(Beauty_EyeDiscRadius(c.radius, c.level), c.disc) << c.radius << " at " << c.level;
}

TEST(EyeEnlargement, TheIrisRingWidensWhileRimCentreAndOutsideStayInEveryFormat) {
  const BeautyEyeDisc eye = {101, 81, 20};
  const std::int32_t level = 255, o = Beauty_EyeDiscRadius(20, level);
  for (BeautyPixelFormat format : kEyeFormats) {
    SCOPED_TRACE(format);
    ShapeImage picture = eyePicture(format);
    ShapeImage before(picture);
    ShapeAllocator allocator;
    ASSERT_EQ(enlarge(allocator.get(), &picture.image, &eye, level), FaceStatus_Ok);
    EXPECT_EQ(allocator.live(), 0);
    // The arc of the highest levels draws the iris edge at 20 of the disc's 60 pixels 24.7 out.
    EXPECT_GE(irisEdge(picture), irisEdge(before) + 4) << "the iris is magnified";
    std::int32_t chromaChanged = 0;
    for (std::int32_t y = 0; y < 160; ++y)
      for (std::int32_t x = 0; x < 200; ++x) {
        // Distances count from the painted centre (100, 80), while the disc is passed with centre
        // (101, 81); the expectations below hold for that pairing.
        const std::int32_t dx = x - 100, dy = y - 80, d2 = dx * dx + dy * dy;
        // Pixels beyond the disc radius, here 60, and the centre itself must not change. Of the
        // rim only the top, bottom and rightmost pixels are held to that.
        const bool kept = d2 > o * o || d2 == 0 || (dx == 0 && (dy == o || dy == -o)) || (dx == o && dy == 0);
        if (kept) {
          ASSERT_EQ(picture.luma(x, y), before.luma(x, y)) << x << "," << y;
        }
        // A chroma sample serves up to two pixels across and down: it stays once all lie outside.
        if (d2 > (o + 2) * (o + 2)) {
          ASSERT_EQ(picture.chroma(1, x, y), before.chroma(1, x, y)) << x << "," << y;
          ASSERT_EQ(picture.chroma(2, x, y), before.chroma(2, x, y)) << x << "," << y;
        }
        // A shared chroma sample is counted once for each pixel it serves, so the sum only tells
        // whether anything changed.
        chromaChanged += picture.chroma(1, x, y) != before.chroma(1, x, y);
      }
    EXPECT_GT(chromaChanged, 0) << "the coloured ring moves with the iris";
  }
}

// Whatever the status, the picture must stay as it was and nothing may stay allocated. A radius of
// 0 means nothing to do for planar and packed pictures, but is a bad argument for semi-planar
// ones.
TEST(EyeEnlargement, DiscsThatCannotBeWarpedLeaveThePictureAsItWas) {
  struct Case {
    const char *name;
    BeautyPixelFormat format;
    BeautyEyeDisc eye;
    FaceEngineStatus status;
  };
  // At level 1 the disc radius is the eye radius rounded up to even.
  const Case cases[] = {
      {"radius 0, planar", BeautyFormat_Planar420, {101, 80, 0}, FaceStatus_Ok},
      {"radius 0, packed", BeautyFormat_YCbYCr, {101, 80, 0}, FaceStatus_Ok},
      {"radius 0, semi-planar", BeautyFormat_SemiPlanar420, {101, 80, 0}, FaceStatus_BadArgument},
      {"past the left edge", BeautyFormat_Planar420, {10, 80, 20}, FaceStatus_BadArgument},
      {"past the bottom", BeautyFormat_YCbYCr, {101, 150, 20}, FaceStatus_BadArgument},
      {"Y0 Cr Y1 Cb is not served", BeautyFormat_YCbYCrAlt, {101, 80, 20}, FaceStatus_BadArgument},
  };
  for (const Case &c : cases) {
    ShapeImage picture = eyePicture(c.format);
    const ShapeImage before(picture);
    ShapeAllocator allocator;
    EXPECT_EQ(enlarge(allocator.get(), &picture.image, &c.eye, 1), c.status) << c.name;
    EXPECT_TRUE(picture == before) << c.name;
    EXPECT_EQ(allocator.live(), 0) << c.name;
  }
  ShapeImage planar = eyePicture(BeautyFormat_Planar420);
  const BeautyEyeDisc eye = {101, 80, 20};
  // A function given a layout it does not serve answers Unsupported, and needs no allocator to do
  // so.
  EXPECT_EQ(Beauty_EnlargeEyeSemiPlanar(nullptr, &planar.image, &eye, 1), FaceStatus_Unsupported);
  ShapeImage packed = eyePicture(BeautyFormat_YCbYCr);
  EXPECT_EQ(Beauty_EnlargeEyePlanar(nullptr, &packed.image, &eye, 1), FaceStatus_Unsupported);
}

TEST(EyeEnlargement, ADiscOnTheImageBorderFits) {
  // Radius 20 at level 1: a disc of 20 around x = 20 touches column 0, around (179, 80) the last column.
  for (const BeautyEyeDisc &eye : {BeautyEyeDisc{19, 80, 20}, BeautyEyeDisc{178, 80, 20}, BeautyEyeDisc{100, 20, 20}}) {
    ShapeImage picture = eyePicture(BeautyFormat_Planar420);
    ShapeAllocator allocator;
    EXPECT_EQ(Beauty_EnlargeEyePlanar(allocator.get(), &picture.image, &eye, 1), FaceStatus_Ok) << eye.centreX;
  }
}

TEST(EyeEnlargement, EveryAllocationFailureIsReportedAndLeavesNothing) {
  const BeautyEyeDisc eye = {101, 80, 20};
  for (BeautyPixelFormat format : kEyeFormats)
    for (std::uint32_t failAt = 1;; ++failAt) {
      ShapeImage picture = eyePicture(format);
      ShapeAllocator allocator(failAt);
      const FaceEngineStatus status = enlarge(allocator.get(), &picture.image, &eye, 200);
      EXPECT_EQ(allocator.live(), 0);
      // The inner loop has no fixed end. Once a run makes fewer allocations than failAt, the
      // failure was never reached, so the run must succeed and the format is done.
      if (allocator.test.allocations.load() < failAt) {
        EXPECT_EQ(status, FaceStatus_Ok);
        break;
      }
      EXPECT_EQ(status, FaceStatus_OutOfMemory) << format << " at " << failAt;
    }
}

TEST(EyeEnlargement, TheAnalysisIrisCirclesAreReadOnlyFromAValidBlock) {
  BeautyFaceAnalysis entry{};
  entry.eyesFound = 1;
  entry.eyeFaceWidth = 200;
  entry.eyes[0] = {{40, 60, 40, 30}, 1, 0, 60, 75, 12, 0, 0};
  entry.eyes[1] = {{120, 60, 40, 30}, 1, 0, 140, 75, 11, 0, 0};
  BeautyEyeDisc discs[2];
  std::int32_t reference = 0;
  const auto *record = reinterpret_cast<const BeautyFaceCacheRecord *>(&entry);
  ASSERT_EQ(Beauty_CachedEyeDiscs(record, discs, &reference), 1);
  EXPECT_EQ(reference, 200);
  EXPECT_EQ(discs[1].centreX, 140);
  EXPECT_EQ(discs[1].radius, 11);
  // The unary plus turns each lambda into a plain function pointer; without it the three would
  // have different types and could not share one list. Setting eyesFound to 2 spoils the block
  // although two eyes are there: it is a flag, not a count.
  for (auto spoil : {+[](BeautyFaceAnalysis &e) { e.eyesFound = 2; }, +[](BeautyFaceAnalysis &e) { e.eyes[1].found = 0; },
                     +[](BeautyFaceAnalysis &e) { e.eyeFaceWidth = 0; }}) {
    // A new copy each time leaves one defect per round, so each condition is shown to matter by
    // itself.
    BeautyFaceAnalysis spoilt = entry;
    spoil(spoilt);
    EXPECT_EQ(Beauty_CachedEyeDiscs(reinterpret_cast<const BeautyFaceCacheRecord *>(&spoilt), discs, &reference), 0);
  }
}

} // namespace

/*
 * Checks face slimming from the finished picture down to the curves behind it. The picture tests
 * paint a portrait before a lined wall, register a face that matches it and compare the slimmed
 * pixels with a copy. The displacement tests run the mesh step alone on node arrays of their own,
 * in 1/256 pixel. A mesh node says where a pixel is fetched from, so nodes that move outward bring
 * the jaw inward.
 */
#include <gtest/gtest.h>

#include "faceengine/shape/faceslimming.h"
#include "faceengine/shape/slimdisplacement.h"
#include "tests/faceengine/shape/shapescene.h"

namespace {

// An upright face on a 1200 x 1600 portrait: eyes level at row 700, the jaw widest at row 800.
ShapeFaceSpec uprightFace() {
  // The box is centred on (600, 800), the point around which portrait paints its ellipse, and the
  // eyes fall on the painted ones. Move one and the other has to follow.
  return {1, {300, 400, 600, 800}, {480, 700}, {720, 700}, 80, 24};
}

ShapeImage portrait(BeautyPixelFormat format = BeautyFormat_Planar420) {
  ShapeImage picture(format, 1200, 1600);
  picture.paint([](std::int32_t x, std::int32_t y) { return portraitColour(x, y, {600, 800}, 300, 400); });
  return picture;
}

// Where the skin ends left and right of the face's centre line on row y (luma above 120 is skin).
std::pair<std::int32_t, std::int32_t> skinSpan(ShapeImage &picture, std::int32_t y) {
  // The walk starts at the centre line and goes on while luma stays above 120. The plain wall, at
  // 200, passes too, so it ends at the first dark wall line: on row 1000 the ellipse begins at x =
  // 341 and the result is 339, next to the line on columns 336 to 338.
  std::int32_t left = 600, right = 600;
  while (left > 0 && picture.luma(left - 1, y) > 120)
    --left;
  while (right < 1199 && picture.luma(right + 1, y) > 120)
    ++right;
  return {left, right};
}

TEST(FaceSlimming, TheJawMovesInwardAndTheEyesAndTheWallStayAsTheyWere) {
  ShapeImage picture = portrait();
  const ShapeImage before(picture);
  ShapeImage original(before);
  ShapeLibrary shape(picture.image);
  shape.addFace(uprightFace());
  ASSERT_EQ(Beauty_SlimFace(&shape.library), FaceStatus_Ok);
  EXPECT_EQ(shape.library.verticalReach, 0) << "an upright face moves pixels sideways only";
  for (std::int32_t y : {1000, 1100}) {
    const auto was = skinSpan(original, y), now = skinSpan(picture, y);
    EXPECT_GE(now.first - was.first, 4) << "left jaw at row " << y;
    EXPECT_GE(was.second - now.second, 4) << "right jaw at row " << y;
  }
  // A mesh cell (52 rows here) above the eyes and up, and on the wall beside the head box, not a byte
  // changed.
  for (std::int32_t y = 0; y < 1600; ++y)
    for (std::int32_t x = 0; x < 1200; ++x)
      if (y < 600 || x < 200 || x >= 1000) {
        // The head box reaches 360 pixels either side of column 600, from 240 to 960, which leaves
        // 40 columns between it and the region compared here.
        ASSERT_EQ(picture.luma(x, y), original.luma(x, y)) << x << "," << y;
      }
  // The horizontal lines behind the face stay on their rows: sideways moves keep every row's mean.
  for (std::int32_t y : {1152, 1153, 1154}) {
    // A pixel counts if it is dark both before and after. On row 1152 the skin covers about 285 of
    // the 800 columns, so more than 500 dark wall pixels are there to start with.
    std::int32_t dark = 0;
    for (std::int32_t x = 200; x < 1000; ++x)
      dark += picture.luma(x, y) < 80 && original.luma(x, y) < 80;
    EXPECT_GT(dark, 100) << "line row " << y;
  }
  EXPECT_EQ(shape.allocator.live(), 0);
}

TEST(FaceSlimming, ReportsWhatHappened) {
  struct Case {
    const char *name;
    std::int32_t frameValid;
    bool eyes;
    BeautyPixelFormat format;
    bool allocator;
    FaceEngineStatus status;
  };
  const Case cases[] = {
      {"done", 1, true, BeautyFormat_Planar420, true, FaceStatus_Ok},
      {"a frame flag other than 1 is not valid", 2, true, BeautyFormat_Planar420, true, FaceStatus_NothingFound},
      {"no eye boxes", 1, false, BeautyFormat_Planar420, true, FaceStatus_NothingFound},
      {"the rendering's refusal is reported", 1, true, BeautyFormat_Planar444, true, FaceStatus_BadArgument},
      {"no allocator", 1, true, BeautyFormat_Planar420, false, FaceStatus_Failed},
  };
  for (const Case &c : cases) {
    ShapeImage picture(c.format, 600, 800);
    picture.paint([](std::int32_t x, std::int32_t y) { return portraitColour(x, y, {300, 400}, 150, 200); });
    const ShapeImage before(picture);
    ShapeLibrary shape(picture.image);
    // addFace returns the cached entry itself, so the flag set here reaches the library without
    // another sync. The same holds for work[0], which is changed in place.
    shape.addFace({1, {150, 200, 300, 400}, {240, 350}, {360, 350}, 40, 12}).faceShape.valid = c.frameValid;
    if (!c.eyes)
      shape.work[0].face.eyeBox2 = {0, 0, 0, 0};
    if (!c.allocator)
      shape.library.allocator = nullptr;
    EXPECT_EQ(Beauty_SlimFace(&shape.library), c.status) << c.name;
    // A call that does not succeed must hand the picture back unchanged, whichever condition
    // stopped it.
    if (c.status != FaceStatus_Ok) {
      EXPECT_TRUE(picture == before) << c.name;
    }
  }
}

TEST(FaceSlimming, TheMeshIsFinerTheSmallerTheFacesAndNeverBelowFourNodes) {
  struct Case {
    std::uint32_t workWidth, workHeight, width, height;
    std::int32_t side;
    std::uint32_t cols, rows;
  };
  // The rows follow the columns by the proportions of the work size, cut to a whole number: 50 x
  // 768 / 1024 = 37.5 gives 37, and 21 columns give 15. In the last case 20 x 32 / 1024 is below
  // one, so the minimum of four applies.
  const Case cases[] = {{1024, 768, 4000, 3000, 600, 21, 15}, {1024, 768, 4000, 3000, 100, 50, 37},
                        {1024, 768, 4000, 3000, 700, 20, 15}, {1024, 768, 4000, 3000, 0, 50, 37},
                        {1024, 32, 8000, 250, 30, 20, 4}};
  for (const Case &c : cases) {
    BeautyLibrary library{};
    library.bound.workWidth = c.workWidth;
    library.bound.workHeight = c.workHeight;
    library.bound.imageWidth = c.width;
    library.bound.imageHeight = c.height;
    BeautyFaceWork record{};
    record.active = 1;
    record.face.rect = {10, 10, c.side, c.side + 5};
    library.work = &record;
    library.workCount = 1;
    std::uint32_t cols = 0, rows = 0;
    Beauty_SlimMeshSize(&library, &cols, &rows);
    EXPECT_EQ(cols, c.cols) << c.side;
    EXPECT_EQ(rows, c.rows) << c.side;
  }
}

TEST(SlimDisplacement, TheReachIsTheLargestAnyTiltedFaceNeeds) {
  ShapeImage picture(BeautyFormat_Planar420, 2000, 1000);
  ShapeLibrary shape(picture.image);
  // Eyes 200 pixels apart tilted by 30 degrees; then an upright face, which alone needs none.
  shape.addFace({1, {100, 200, 500, 600}, {263, 400}, {437, 500}, 60, 20});
  shape.addFace({2, {1300, 200, 500, 600}, {1450, 450}, {1650, 450}, 60, 20});
  // The nodes all start at (0, 0), as only the reach is looked at here.
  std::vector<std::int32_t> x(50 * 25), y(50 * 25);
  Beauty_SlimFaceDisplaceMesh(&shape.library, x.data(), y.data(), 50, 25);
  // A = 200 x 255 x 160 / 256 = 31875: 31 pixels, half of them up or down at 30 degrees.
  EXPECT_EQ(shape.library.verticalReach, 14);
  // Erasing moves the upright face to the front, and the library's count is out of date until it
  // is set again. The cache still holds both faces, so it is the work list that decides which ones
  // count. The reach must drop to 0, not keep its earlier maximum.
  shape.work.erase(shape.work.begin());
  shape.library.work = shape.work.data();
  shape.library.workCount = 1;
  Beauty_SlimFaceDisplaceMesh(&shape.library, x.data(), y.data(), 50, 25);
  EXPECT_EQ(shape.library.verticalReach, 0);
}

TEST(SlimDisplacement, NodesMoveOutwardOnlyBelowTheEyesInsideTheHeadBox) {
  ShapeImage picture(BeautyFormat_Planar420, 1200, 1600);
  ShapeLibrary shape(picture.image);
  shape.addFace(uprightFace());
  const std::int32_t cols = 60, rows = 80;
  std::vector<std::int32_t> x(cols * rows), y(cols * rows);
  for (std::int32_t i = 0; i < rows; ++i)
    for (std::int32_t j = 0; j < cols; ++j) {
      x[i * cols + j] = j * 20 * 256;
      y[i * cols + j] = i * 20 * 256;
    }
  const std::vector<std::int32_t> identity = x;
  Beauty_SlimFaceDisplaceMesh(&shape.library, x.data(), y.data(), cols, rows);
  std::int32_t outward = 0;
  for (std::int32_t i = 0; i < rows; ++i)
    for (std::int32_t j = 0; j < cols; ++j) {
      const std::int32_t n = i * cols + j, px = j * 20, py = i * 20;
      ASSERT_EQ(y[n], py * 256) << "upright: no node moves up or down";
      // Columns 240 and 960 are the sides of the head box and row 700 is the eye line. The box
      // ends at row 1280, so 1300 is the first row of nodes below it.
      if (py <= 700 || py >= 1300 || px <= 240 || px >= 960) {
        ASSERT_EQ(x[n], identity[n]) << "node " << px << "," << py;
        continue;
      }
      if (px < 600) {
        ASSERT_LE(x[n], identity[n]) << px << "," << py;
      } else if (px > 600) {
        ASSERT_GE(x[n], identity[n]) << px << "," << py;
      }
      outward += x[n] != identity[n];
    }
  // The checks above also accept a node that did not move, so a step that did nothing would pass
  // them. Of the 35 x 29 = 1015 nodes within the limits, more than 200 have to move.
  EXPECT_GT(outward, 200);
}

// The eyes of the first face coincide and those of the second are one pixel apart; neither may
// shift a node in x or y.
TEST(SlimDisplacement, FacesWithoutAnEyeDistanceAreLeftAlone) {
  ShapeImage picture(BeautyFormat_Planar420, 800, 800);
  ShapeLibrary shape(picture.image);
  shape.addFace({1, {200, 200, 400, 400}, {400, 350}, {400, 350}, 60, 20});
  shape.addFace({2, {200, 200, 400, 400}, {400, 350}, {401, 350}, 60, 20});
  std::vector<std::int32_t> x(40 * 40), y(40 * 40);
  for (std::size_t i = 0; i < x.size(); ++i) {
    x[i] = std::int32_t(i % 40) * 20 * 256;
    y[i] = std::int32_t(i / 40) * 20 * 256;
  }
  const std::vector<std::int32_t> ix = x, iy = y;
  Beauty_SlimFaceDisplaceMesh(&shape.library, x.data(), y.data(), 40, 40);
  EXPECT_EQ(x, ix);
  EXPECT_EQ(y, iy);
}

TEST(SlimDisplacement, ProfileAndWeightsRiseToTheirPeaksAndFallAway) {
  ShapeAllocator allocator;
  std::int32_t *p = Beauty_SlimProfile(allocator.get(), 160, 1 << 30);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[0], 0);
  // Profile values count in 1/1024 pixel, so a third of the 160 pixel span is 54613. With 1 << 30
  // as the third argument the peak must come within one per cent of that bound without passing it.
  const std::int32_t a = 160 * 1024 / 3;
  const std::int32_t peak = std::int32_t(std::max_element(p, p + 160) - p);
  EXPECT_NEAR(peak, 100, 1) << "the peak lies at 10/16 of the span";
  EXPECT_LE(p[peak], a) << "at most a third of the span";
  EXPECT_GT(p[peak], a * 99 / 100);
  EXPECT_NEAR(p[150], a / 4, a / 20) << "a quarter of the peak at 15/16";
  // The table belongs to the caller and goes back to the allocator it came from, or the live count
  // at the end would not be zero.
  Beauty_Free(allocator.get(), p);
  struct Case {
    std::int32_t depth, weight;
  };
  // The weight climbs to 1024 at depth 682, about two thirds of the way, is back at 0 at 1024 and
  // stays 0 beyond either end, negative depths included.
  for (const Case &c : {Case{0, 0}, Case{681, 1022}, Case{682, 1024}, Case{1024, 0}, Case{3000, 0}, Case{-5, 0}})
    EXPECT_EQ(Beauty_SlimDepthWeight(c.depth), c.weight) << c.depth;
  std::int32_t curve[256];
  Beauty_SlimVerticalCurve(curve);
  EXPECT_EQ(curve[0], 0);
  EXPECT_EQ(curve[255], 1023);
  EXPECT_TRUE(std::is_sorted(curve, curve + 256));
  EXPECT_EQ(allocator.live(), 0);
}

} // namespace

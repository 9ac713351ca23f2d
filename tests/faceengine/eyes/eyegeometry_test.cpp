/*
 * Checks integer geometry and luma statistics around the eyes against values that can be worked
 * out by hand. The angle, curve and template tests need only bare points; the template fit reads
 * the eye corners and writes its grid into the same landmark array. The last two tests take a
 * picture from EyeScene and pass a box over it to the luma functions, checking the returned status
 * as well as the value.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "faceengine/eyes/eyegeometry.h"
#include "faceengine/eyes/eyeluma.h"
#include "tests/faceengine/eyes/eyetestkit.h"

namespace {

struct AngleCase {
  // The expected angle runs from the fixed point (100, 50) to q, in whole degrees.
  const char *name;
  VTL_POINT q;
  std::int32_t angle;
};

// Image y grows downward, so a point below gives +90 and one above -90; straight left must be 180,
// not -180.
TEST(EyeGeometry, DirectionAngleOfTheFourAxesAndOfCoincidentPoints) {
  const AngleCase cases[] = {
      {"right", {110, 50}, 0},    {"below", {100, 60}, 90},     {"left", {90, 50}, 180},
      {"above", {100, 40}, -90},  {"down-right", {110, 60}, 45}, {"coincident", {100, 50}, 0},
  };
  for (const AngleCase &c : cases)
    EXPECT_EQ(Beauty_PointAngleDegrees({100, 50}, c.q), c.angle) << c.name;
}

TEST(EyeGeometry, CurveOverCollinearEvenPointsKeepsItsPointsInOrderBetweenTheEnds) {
  const VTL_POINT control[4] = {{0, 10}, {70, 10}, {140, 10}, {210, 10}};
  VTL_POINT out[6];
  Beauty_CatmullRomResample(control, out, 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_GT(out[i].x, i ? out[i - 1].x : 0) << i;
    EXPECT_LT(out[i].x, 210) << i;
    EXPECT_EQ(out[i].y, 10) << i;
    // Coordinates are whole pixels, so a mirrored pair may miss 210 by one.
    EXPECT_NEAR(out[i].x + out[5 - i].x, 210, 1) << "symmetric about the middle: " << i;
  }
  // The middle chord is straight and evenly parameterised.
  EXPECT_EQ(out[2].x, 90);
  // Six samples strictly between the ends cut the span into seven: 210 * 3 / 7 = 90 and 210 * 4 /
  // 7 = 120.
  EXPECT_EQ(out[3].x, 120);
}

TEST(EyeGeometry, CoincidentControlPointsGiveCopiesOfThePoint) {
  const VTL_POINT control[4] = {{5, 7}, {5, 7}, {5, 7}, {5, 7}};
  // Zeroed first, so a sample left unwritten shows as 0 instead of 5 or 7.
  VTL_POINT out[6] = {};
  Beauty_CatmullRomResample(control, out, 6);
  for (const VTL_POINT &p : out) {
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 7);
  }
}

TEST(EyeGeometry, LevelEyesGetAGridFromAboveTheLidToBelowIt) {
  std::vector<VTL_POINT> p = eyeLandmarks({{200, 300}, {400, 300}, 100});
  Beauty_FitTemplateToEye(p.data());
  // d = 100: top row 58 above the corner line, bottom row 35 below, outer end 23 beyond corner 15.
  EXPECT_EQ(p[112].x, 150 - 23);
  EXPECT_EQ(p[112].y, 300 - 58);
  // The inner end stops at corner 12, 200 + 100 / 2, without the overhang of the outer end.
  EXPECT_EQ(p[119].x, 250);
  EXPECT_EQ(p[119].y, 242);
  EXPECT_EQ(p[121].y, 335);
  EXPECT_EQ(p[120].x, 127);
  EXPECT_EQ(p[120].y, 300);
  for (int k = 113; k <= 118; ++k)
    EXPECT_TRUE(p[k].x > p[k - 1].x && p[k].y == 242) << k;
  // The second eye reaches outward beyond its outer corner 21.
  EXPECT_EQ(p[169].x, 450 + 23);
  EXPECT_EQ(p[162].x, 350);
  EXPECT_EQ(p[178].y, 335);
}

TEST(EyeGeometry, LandmarkBoxStaysInsideTheImage) {
  EyeScene scene(200, 100);
  std::vector<VTL_POINT> p(FaceLandmarkPoints);
  const std::int32_t indices[3] = {1, 2, 3};
  // Point 2 passes the right edge by 30 and point 3 the bottom by 20, so both far sides must be
  // cut.
  p[1] = {150, 40};
  p[2] = {230, 60};
  p[3] = {180, 120};
  BeautyRect box;
  Beauty_LandmarkBoundingBox(200, 100, indices, 3, p.data(), &box);
  EXPECT_EQ(box.x + box.width, 200) << "ends at the last column";
  EXPECT_EQ(box.y + box.height, 100);
  std::int32_t value = -1;
  EXPECT_EQ(Beauty_RegionLumaPercentile(&scene.library, &scene.picture.image, &box, 4, &value), FaceStatus_Ok);
  EXPECT_EQ(value, 161);

  p[1] = {250, 10};
  p[2] = {260, 20};
  p[3] = {255, 30};
  Beauty_LandmarkBoundingBox(200, 100, indices, 3, p.data(), &box);
  EXPECT_EQ(box.width, 0) << "points wholly past the right edge";
  value = -1;
  EXPECT_EQ(Beauty_RegionLumaPercentile(&scene.library, &scene.picture.image, &box, 4, &value),
            FaceStatus_BadArgument);
  EXPECT_EQ(value, -1) << "the output is not written";
}

TEST(EyeGeometry, LumaPercentileCountsTheDarkestShare) {
  EyeScene scene(100, 10);
  // Luma equals the column, so each value holds 10 of the 1000 samples: columns 0 to 3 make up the
  // darkest 4 %, columns 96 to 99 the brightest.
  for (std::int32_t x = 0; x < 100; ++x)
    for (std::int32_t y = 0; y < 10; ++y)
      scene.picture.setLuma(x, y, static_cast<std::uint8_t>(x));
  const BeautyRect all{0, 0, 100, 10};
  std::int32_t value = 0;
  ASSERT_EQ(Beauty_RegionLumaPercentile(&scene.library, &scene.picture.image, &all, 4, &value), FaceStatus_Ok);
  EXPECT_EQ(value, 4) << "4 % of the samples lie below 4";
  ASSERT_EQ(Beauty_RegionLumaPercentile(&scene.library, &scene.picture.image, &all, 0, &value), FaceStatus_Ok);
  EXPECT_EQ(value, 0);
  ASSERT_EQ(Beauty_RegionBrightLevel(scene.library.allocator, &scene.picture.image, &all, &value), FaceStatus_Ok);
  EXPECT_EQ(value, 95) << "4 % of the samples lie above 95";
  // The copy shares the picture's planes; only the format differs, so the refusal rests on that
  // field alone.
  BeautyImage rgb = scene.picture.image;
  rgb.format = BeautyFormat_Rgb24;
  EXPECT_EQ(Beauty_RegionLumaPercentile(&scene.library, &rgb, &all, 4, &value), FaceStatus_Unsupported);
}

} // namespace

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "faceengine/eyes/eyefeatures.h"
#include "faceengine/eyes/eyelashline.h"
#include "tests/faceengine/eyes/eyetestkit.h"

namespace {

// The lash line of a closed eye of width w around c: a dark band sagging a little below the corner line.
std::int32_t lashY(VTL_POINT c, std::int32_t w, std::int32_t x) {
  const double u = 2.0 * (x - c.x) / w;
  return c.y + static_cast<std::int32_t>(std::lround(0.06 * w * (1.0 - u * u)));
}

// Paints a closed eye (lid skin with a dark lash line between the corners) and returns its landmarks
// as a locator places them on such an eye: the corners on the line's ends, the upper-lid points on the
// lid 0.15 w above the corner line, the lower-lid points 0.15 w below it.
std::vector<VTL_POINT> closedEyes(EyePicture &picture, const EyeFace &f) {
  const std::int32_t w = f.eyeWidth;
  for (const VTL_POINT c : {f.eye1, f.eye2})
    for (std::int32_t x = c.x - w / 2; x <= c.x + w / 2; ++x)
      for (std::int32_t y = lashY(c, w, x) - w / 25; y <= lashY(c, w, x) + w / 25; ++y)
        picture.setLuma(x, y, 40);
  std::vector<VTL_POINT> p = eyeLandmarks(f);
  for (const auto &[upper, lower, centre] :
       {std::tuple{16, 14, f.eye1}, {17, 13, f.eye1}, {19, 23, f.eye2}, {20, 22, f.eye2}}) {
    p[static_cast<std::size_t>(upper)].y = centre.y - w * 15 / 100;
    p[static_cast<std::size_t>(lower)].y = centre.y + w * 15 / 100;
  }
  return p;
}

TEST(LashLine, TheOpeningOfAClosedEyeIsTheGapUnderItsLashLineAndAnOpenEyeKeepsItsLids) {
  EyePicture picture(480, 300);
  const EyeFace f{{150, 150}, {330, 150}, 90};
  std::vector<VTL_POINT> closed = closedEyes(picture, f);
  // The lids' landmarks 0.3 w apart, but the lash line meets the lower lid 0.15 w below the corners' line
  // less its sag and a little.
  for (bool second : {false, true}) {
    const std::int32_t opening = Beauty_EyeOpening(&picture.image, closed.data(), second);
    EXPECT_GE(opening, 1024 * 9 / 100) << second;
    EXPECT_LE(opening, 1024 * 15 / 100) << second;
  }
  // The painted open eyes of the kit: lids 0.17 w (15 px) above and 0.12 w (10 px) below the corners.
  EyeScene open(480, 300);
  open.addFace(f);
  for (bool second : {false, true})
    EXPECT_NEAR(Beauty_EyeOpening(&open.picture.image, open.landmarks[0]->data(), second), 25 * 1024 / 90, 1);
  // Coincident corners have no width to measure against.
  std::vector<VTL_POINT> flat(FaceLandmarkPoints);
  EXPECT_EQ(Beauty_EyeOpening(&picture.image, flat.data(), false), -1);
}

TEST(LashLine, TheLidPointsOfAClosedEyeMoveDownOntoItsLashLine) {
  EyePicture picture(480, 300);
  const EyeFace f{{150, 150}, {330, 150}, 90};
  std::vector<VTL_POINT> p = closedEyes(picture, f);
  for (bool second : {false, true}) {
    VTL_POINT c[4];
    Beauty_UpperLashControls(&picture.image, p.data(), second, c);
    EXPECT_EQ(c[0].x, p[second ? 18 : 15].x);
    EXPECT_EQ(c[3].y, p[second ? 21 : 12].y) << "the corners stay";
    for (int i = 1; i <= 2; ++i) {
      // The top edge of the line, 0.04 w above its middle, within a pixel or two.
      const std::int32_t edge = lashY(second ? f.eye2 : f.eye1, 90, c[i].x) - 90 / 25;
      EXPECT_NEAR(c[i].y, edge, 2) << (second ? "second" : "first") << " eye, point " << i;
    }
  }
  // Mascara and eyeliner bend their templates along the curves written here.
  BeautyLibrary library{};
  library.bound.region.image = picture.image;
  BeautyFaceWork face{};
  face.landmarks = p.data();
  face.landmarkCount = FaceLandmarkPoints;
  ASSERT_EQ(Beauty_EyelinerCurves(&library, &face), FaceStatus_Ok);
  for (std::int32_t i = 0; i < 6; ++i) {
    EXPECT_NEAR(p[100 + static_cast<std::size_t>(i)].y, lashY(f.eye1, 90, p[100 + static_cast<std::size_t>(i)].x), 6) << i;
    EXPECT_NEAR(p[150 + static_cast<std::size_t>(i)].y, lashY(f.eye2, 90, p[150 + static_cast<std::size_t>(i)].x), 6) << i;
  }
}

TEST(LashLine, OpenEyesAndUnreadablePicturesKeepTheirLandmarks) {
  // Open eyes whose upper-lid points lie on their dark lash line: dark, light and small black irises.
  for (const EyeFace &f : {EyeFace{{150, 150}, {330, 150}, 90}, EyeFace{{150, 150}, {330, 150}, 90, 0, 160},
                           EyeFace{{150, 150}, {330, 150}, 40, 0, 20}}) {
    EyeScene scene(480, 300);
    scene.addFace(f);
    const VTL_POINT *p = scene.work[0].landmarks;
    for (bool second : {false, true}) {
      VTL_POINT c[4];
      Beauty_UpperLashControls(&scene.picture.image, p, second, c);
      const std::int32_t order[2][4] = {{15, 16, 17, 12}, {18, 19, 20, 21}};
      for (int i = 0; i < 4; ++i) {
        const std::int32_t at = order[second][i];
        EXPECT_EQ(c[i].x, p[at].x) << "iris " << f.irisLuma << " point " << at;
        EXPECT_EQ(c[i].y, p[at].y) << "iris " << f.irisLuma << " point " << at;
      }
    }
  }
  // A closed eye in a picture without a luma plane to read, and without one at all.
  EyePicture picture(480, 300);
  std::vector<VTL_POINT> p = closedEyes(picture, {{150, 150}, {330, 150}, 90});
  BeautyImage rgb = picture.image;
  rgb.format = BeautyFormat_Rgb24;
  for (const BeautyImage *image : {static_cast<const BeautyImage *>(&rgb), static_cast<const BeautyImage *>(nullptr)}) {
    VTL_POINT c[4];
    Beauty_UpperLashControls(image, p.data(), false, c);
    EXPECT_EQ(c[1].y, p[16].y);
    EXPECT_EQ(c[2].y, p[17].y);
  }
}

TEST(LashLine, MascaraOnAClosedEyeDarkensAlongItsLashLineNotTheLid) {
  EyeScene scene(480, 300);
  const EyeFace f{{150, 150}, {330, 150}, 90};
  scene.addFace(f);
  // Repaint the eyes closed: lid skin with the lash line, and the locator's landmarks for it.
  for (std::int32_t y = 0; y < 300; ++y)
    for (std::int32_t x = 0; x < 480; ++x)
      scene.picture.setLuma(x, y, 160);
  const std::vector<VTL_POINT> closed = closedEyes(scene.picture, f);
  std::copy(closed.begin(), closed.end(), scene.work[0].landmarks);
  scene.library.config.mascaraLevel = 255;
  scene.library.config.mascaraStyle1 = 1;
  scene.library.config.mascaraStyle2 = 1;
  const std::vector<std::uint8_t> before = scene.picture.bytes();
  ASSERT_EQ(Beauty_ApplyMascara(&scene.library), FaceStatus_Ok);
  // The upper lashes root at the lash line and grow up over the lid: the band just above the line
  // darkens. Rooted at the landmarks they would leave it clear (the template is empty inside the eye).
  std::int32_t atRoots = 0;
  for (const auto &[x, y] : scene.picture.changedLuma(before)) {
    const VTL_POINT c = x < 240 ? f.eye1 : f.eye2;
    const std::int32_t lash = lashY(c, 90, x) - 90 / 25;
    if (std::abs(x - c.x) <= 20 && y < lash && y >= lash - 6)
      ++atRoots;
  }
  EXPECT_GT(atRoots, 40);
}

TEST(LashLine, EyeshadowOnAClosedEyeColoursTheLidDownToTheLashLine) {
  EyeScene scene(480, 300, BeautyFormat_Planar444);
  const EyeFace f{{150, 150}, {330, 150}, 90};
  scene.addFace(f);
  for (std::int32_t y = 0; y < 300; ++y)
    for (std::int32_t x = 0; x < 480; ++x)
      scene.picture.setLuma(x, y, 160);
  const std::vector<VTL_POINT> closed = closedEyes(scene.picture, f);
  std::copy(closed.begin(), closed.end(), scene.work[0].landmarks);
  BeautyConfigState &c = scene.library.config;
  c.eyeshadowLevel = 255;
  c.eyeshadowType = 1;
  for (int k = 0; k < 3; ++k) {
    c.eyeshadowColours[3 * k] = 90;
    c.eyeshadowColours[3 * k + 1] = 170;
    c.eyeshadowColours[3 * k + 2] = 110;
  }
  const std::vector<std::uint8_t> before = scene.picture.bytes();
  ASSERT_EQ(Beauty_ApplyEyeshadow(&scene.library), FaceStatus_Ok);
  // The lid between the landmarks' lid line and the lash line is lid, not the inside of an open eye.
  std::int32_t onLowerLid = 0;
  for (const auto &[x, y] : scene.picture.changedLuma(before)) {
    const VTL_POINT e = x < 240 ? f.eye1 : f.eye2;
    if (std::abs(x - e.x) <= 20 && y > e.y - 90 * 15 / 100 + 3 && y < lashY(e, 90, x) - 90 / 25 - 2)
      ++onLowerLid;
  }
  EXPECT_GT(onLowerLid, 100);
}

} // namespace

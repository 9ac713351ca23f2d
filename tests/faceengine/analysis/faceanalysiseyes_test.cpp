#include <gtest/gtest.h>

#include <cstdlib>

#include "faceengine/analysis/faceanalysis.h"
#include "tests/faceengine/analysis/analysistestkit.h"
#include "tests/faceengine/analysis/shapefixture.h"

namespace {

// A face with eyes 200 pixels apart at (200, 180) and (400, 180) on a skin ellipse, each eye drawn
// with an iris of radius 19 about its landmark centre.
TEST(FaceAnalysisOfDrawnEyes, AcceptsBothIrisesAndMeasuresTheFaceShape) {
  TestLibrary t;
  TestPicture picture(600, 520, 128);
  drawSkinEllipse(picture, 300, 280, 190, 230);
  GeneratedFace generated(5, 200, 400, 180);
  for (const BeautyRect &box : {generated.face.eyeBox1, generated.face.eyeBox2})
    drawEye(picture, {box.width / 2, box.height / 2, 19, 46, 16},
            [&box](std::int32_t x, std::int32_t y, std::int32_t *u, std::int32_t *v) {
              *u = x - box.x;
              *v = y - box.y;
            });
  ASSERT_EQ(t.library.operations->analyseFaces(&t.library, &picture.image, &generated.face, 1, nullptr),
            FaceStatus_Ok);
  ASSERT_EQ(t.library.cacheCount, 1);
  const BeautyFaceAnalysis &entry = t.entries()[0];
  EXPECT_EQ(entry.eyesFound, 1);
  const BeautyRect &rect = generated.face.rect;
  // Accepted eye records are face-relative.
  EXPECT_LE(std::abs(entry.eyes[0].centreX - (200 - rect.x)), 2) << entry.eyes[0].centreX;
  EXPECT_LE(std::abs(entry.eyes[0].centreY - (180 - rect.y)), 2) << entry.eyes[0].centreY;
  EXPECT_LE(std::abs(entry.eyes[1].centreX - (400 - rect.x)), 2) << entry.eyes[1].centreX;
  EXPECT_LE(std::abs(entry.eyes[0].radius - 19), 2);
  EXPECT_LE(std::abs(entry.eyes[1].radius - 19), 2);
  EXPECT_TRUE(entry.readyFeatures & BeautyFeature_EyeEnlargement);
  EXPECT_EQ(entry.faceShape.valid, 1);
  EXPECT_TRUE(entry.readyFeatures & BeautyFeature_FaceSlimming);
  // The sides lie within the skin ellipse, beyond 1.5 eye distances.
  EXPECT_LE(entry.faceShape.sideLeft, -300 + 190 + 10);
  EXPECT_GE(entry.faceShape.sideLeft, -300);
  EXPECT_GE(entry.faceShape.sideRight, 300 - 190 - 10);
  EXPECT_LE(entry.faceShape.sideRight, 300);
}

} // namespace

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ivtlplatform.h"
#include "tests/platform/fixtures/platform_fixtures.h"
#include "tests/platform/fixtures/reader_fixtures.h"
#include "tests/support/tempdir.h"

namespace {

std::string portraitPath() {
  return (std::filesystem::path(VTL_TEST_DATA_DIR).parent_path().parent_path() /
          "engines/data/astronaut-384.jpg")
      .string();
}

TEST(PlatformFaces, APreviewPlatformListsThePortraitsFaceAndTakesAPlacedOne) {
  PlatformPtr platform = makePlatform(VTL_PLUGIN_DIR, true, true);
  ASSERT_NE(platform, nullptr);
  ASSERT_EQ(platform->loadImage(portraitPath().c_str(), nullptr, 1200, nullptr, nullptr, nullptr), 0);
  VTL_FACE *faces = nullptr;
  int count = 0;
  ASSERT_EQ(platform->getBeautifyFaces(&faces, &count), 0);
  ASSERT_EQ(count, 1);
  EXPECT_GT(faces[0].width, 50);
  EXPECT_NE(faces[0].eye1.x, 0);

  // A face placed by two eyes joins the list with its box made from them.
  VTL_FACE placed;
  placed.id = 2;
  placed.eye1 = {40, 300};
  placed.eye2 = {80, 300};
  VTLPlatform_FaceBoxFromEyes(&placed);
  EXPECT_EQ(platform->addBeautifyFaces(&placed, 1), 0);
  ASSERT_EQ(platform->getBeautifyFaces(&faces, &count), 0);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(faces[1].id, 2);
  EXPECT_EQ(faces[1].width, 88);

  // Moving an eye moves the box; the face keeps its id.
  VTL_FACE moved = faces[1];
  moved.eye2 = {120, 300};
  EXPECT_EQ(platform->setBeautifyFace(&moved), 0);
  ASSERT_EQ(platform->getBeautifyFaces(&faces, &count), 0);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(faces[1].id, 2);
  EXPECT_EQ(faces[1].width, 176);

  EXPECT_EQ(platform->redetectBeautifyFaces(), 0);
  ASSERT_EQ(platform->getBeautifyFaces(&faces, &count), 0);
  EXPECT_EQ(count, 1);
}

TEST(PlatformFaces, AFaceFreePhotoHasNoFacesButTheEngineTakesPlacedOnes) {
  TempDir folder;
  const std::string photo = folder.file("plain.jpg");
  ASSERT_TRUE(writePhotoJpeg(photo, 400, 300));
  PlatformPtr platform = makePlatform(VTL_PLUGIN_DIR, true, true);
  ASSERT_NE(platform, nullptr);
  ASSERT_EQ(platform->loadImage(photo.c_str(), nullptr, 1200, nullptr, nullptr, nullptr), 0);
  VTL_FACE *faces = nullptr;
  int count = 5;
  EXPECT_EQ(platform->getBeautifyFaces(&faces, &count), -1);
  EXPECT_EQ(count, 0);
  VTL_FACE placed;
  placed.id = 1;
  placed.eye1 = {100, 100};
  placed.eye2 = {150, 100};
  EXPECT_EQ(platform->addBeautifyFaces(&placed, 1), 0);
  ASSERT_EQ(platform->getBeautifyFaces(&faces, &count), 0);
  EXPECT_EQ(count, 1);
}

} // namespace

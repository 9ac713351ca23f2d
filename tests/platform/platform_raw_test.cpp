/*
 * Feeds DNG files written by the fixtures through the platform's raw path, from loading to a saved
 * JPEG and a thumbnail. Set-up obtains the raw library handle and a new platform, and a failure
 * there keeps the test body from running. The handle is not stored in the platform by the tests:
 * they pass it again with each load, correction or thumbnail call.
 */
#include <gtest/gtest.h>

#include "platform/raw/vtlrawengine.h"
#include "tests/platform/fixtures/platform_fixtures.h"
#include "tests/platform/fixtures/raw_fixtures.h"
#include "tests/platform/fixtures/writer_fixtures.h"
#include "tests/support/tempdir.h"

namespace {

class PlatformRaw : public ::testing::Test {
protected:
  void SetUp() override {
    m_raw = processRawLibrary(VTL_PLUGIN_DIR);
    ASSERT_NE(m_raw, nullptr) << "ravlisksdk.so in " << VTL_PLUGIN_DIR;
    m_platform = makePlatform(VTL_PLUGIN_DIR);
    ASSERT_NE(m_platform, nullptr);
  }
  // Declared ahead of the platform, so it is destroyed after it and the files outlast their user.
  TempDir m_folder;
  void *m_raw = nullptr;
  PlatformPtr m_platform;
};

TEST_F(PlatformRaw, RawNamesAreDevelopedAndGiveTheirCameraAndLens) {
  rawtest::DngSpec spec;
  // The second name has no extension, so the DNG must be taken as raw without a hint from its
  // name.
  for (const char *name : {"shot.dng", "shot"}) {
    const std::string path = m_folder.file(name);
    ASSERT_TRUE(rawtest::writeDng(path, spec));
    ASSERT_EQ(m_platform->loadImage(path.c_str(), nullptr, 1200, nullptr, m_raw, nullptr), 0) << name;
    bool isRaw = false;
    std::string camera;
    std::string lens;
    int width = 0;
    int height = 0;
    ASSERT_EQ(m_platform->getSourceInfo(&isRaw, &camera, &lens, &width, &height), 0);
    EXPECT_TRUE(isRaw) << name;
    EXPECT_EQ(camera, "Testmaker Cam 1");
    EXPECT_EQ(lens, "Test 50mm F1.8");
    EXPECT_GT(width, 0);
  }
}

TEST_F(PlatformRaw, RawFileIsSavedAsJpegWithItsExifAndGivesAThumbnail) {
  rawtest::DngSpec spec;
  const std::string path = m_folder.file("shot.dng");
  ASSERT_TRUE(rawtest::writeDng(path, spec));
  ParamSet set = ParamSet::exposure(80);
  const std::string target = m_folder.file("shot.jpg");
  ASSERT_EQ(m_platform->correctFile(path.c_str(), target.c_str(), &set.view(), 1, nullptr, nullptr, true,
                                    "Test", nullptr, nullptr, 0, 0, m_raw, nullptr),
            0);
  EXPECT_TRUE(writertest::decodeJpeg(target).ok);
  // The camera make has to survive the way from the DNG into the metadata of the written JPEG.
  Exiv2::ExifData exif = writertest::readExif(target);
  EXPECT_EQ(exif["Exif.Image.Make"].toString(), "Testmaker");

  ImageDescriptor thumbnail;
  int orientation = 0;
  ASSERT_EQ(m_platform->loadThumbnail(path.c_str(), 200, &thumbnail, &orientation, m_raw), 0);
  EXPECT_GT(thumbnail.width, 0);
  EXPECT_EQ(orientation, 1);
  EXPECT_EQ(m_platform->releaseImage(&thumbnail), 0);
}

} // namespace

#include <gtest/gtest.h>

#include "platform/pipeline/maskoverlay.h"
#include "tests/platform/fixtures/platform_fixtures.h"
#include "tests/platform/fixtures/reader_fixtures.h"
#include "tests/support/tempdir.h"

namespace {

class PlatformHandedOut : public ::testing::Test {
protected:
  void SetUp() override {
    m_platform = makePlatform(VTL_PLUGIN_DIR);
    ASSERT_NE(m_platform, nullptr);
  }
  TempDir m_folder;
  PlatformPtr m_platform;
};

TEST_F(PlatformHandedOut, JpegThumbnailIsTheUprightPreviewAndIsReleasedOnce) {
  const std::string path = m_folder.file("turned.JPG");
  ASSERT_TRUE(writePhotoJpeg(path, 1600, 800, 6));
  ImageDescriptor thumbnail;
  int orientation = 0;
  ASSERT_EQ(m_platform->loadThumbnail(path.c_str(), 160, &thumbnail, &orientation, nullptr), 0);
  // Turned upright by the reader and at the preview size whatever size was asked for.
  EXPECT_EQ(orientation, 1);
  EXPECT_EQ(thumbnail.width, 600);
  EXPECT_EQ(thumbnail.height, 1200);
  EXPECT_EQ(thumbnail.pixelStep, 3);
  EXPECT_TRUE(thumbnail.swapRB);
  ASSERT_NE(thumbnail.channels[0], nullptr);
  EXPECT_EQ(m_platform->releaseImage(&thumbnail), 0);
  EXPECT_EQ(thumbnail.channels[0], nullptr);
  EXPECT_EQ(m_platform->releaseImage(&thumbnail), 0);

  // Other standard files are read the same way; what no reader takes fails and hands out nothing.
  const std::string png = m_folder.file("small.png");
  ASSERT_TRUE(writePng(png, RgbImage::filled(40, 30, 10, 20, 30), 8));
  ImageDescriptor small;
  ASSERT_EQ(m_platform->loadThumbnail(png.c_str(), 500, &small, &orientation, nullptr), 0);
  EXPECT_EQ(small.width, 40);
  const std::string broken = m_folder.file("broken.jpg");
  ASSERT_TRUE(writeFileBytes(broken, {0xFF, 0xD8, 0xFF}));
  ImageDescriptor none;
  EXPECT_EQ(m_platform->loadThumbnail(broken.c_str(), 500, &none, &orientation, nullptr), -1);
  EXPECT_EQ(none.channels[0], nullptr);
  // small is left for the platform's release to free.
}

// Overlay bytes of a pixel: blue, green, red, alpha in memory order.
const std::uint8_t *pixelAt(const ImageDescriptor &image, int x, int y) {
  return image.channels[0] + y * image.stride + x * 4;
}

struct Overlays {
  ImageDescriptor first;
  ImageDescriptor second;
};

TEST_F(PlatformHandedOut, MaskOverlaysColourTheirLayersAndClampTheSize) {
  ParamSet set;
  // Layer 1 radial in the middle, invert off: drawn inverted, so the layer shows inside the ellipse.
  set.masks[1].type = 2;
  set.masks[1].width = 0.4f;
  set.masks[1].height = 0.4f;
  set.masks[1].feather = 0.0f;
  // Layer 2 graduated from the top.
  set.masks[2].type = 3;
  set.masks[2].height = 0.0f;
  set.masks[2].feather = 0.2f;
  struct Case {
    int size;
    int expected;
  };
  for (const Case &c : {Case{20, 64}, Case{5000, 1024}, Case{256, 256}}) {
    Overlays out;
    ASSERT_EQ(m_platform->getMaskOverlays(&out.first, &out.second, &set.view(), 1, 2, 1.0f, c.size, 1), 0);
    EXPECT_EQ(out.first.width, c.expected);
    EXPECT_EQ(out.first.height, c.expected);
    EXPECT_EQ(out.second.width, c.expected);
    EXPECT_EQ(out.first.stride, 4 * c.expected);
    EXPECT_TRUE(out.first.hasAlpha);
    EXPECT_FALSE(out.first.swapRB);
    const int middle = c.expected / 2;
    // First layer in red (third byte) with matching alpha, half intensity inside, nothing at the corner.
    const std::uint8_t *inside = pixelAt(out.first, middle, middle);
    EXPECT_EQ(inside[0], 0);
    EXPECT_EQ(inside[1], 0);
    EXPECT_EQ(inside[2], 127);
    EXPECT_EQ(inside[3], 127);
    EXPECT_EQ(pixelAt(out.first, 1, 1)[3], 0);
    // Second layer in blue (first byte): the top rows are covered, the bottom ones not.
    const std::uint8_t *top = pixelAt(out.second, middle, 1);
    const std::uint8_t *bottom = pixelAt(out.second, middle, c.expected - 2);
    EXPECT_EQ(top[0], 127);
    EXPECT_EQ(top[2], 0);
    EXPECT_EQ(top[3], 127);
    EXPECT_EQ(bottom[3], 0);
    EXPECT_EQ(m_platform->releaseImage(&out.first), 0);
    EXPECT_EQ(m_platform->releaseImage(&out.second), 0);
  }
  // Inverting the radial mask swaps inside and outside.
  set.masks[1].invert = true;
  Overlays inverted;
  ASSERT_EQ(m_platform->getMaskOverlays(&inverted.first, &inverted.second, &set.view(), 1, 2, 1.0f, 64, 1),
            0);
  EXPECT_EQ(pixelAt(inverted.first, 32, 32)[3], 0);
  EXPECT_EQ(pixelAt(inverted.first, 1, 1)[3], 127);
}

TEST_F(PlatformHandedOut, TurnedCropKeepsTheOverlaysAspectAndBadLayersFail) {
  ParamSet set;
  set.masks[1].type = 1;
  set.masks[2].type = 1;
  set.crop.rotation = 90.0f;
  Overlays out;
  ASSERT_EQ(m_platform->getMaskOverlays(&out.first, &out.second, &set.view(), 1, 2, 2.0f, 128, 1), 0);
  EXPECT_EQ(out.first.width, 2 * out.first.height);
  EXPECT_FLOAT_EQ(overlayMaskAspect(set.crop, 2.0f), 0.5f);
  CropFrame narrow;
  narrow.width = 0.5f;
  EXPECT_FLOAT_EQ(overlayMaskAspect(narrow, 2.0f), 1.0f);

  for (const auto &layers : {std::make_pair(1, 1), std::make_pair(-1, 2), std::make_pair(1, 4)}) {
    ImageDescriptor first;
    ImageDescriptor second;
    EXPECT_EQ(
        m_platform->getMaskOverlays(&first, &second, &set.view(), layers.first, layers.second, 1.0f, 64, 1),
        -1);
    EXPECT_EQ(first.channels[0], nullptr);
  }
}

} // namespace

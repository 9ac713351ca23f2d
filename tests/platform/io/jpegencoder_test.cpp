// The JPEG encoder: a photo encoded band by band decodes to exactly the pixels of one libjpeg pass.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/io/jpegencoder.h"
#include "tests/platform/fixtures/writer_fixtures.h"
#include "tests/support/tempdir.h"

namespace {

std::size_t restartMarkers(const std::vector<std::uint8_t> &bytes) {
  std::size_t count = 0;
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
    if (bytes[i] == 0xFF && bytes[i + 1] >= 0xD0 && bytes[i + 1] <= 0xD7)
      ++count;
  return count;
}

TEST(JpegEncoder, APhotoInBandsDecodesToThePixelsOfOnePass) {
  const struct {
    int width, height, bits;
    bool toFile;
  } cases[] = {
      {1000, 1024, 8, false}, // whole bands only
      {999, 1001, 8, true},   // odd width, a short last band, straight to a file
      {640, 2600, 16, false}, // reduced from 16 bits; more than eight bands, so the markers wrap
      {300, 200, 8, false},   // too small for bands: one pass
  };
  TempDir folder;
  ProfileBytes profile;
  profile.data.assign(3000, 0x5A);
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const ImageBuffer photo = writertest::texturedImage(c.width, c.height, c.bits);
    JpegEncodeSettings settings;
    settings.quality = 90;
    settings.iccProfile = &profile;
    std::vector<std::uint8_t> ours;
    if (c.toFile) {
      const std::string path = folder.file("photo.jpg");
      ASSERT_TRUE(writeJpegFile(path, PixelView::of(photo), settings));
      ours = readFileBytes(path);
    } else {
      ASSERT_TRUE(encodeJpegToMemory(PixelView::of(photo), settings, ours));
    }
    const writertest::Decoded mine = writertest::decodeJpeg(ours);
    const writertest::Decoded reference = writertest::decodeJpeg(writertest::plainJpeg(photo, 90));
    ASSERT_TRUE(mine.ok);
    EXPECT_TRUE(mine.rgb == reference.rgb);
    EXPECT_EQ(mine.icc, profile.data);
    EXPECT_EQ(mine.jfifDensity, 72);
    // One restart marker between every two bands.
    const int bands = (c.height + 255) / 256;
    EXPECT_EQ(restartMarkers(ours), bands >= 4 ? static_cast<std::size_t>(bands - 1) : 0u);
  }
}

} // namespace

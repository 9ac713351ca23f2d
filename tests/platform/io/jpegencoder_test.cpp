// The JPEG encoder: a photo encoded band by band decodes to exactly the pixels of one libjpeg pass, comes
// out byte for byte the same on any number of processors, and fails as a whole when one band fails.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/processors.h"
#include "platform/io/jpegencoder.h"
#include "tests/platform/fixtures/processorlimit.h"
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
  enum class Output { Memory, File, Parts };
  const struct {
    int width, height, bits;
    Output output;
  } cases[] = {
      {1000, 1024, 8, Output::Memory}, // whole bands only
      {999, 1001, 8, Output::File},    // odd width, a short last band, straight to a file
      {640, 2600, 16, Output::Parts},  // reduced from 16 bits; more than eight bands, so the markers wrap
      {300, 200, 8, Output::Parts},    // too small for bands: one pass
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
    if (c.output == Output::File) {
      const std::string path = folder.file("photo.jpg");
      ASSERT_TRUE(writeJpegFile(path, PixelView::of(photo), settings));
      ours = readFileBytes(path);
    } else if (c.output == Output::Parts) {
      EncodedJpeg parts;
      ASSERT_TRUE(encodeJpegParts(PixelView::of(photo), settings, parts));
      // Moved, as a writer holds it: the spans still point into the blocks.
      const EncodedJpeg moved = std::move(parts);
      ours = moved.head;
      for (const EncodedJpeg::Span &span : moved.tail)
        ours.insert(ours.end(), span.data, span.data + span.size);
      std::vector<std::uint8_t> whole;
      ASSERT_TRUE(encodeJpegToMemory(PixelView::of(photo), settings, whole));
      EXPECT_TRUE(ours == whole);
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

TEST(JpegEncoder, ThePhotoIsTheSameBytesOnAnyNumberOfProcessors) {
  const ImageBuffer photo = writertest::texturedImage(700, 2900, 8);
  JpegEncodeSettings settings;
  settings.quality = 90;
  // One band much slower than the others, so that the workers take the bands in another order.
  settings.failBand = [](int band) {
    if (band == 1)
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    return false;
  };
  std::vector<std::uint8_t> first;
  for (const int processors : {1, 2, usableProcessors()}) {
    SCOPED_TRACE(std::to_string(processors) + " processors");
    const ProcessorLimit limit(processors);
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(encodeJpegToMemory(PixelView::of(photo), settings, bytes));
    if (first.empty())
      first = bytes;
    EXPECT_TRUE(bytes == first);
  }
}

TEST(JpegEncoder, OneFailedBandFailsTheWholePhoto) {
  const ImageBuffer photo = writertest::texturedImage(500, 2000, 8);
  const int bands = (photo.height + 255) / 256;
  TempDir folder;
  for (const int failed : {0, 3, bands - 1}) {
    SCOPED_TRACE("band " + std::to_string(failed));
    JpegEncodeSettings settings;
    settings.failBand = [failed](int band) { return band == failed; };
    std::vector<std::uint8_t> bytes;
    EXPECT_FALSE(encodeJpegToMemory(PixelView::of(photo), settings, bytes));
    std::string error;
    EXPECT_FALSE(writeJpegFile(folder.file("photo.jpg"), PixelView::of(photo), settings, &error));
    EXPECT_NE(error.find("band " + std::to_string(failed)), std::string::npos) << error;
  }
}

} // namespace

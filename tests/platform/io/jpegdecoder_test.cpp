// The JPEG decoder on large photos, which it decodes in bands at once: the same pixels as one plain
// libjpeg pass, and damage anywhere still refused.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/io/decodedimage.h"
#include "tests/platform/fixtures/writer_fixtures.h"

namespace {

// Over 4 megapixels, at the given luma sampling.
std::vector<std::uint8_t> largeJpeg(int width, int height, int hSample, int vSample) {
  return writertest::plainJpeg(writertest::texturedImage(width, height, 8), 92, hSample, vSample);
}

TEST(JpegDecoder, ALargePhotoDecodesToThePixelsOfOnePlainPass) {
  const struct {
    int width, height, h, v;
  } cases[] = {{2400, 1801, 2, 2}, {2101, 2048, 2, 1}, {2048, 2050, 1, 1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.h) + "x" + std::to_string(c.v) + " sampling");
    const std::vector<std::uint8_t> jpeg = largeJpeg(c.width, c.height, c.h, c.v);
    DecodedImage image;
    std::string error;
    ASSERT_TRUE(decodeJpeg(jpeg.data(), jpeg.size(), kMaxImagePixels, image, error)) << error;
    const writertest::Decoded reference = writertest::decodeJpeg(jpeg);
    ASSERT_TRUE(reference.ok);
    EXPECT_TRUE(writertest::fromWorkingImage(image.image).rgb == reference.rgb);
  }
}

TEST(JpegDecoder, DamageAnywhereInALargePhotoIsRefused) {
  const std::vector<std::uint8_t> jpeg = largeJpeg(2400, 1801, 2, 2);
  std::vector<std::uint8_t> truncated(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() * 9 / 10));
  std::vector<std::uint8_t> early = jpeg, middle = jpeg;
  // A marker in the middle of the entropy data, early and half way.
  for (std::vector<std::uint8_t> *damaged : {&early, &middle}) {
    const std::size_t at = damaged == &early ? jpeg.size() / 10 : jpeg.size() / 2;
    (*damaged)[at] = 0xFF;
    (*damaged)[at + 1] = 0xD3;
  }
  for (const std::vector<std::uint8_t> *bad : {&truncated, &early, &middle}) {
    DecodedImage image;
    std::string error;
    EXPECT_FALSE(decodeJpeg(bad->data(), bad->size(), kMaxImagePixels, image, error));
    EXPECT_EQ(error.rfind("corrupt JPEG data", 0), 0u) << error;
    EXPECT_EQ(image.image.pixels, nullptr);
  }
}

} // namespace

// The JPEG decoder on large photos, which it decodes in bands at once: the same pixels as one plain
// libjpeg pass, damage anywhere still refused, and the reader's colour conversion done on the rows as
// they come giving the pixels of a conversion after the decode. A block kept from a previous photo, which
// the decoder does not clear, never lets that photo's pixels show.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/base/imagebuffer.h"
#include "platform/base/largeblock.h"
#include "platform/base/processors.h"
#include "platform/colour/colourtransform.h"
#include "platform/io/decodedimage.h"
#include "platform/io/imagereader.h"
#include "tests/platform/fixtures/processorlimit.h"
#include "tests/platform/fixtures/writer_fixtures.h"

namespace {

// Over 4 megapixels, at the given luma sampling.
std::vector<std::uint8_t> largeJpeg(int width, int height, int hSample, int vSample) {
  return writertest::plainJpeg(writertest::texturedImage(width, height, 8), 92, hSample, vSample);
}

// The banded decode gives the pixels of libjpeg's one plain pass.
void expectPixelsOfOnePlainPass(const std::vector<std::uint8_t> &jpeg) {
  DecodedImage image;
  std::string error;
  ASSERT_TRUE(decodeJpeg(jpeg.data(), jpeg.size(), kMaxImagePixels, image, error)) << error;
  const writertest::Decoded reference = writertest::decodeJpeg(jpeg);
  ASSERT_TRUE(reference.ok);
  EXPECT_TRUE(writertest::fromWorkingImage(image.image).rgb == reference.rgb);
}

TEST(JpegDecoder, ALargePhotoDecodesToThePixelsOfOnePlainPass) {
  const struct {
    int width, height, h, v;
  } cases[] = {{2400, 1801, 2, 2}, {2101, 2048, 2, 1}, {2048, 2050, 1, 1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.h) + "x" + std::to_string(c.v) + " sampling");
    expectPixelsOfOnePlainPass(largeJpeg(c.width, c.height, c.h, c.v));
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

// On two processors the two bands choose where the second begins while they decode: wherever that falls
// (it follows their speeds, so runs differ), the pixels are those of one plain pass and damage on either
// side is refused.
TEST(JpegDecoder, TwoBandsThatChooseTheirBoundaryGiveThePixelsOfOnePlainPass) {
  const ProcessorLimit two(2);
  if (usableProcessors() < 2)
    GTEST_SKIP() << "one processor: one band";
  const struct {
    int width, height, h, v;
  } cases[] = {{2400, 1801, 2, 2}, {2101, 2048, 2, 1}, {65500, 66, 2, 2}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const std::vector<std::uint8_t> jpeg = largeJpeg(c.width, c.height, c.h, c.v);
    for (int run = 0; run < 3; ++run)
      expectPixelsOfOnePlainPass(jpeg);
    for (const std::size_t at : {jpeg.size() / 10, jpeg.size() * 8 / 10}) {
      std::vector<std::uint8_t> damaged = jpeg;
      damaged[at] = 0xFF;
      damaged[at + 1] = 0xD3;
      DecodedImage image;
      std::string error;
      EXPECT_FALSE(decodeJpeg(damaged.data(), damaged.size(), kMaxImagePixels, image, error)) << at;
      EXPECT_EQ(error.rfind("corrupt JPEG data", 0), 0u) << error;
    }
  }
}

// Bands that start their decoders at restart markers, numbered again from 0 for them, must give every
// row of the one-pass decode, whatever the sampling and however the intervals fall on the rows of MCUs.
TEST(JpegDecoder, APhotoWithRestartMarkersDecodesToThePixelsOfOnePlainPass) {
  const struct {
    const char *name;
    int width, height, h, v;
    unsigned intervalTimesTwo; // in rows of MCUs, doubled
  } cases[] = {
      {"4:2:0, a row per interval", 2400, 1801, 2, 2, 2},
      {"4:2:0, 16 rows per interval", 2400, 4000, 2, 2, 32},
      {"4:2:0, one and a half rows per interval", 2400, 1801, 2, 2, 3},
      {"4:2:2, 7 rows per interval", 2101, 2048, 2, 1, 14},
      {"4:4:4, 9 rows per interval", 2048, 2050, 1, 1, 18},
      {"intervals shorter than a row, skipped to", 2400, 1801, 2, 2, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const unsigned mcusPerRow = static_cast<unsigned>((c.width + 8 * c.h - 1) / (8 * c.h));
    expectPixelsOfOnePlainPass(writertest::plainJpeg(writertest::texturedImage(c.width, c.height, 8), 92, c.h,
                                                     c.v, mcusPerRow * c.intervalTimesTwo / 2));
  }
}

TEST(JpegDecoder, DamagedRestartMarkersAreRefused) {
  const int width = 2400;
  const unsigned mcusPerRow = width / 16;
  const std::vector<std::uint8_t> jpeg =
      writertest::plainJpeg(writertest::texturedImage(width, 4000, 8), 92, 2, 2, 16 * mcusPerRow);
  std::vector<std::size_t> markers;
  for (std::size_t i = 2; i + 1 < jpeg.size(); ++i)
    if (jpeg[i] == 0xFF && jpeg[i + 1] >= 0xD0 && jpeg[i + 1] <= 0xD7)
      markers.push_back(i + 1);
  ASSERT_GE(markers.size(), 8u);
  std::vector<std::uint8_t> misnumbered = jpeg, lost = jpeg, truncated = jpeg;
  // A marker of the lower half numbered as its neighbour, and one turned into entropy data.
  const std::size_t late = markers[markers.size() * 3 / 4];
  misnumbered[late] = static_cast<std::uint8_t>(0xD0 + ((misnumbered[late] - 0xD0 + 1) & 7));
  lost[late] = 0x00;
  truncated.resize(markers[markers.size() - 2]);
  for (const std::vector<std::uint8_t> *bad : {&misnumbered, &lost, &truncated}) {
    DecodedImage image;
    std::string error;
    EXPECT_FALSE(decodeJpeg(bad->data(), bad->size(), kMaxImagePixels, image, error));
    EXPECT_EQ(error.rfind("corrupt JPEG data", 0), 0u) << error;
    EXPECT_EQ(image.image.pixels, nullptr);
  }
}

// The JPEG with an ICC profile in one APP2 segment right after its start marker.
std::vector<std::uint8_t> withProfile(const std::vector<std::uint8_t> &jpeg,
                                      const std::vector<std::uint8_t> &profile) {
  static const char tag[] = "ICC_PROFILE"; // with its closing zero
  const std::size_t length = 2 + sizeof tag + 2 + profile.size();
  std::vector<std::uint8_t> out(jpeg.size() + 2 + length);
  std::size_t at = 0;
  out[at++] = jpeg[0];
  out[at++] = jpeg[1];
  out[at++] = 0xFF;
  out[at++] = 0xE2;
  out[at++] = static_cast<std::uint8_t>(length >> 8);
  out[at++] = static_cast<std::uint8_t>(length & 0xFF);
  std::memcpy(&out[at], tag, sizeof tag);
  at += sizeof tag;
  out[at++] = 1; // segment 1 of 1
  out[at++] = 1;
  std::memcpy(&out[at], profile.data(), profile.size());
  at += profile.size();
  std::memcpy(&out[at], jpeg.data() + 2, jpeg.size() - 2);
  return out;
}

TEST(JpegDecoder, RowWorkDoesEveryRowOfABandedPhotoOnce) {
  const struct {
    int width, height;
    bool banded;
    unsigned restartRows; // rows of MCUs between restart markers, 0 for none
  } cases[] = {{2400, 1801, true, 0}, {2048, 2050, true, 0}, {640, 480, false, 0}, {2400, 1801, true, 5}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " restarts " +
                 std::to_string(c.restartRows));
    const std::vector<std::uint8_t> jpeg =
        writertest::plainJpeg(writertest::texturedImage(c.width, c.height, 8), 92, 2, 2,
                              c.restartRows * static_cast<unsigned>((c.width + 15) / 16));
    std::unique_ptr<std::atomic<int>[]> done(new std::atomic<int>[static_cast<std::size_t>(c.height)]);
    for (int y = 0; y < c.height; ++y)
      done[static_cast<std::size_t>(y)] = 0;
    DecodedRowsWork work;
    work.start = [](const DecodedImage &frame) { return frame.image.hasPixels(); };
    // Inverts each row it is given, so a row worked twice or too early shows in the pixels.
    work.rows = [&](ImageBuffer &image, int first, int end) {
      for (int y = first; y < end; ++y) {
        ++done[static_cast<std::size_t>(y)];
        for (int i = 0; i < image.width * 3; ++i)
          image.row(y)[i] = static_cast<std::uint8_t>(255 - image.row(y)[i]);
      }
    };
    DecodedImage image;
    std::string error;
    ASSERT_TRUE(decodeJpeg(jpeg.data(), jpeg.size(), kMaxImagePixels, image, error, &work)) << error;
    const bool banded = c.banded && usableProcessors() > 1;
    EXPECT_EQ(image.rowsWorked, banded);
    writertest::Decoded reference = writertest::decodeJpeg(jpeg);
    ASSERT_TRUE(reference.ok);
    for (int y = 0; y < c.height; ++y)
      ASSERT_EQ(done[static_cast<std::size_t>(y)].load(), banded ? 1 : 0) << "row " << y;
    if (banded)
      for (auto &value : reference.rgb)
        value = static_cast<std::remove_reference_t<decltype(value)>>(255 - value);
    EXPECT_TRUE(writertest::fromWorkingImage(image.image).rgb == reference.rgb);
  }
}

TEST(JpegDecoder, APhotoTakenIntoSrgbWhileItDecodesEqualsOneConvertedAfterwards) {
  const std::vector<std::uint8_t> jpeg =
      withProfile(largeJpeg(2400, 1801, 2, 2), writertest::adobeRgbProfileBytes());
  ImageReadRequest request;
  request.wantPreview = false;
  ImageReadResult result;
  ASSERT_TRUE(readImageData(jpeg.data(), jpeg.size(), request, result)) << result.error;
  EXPECT_TRUE(result.colourConverted);

  DecodedImage expected;
  std::string error;
  ASSERT_TRUE(decodeJpeg(jpeg.data(), jpeg.size(), kMaxImagePixels, expected, error)) << error;
  ASSERT_FALSE(expected.iccProfile.empty());
  ASSERT_TRUE(transformImageColour(expected.image, ColourProfileRef::fromBytes(expected.iccProfile),
                                   ColourProfileRef::srgb()));
  ASSERT_EQ(result.full8.width, expected.image.width);
  ASSERT_EQ(result.full8.height, expected.image.height);
  for (int y = 0; y < expected.image.height; ++y)
    ASSERT_EQ(std::memcmp(result.full8.row(y), expected.image.row(y),
                          static_cast<std::size_t>(expected.image.width) * 3),
              0)
        << "row " << y;
}

// Leaves a block the size of a width x height working image in the reserve, filled as a photo's pixels
// would fill it.
void leavePreviousPhoto(int width, int height) {
  ImageBuffer previous;
  ASSERT_TRUE(allocateWorkingImage(previous, width, height, 8));
  std::memset(previous.pixels, 0xA5, previous.byteSize);
  previous.releaseForReuse();
  ASSERT_GT(keptLargeBlockBytes(), 0u);
}

TEST(JpegDecoder, ABlockKeptFromAPreviousPhotoNeverShowsItsPixels) {
  // Rows with padding after their pixels; in bands, and in one pass.
  const struct { int width, height; } cases[] = {{2047, 2100}, {1301, 1100}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const std::vector<std::uint8_t> jpeg = largeJpeg(c.width, c.height, 2, 2);
    DecodedImage fresh;
    std::string error;
    ASSERT_TRUE(decodeJpeg(jpeg.data(), jpeg.size(), kMaxImagePixels, fresh, error)) << error;

    keepOfferedLargeBlocks(std::size_t(256) << 20);
    std::vector<std::uint8_t> truncated(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() * 2 / 3));
    std::vector<std::uint8_t> damaged = jpeg;
    damaged[jpeg.size() * 3 / 4] = 0xFF;
    damaged[jpeg.size() * 3 / 4 + 1] = 0xD5;
    for (const std::vector<std::uint8_t> *bad : {&truncated, &damaged}) {
      leavePreviousPhoto(c.width, c.height);
      DecodedImage image;
      EXPECT_FALSE(decodeJpeg(bad->data(), bad->size(), kMaxImagePixels, image, error));
      EXPECT_EQ(keptLargeBlockBytes(), 0u) << "the kept block was not taken";
      EXPECT_EQ(image.image.pixels, nullptr);
    }
    // A photo decoded into the kept block is the one decoded into a new block, padding and tail included.
    leavePreviousPhoto(c.width, c.height);
    DecodedImage reused;
    ASSERT_TRUE(decodeJpeg(jpeg.data(), jpeg.size(), kMaxImagePixels, reused, error)) << error;
    EXPECT_EQ(keptLargeBlockBytes(), 0u) << "the kept block was not taken";
    keepOfferedLargeBlocks(0);
    ASSERT_EQ(reused.image.byteSize, fresh.image.byteSize);
    ASSERT_EQ(reused.image.stride, fresh.image.stride);
    EXPECT_EQ(std::memcmp(reused.image.pixels, fresh.image.pixels, fresh.image.byteSize), 0);
  }
}

} // namespace

/*
 * Checks where the writer takes its pixels from and how it scales them: the crop origin, the size
 * and content of the embedded thumbnail, and the cubic scaler behind it. The writer tests send a
 * picture through writeImageFile into a temporary directory and decode the result, while the
 * scaler tests call scaleCubic directly. The pictures are synthetic, so an expected sample can be
 * worked out from its coordinates or read from the source picture.
 */
#include <gtest/gtest.h>

#include <exiv2/exiv2.hpp>

#include "platform/base/cubicscaler.h"
#include "platform/io/imagewriter.h"
#include "platform/io/jpegencoder.h"
#include "tests/platform/fixtures/writer_fixtures.h"
#include "tests/support/tempdir.h"

using namespace writertest;

namespace {

TEST(WriterGeometry, CropOriginIsTruncatedToWholePixels) {
  TempDir dir;
  const ImageBuffer image = coordinateImage(64, 48);
  ImageWriteRequest request;
  request.outputPath = dir.file("crop.png");
  request.mimeType = "image/png";
  // A fraction of 0.7 tells truncation from rounding: the crop must start at column 10, where
  // rounding would give 11.
  request.cropX = 10.7f;
  request.cropY = 20.2f;
  request.cropWidth = 30;
  request.cropHeight = 20;
  ASSERT_TRUE(writeImageFile(image, request));
  const Decoded decoded = decodePng(dir.file("crop.png"));
  ASSERT_TRUE(decoded.ok);
  ASSERT_EQ(decoded.width, 30);
  ASSERT_EQ(decoded.height, 20);
  // Blue holds the column and green the row of the source pixel.
  EXPECT_EQ(decoded.sample(0, 0, 2), 10);
  EXPECT_EQ(decoded.sample(0, 0, 1), 20);
  // The last pixel of the crop is source column 10 + 29 = 39 and source row 20 + 19 = 39.
  EXPECT_EQ(decoded.sample(29, 19, 2), 39);
  EXPECT_EQ(decoded.sample(29, 19, 1), 39);
  EXPECT_EQ(decoded.sample(29, 19, 0), 200);
}

TEST(WriterGeometry, ThumbnailHas256PixelsOnTheLongerSide) {
  struct Case {
    int width, height, thumbWidth, thumbHeight;
  };
  // The shorter side is scaled by 256 / longer side and truncated: 400 * 256 / 600 = 170.67 gives
  // 170. It never falls below one pixel: 3 * 256 / 2000 = 0.38 gives 1.
  const Case cases[] = {{600, 400, 256, 170}, {400, 600, 170, 256}, {300, 300, 256, 256}, {2000, 3, 256, 1}};
  for (const Case &c : cases) {
    int w = 0, h = 0;
    thumbnailSize(c.width, c.height, w, h);
    EXPECT_EQ(w, c.thumbWidth) << c.width << "x" << c.height;
    EXPECT_EQ(h, c.thumbHeight) << c.width << "x" << c.height;
  }
  // The embedded thumbnail is a JPEG of that size showing the written picture.
  for (const Case &c : {cases[0], cases[1]}) {
    TempDir dir;
    // The picture is larger than the crop by 5 columns left and right and 3 rows above and below,
    // so a thumbnail made from the uncropped picture would show a different corner.
    const ImageBuffer image = smoothImage(c.width + 10, c.height + 6, 8);
    ImageWriteRequest request;
    request.outputPath = dir.file("out.jpg");
    request.mimeType = "image/jpeg";
    request.cropX = 5;
    request.cropY = 3;
    request.cropWidth = c.width;
    request.cropHeight = c.height;
    ASSERT_TRUE(writeImageFile(image, request));
    Exiv2::ExifData exif = readExif(dir.file("out.jpg"));
    const Exiv2::DataBuf buffer = Exiv2::ExifThumbC(exif).copy();
    const Decoded thumb = decodeJpeg(std::vector<std::uint8_t>(buffer.pData_, buffer.pData_ + buffer.size_));
    ASSERT_TRUE(thumb.ok);
    EXPECT_EQ(thumb.width, c.thumbWidth);
    EXPECT_EQ(thumb.height, c.thumbHeight);
    double corner[3];
    // The last pixel of the crop is at column 5 + c.width - 1, which is image.width - 6, and at
    // row 3 + c.height - 1, which is image.height - 4.
    workingRgb(image, image.width - 6, image.height - 4, corner);
    // The tolerance is wide because a thumbnail pixel blends more than two source pixels each way
    // (600 / 256 = 2.3) and has been through JPEG compression.
    EXPECT_NEAR(thumb.sample(thumb.width - 1, thumb.height - 1, 0), corner[0], 16.0);
  }
}

// The thumbnail of a photo, whose blocks are summed from the rows the encoder takes (in bands, on several
// threads, for a tall one), is byte for byte the JPEG of the scaled crop.
TEST(WriterGeometry, TheThumbnailIsTheJpegOfTheScaledCrop) {
  struct Case {
    const char *name;
    int width, height, cropX, cropY, cropWidth, cropHeight;
  };
  // The crops have odd sizes and origins and end inside the picture: 7 + 2101 = 2108 of 2110
  // columns and 3 + 1501 = 1504 of 1507 rows. Its thumbnail is 256 x 182.
  const Case cases[] = {{"encoded in bands", 2110, 1507, 7, 3, 2101, 1501},
                        {"encoded in one pass", 1200, 700, 0, 0, 1200, 700},
                        {"upright, in bands", 900, 2300, 13, 250, 885, 2001}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const ImageBuffer image = texturedImage(c.width, c.height, 8);
    ImageWriteRequest request;
    request.outputPath = dir.file("out.jpg");
    request.mimeType = "image/jpeg";
    request.cropX = static_cast<float>(c.cropX);
    request.cropY = static_cast<float>(c.cropY);
    request.cropWidth = c.cropWidth;
    request.cropHeight = c.cropHeight;
    ASSERT_TRUE(writeImageFile(image, request));
    Exiv2::ExifData exif = readExif(dir.file("out.jpg"));
    const Exiv2::DataBuf buffer = Exiv2::ExifThumbC(exif).copy();
    const std::vector<std::uint8_t> written(buffer.pData_, buffer.pData_ + buffer.size_);

    int thumbWidth = 0, thumbHeight = 0;
    thumbnailSize(c.cropWidth, c.cropHeight, thumbWidth, thumbHeight);
    ImageBuffer scaled;
    ASSERT_TRUE(scaleCubic(PixelView::of(image).region(c.cropX, c.cropY, c.cropWidth, c.cropHeight),
                           thumbWidth, thumbHeight, scaled));
    // Quality and density have to equal those the writer uses for its thumbnail, since the
    // comparison below is of bytes and not of pixels.
    JpegEncodeSettings settings;
    settings.quality = 85;
    settings.density = 0;
    std::vector<std::uint8_t> expected;
    ASSERT_TRUE(encodeJpegToMemory(PixelView::of(scaled), settings, expected));
    EXPECT_TRUE(written == expected);
  }
}

// Builds a grey picture by storing value(x, y), a level from 0 to 255, in all three channels.
ImageBuffer filled(int width, int height, int bits, const std::function<int(int, int)> &value) {
  ImageBuffer image;
  image.allocateImage(width, height, bits, 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c) {
        // At 16 bits the level is multiplied by 257, which maps 255 to exactly 65535, so both
        // depths describe the same grey.
        if (bits == 8)
          image.row(y)[x * 3 + c] = static_cast<std::uint8_t>(value(x, y));
        else
          reinterpret_cast<std::uint16_t *>(image.row(y))[x * 3 + c] =
              static_cast<std::uint16_t>(value(x, y) * 257);
      }
  return image;
}

// One channel is enough because filled() makes all three equal. The result is on the 0 to 255
// scale at both depths, as the tests compare it with the same numbers.
double sampleAt(const ImageBuffer &image, int x, int y) {
  double rgb[3];
  workingRgb(image, x, y, rgb);
  return rgb[1];
}

TEST(Resampler, KeepsFlatAreasAndRampsAndDoesNotAlias) {
  struct Size {
    int width, height, targetWidth, targetHeight;
  };
  // An enlargement, a strong reduction, a very flat picture reduced to a few pixels, and a copy at
  // the same size.
  const Size sizes[] = {{40, 30, 97, 61}, {400, 300, 37, 29}, {1000, 10, 7, 3}, {50, 50, 50, 50}};
  for (int bits : {8, 16})
    for (const Size &s : sizes) {
      SCOPED_TRACE(std::to_string(bits) + " bits " + std::to_string(s.width) + " -> " +
                   std::to_string(s.targetWidth));
      ImageBuffer out;
      // The temporary picture lives until the end of the whole expression, so its view can be used
      // throughout the call.
      ASSERT_TRUE(scaleCubic(PixelView::of(filled(s.width, s.height, bits, [](int, int) { return 173; })),
                             s.targetWidth, s.targetHeight, out));
      ASSERT_EQ(out.width, s.targetWidth);
      ASSERT_EQ(out.height, s.targetHeight);
      ASSERT_EQ(out.bitsPerChannel, bits);
      // The edges are included, so the filter weights must add up to one even where the filter
      // reaches past the picture.
      for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
          ASSERT_NEAR(sampleAt(out, x, y), 173.0, 0.01);

      // A horizontal ramp stays the ramp at the target's sample centres (away from the edges).
      const ImageBuffer ramp =
          filled(s.width, s.height, bits, [&](int x, int) { return x * 250 / (s.width - 1); });
      // The output buffer still holds the flat result, so the scaler has to replace its contents.
      ASSERT_TRUE(scaleCubic(PixelView::of(ramp), s.targetWidth, s.targetHeight, out));
      for (int x = 2; x < out.width - 2; ++x) {
        // Pixel centres lie at half positions: for 400 -> 37, target column 2 is source column 2.5
        // * 400 / 37 - 0.5 = 26.53, a level of 16.6. The tolerance also covers the ramp's integer
        // division, which drops up to one level.
        const double sourceX = (x + 0.5) * s.width / s.targetWidth - 0.5;
        EXPECT_NEAR(sampleAt(out, x, out.height / 2), sourceX * 250.0 / (s.width - 1), 1.5) << x;
      }
    }
  // A one-pixel checkerboard reduced eight times is mid grey, not a pattern of black and white.
  const ImageBuffer checker = filled(256, 256, 8, [](int x, int y) { return (x + y) % 2 ? 255 : 0; });
  ImageBuffer out;
  ASSERT_TRUE(scaleCubic(PixelView::of(checker), 32, 32, out));
  // Each target pixel stands for 8 x 8 source pixels, half of them 0 and half 255, so the mean is
  // 127.5.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      ASSERT_NEAR(sampleAt(out, x, y), 127.5, 3.0) << x << "," << y;
  // A target without width is refused with false.
  EXPECT_FALSE(scaleCubic(PixelView::of(checker), 0, 5, out));
}

} // namespace

// The small copy the analyses measure: each small pixel is the mean of its block of the photo.

#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "engines/common/pixelaccess.h"
#include "engines/common/smallcopy.h"

namespace {

using vtlengine::ImageView;
using vtlengine::RgbPlane;

struct Photo {
  std::vector<std::uint8_t> bytes;
  ImageView view;
};

// A photo with a different value in every sample, in the given pixel format.
Photo makePhoto(int width, int height, int formatCode) {
  Photo photo;
  vtlengine::PixelFormat format;
  vtlengine::pixelFormatFromCode(formatCode, &format);
  const int stride = width * format.bytesPerPixel + 5; // rows padded, as a platform picture's can be
  photo.bytes.assign(static_cast<std::size_t>(stride) * height, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int s = 0; s < format.samplesPerPixel; ++s) {
        const unsigned v = (x * 37u + y * 101u + s * 59u + x * y * 7u) % 65536u;
        std::uint8_t *at = photo.bytes.data() + static_cast<std::size_t>(y) * stride +
                           static_cast<std::size_t>(x) * format.bytesPerPixel;
        if (format.is16) {
          const std::uint16_t sample = static_cast<std::uint16_t>(v * 13u);
          std::memcpy(at + 2 * s, &sample, 2);
        } else {
          at[s] = static_cast<std::uint8_t>(v);
        }
      }
    }
  }
  vtlengine::makeImageView(photo.bytes.data(), width, height, stride, formatCode, &photo.view);
  return photo;
}

// The block mean, summed row by row from the photo's floats.
RgbPlane reference(const ImageView &image, int smallWidth, int smallHeight) {
  RgbPlane out;
  out.width = smallWidth;
  out.height = smallHeight;
  out.rgb.assign(static_cast<std::size_t>(smallWidth) * smallHeight * 3, 0.0f);
  std::vector<float> row(static_cast<std::size_t>(image.width) * 3);
  for (int j = 0; j < smallHeight; ++j) {
    const int y0 = static_cast<int>(static_cast<long long>(j) * image.height / smallHeight);
    const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<long long>(j + 1) * image.height / smallHeight));
    for (int i = 0; i < smallWidth; ++i) {
      float sum[3] = {0, 0, 0};
      int count = 0;
      for (int y = y0; y < y1; ++y) {
        vtlengine::readRgb(image, y, 0, image.width, row.data());
        for (int x = 0; x < image.width; ++x) {
          if (static_cast<long long>(x) * smallWidth / image.width != i)
            continue;
          for (int c = 0; c < 3; ++c)
            sum[c] += row[static_cast<std::size_t>(3 * x + c)];
          ++count;
        }
      }
      for (int c = 0; c < 3; ++c)
        out.pixel(i, j)[c] = sum[c] * (1.0f / static_cast<float>(count));
    }
  }
  return out;
}

TEST(SmallCopy, EverySmallPixelIsItsBlockMeanInEveryPixelFormat) {
  for (int code = 0; code < 8; ++code) {
    SCOPED_TRACE(code);
    // Odd sizes whose blocks are not all alike, and a small copy tall enough to be made in bands.
    const Photo photo = makePhoto(403, 291, code);
    int w = 0, h = 0;
    vtlengine::smallCopySize(403, 291, 128, &w, &h);
    const RgbPlane expected = reference(photo.view, w, h);
    for (bool singleThreaded : {true, false}) {
      const RgbPlane small = vtlengine::makeSmallCopy(photo.view, 128, singleThreaded);
      ASSERT_EQ(small.width, w);
      ASSERT_EQ(small.height, h);
      // The same sums in the same order: the same floats, not merely close ones.
      EXPECT_EQ(small.rgb, expected.rgb) << (singleThreaded ? "one thread" : "several threads");
    }
  }
}

TEST(SmallCopy, APhotoNoLargerThanTheCopyIsCopiedAsItIs) {
  const Photo photo = makePhoto(31, 17, 1);
  const RgbPlane small = vtlengine::makeSmallCopy(photo.view, 64, false);
  ASSERT_EQ(small.width, 31);
  ASSERT_EQ(small.height, 17);
  std::vector<float> row(31 * 3);
  vtlengine::readRgb(photo.view, 9, 0, 31, row.data());
  for (int x = 0; x < 31; ++x)
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(small.pixel(x, 9)[c], row[static_cast<std::size_t>(3 * x + c)]);
}

} // namespace

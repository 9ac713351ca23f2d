// The JPEG encoder: a photo encoded band by band decodes to exactly the pixels of one libjpeg pass.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "platform/base/imagebuffer.h"
#include "platform/io/decodedimage.h"
#include "platform/io/jpegencoder.h"
#include "tests/support/tempdir.h"

namespace {

// Texture, edges and gradients that differ in every band, so a band's data in the wrong place shows.
ImageBuffer makePhoto(int width, int height, int bits) {
  ImageBuffer image;
  EXPECT_TRUE(image.allocateImage(width, height, bits, 3));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int v[3] = {(x * 3 + y) & 255, ((x ^ y) * 7) & 255, (y * 255 / height + ((x / 13) % 2) * 40) & 255};
      for (int c = 0; c < 3; ++c) {
        if (bits == 8)
          image.row(y)[x * 3 + c] = static_cast<std::uint8_t>(v[c]);
        else
          reinterpret_cast<std::uint16_t *>(image.row(y))[x * 3 + c] = static_cast<std::uint16_t>(v[c] * 257 + (x & 3));
      }
    }
  }
  return image;
}

// One plain libjpeg pass with the encoder's settings, the reference.
std::vector<std::uint8_t> onePass(const ImageBuffer &image, int quality) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char *block = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &block, &size);
  info.image_width = static_cast<JDIMENSION>(image.width);
  info.image_height = static_cast<JDIMENSION>(image.height);
  info.input_components = 3;
  info.in_color_space = image.bitsPerChannel == 8 ? JCS_EXT_BGR : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(image.width) * 3);
  while (info.next_scanline < info.image_height) {
    const std::uint8_t *in = image.row(static_cast<int>(info.next_scanline));
    JSAMPROW line = const_cast<JSAMPROW>(in);
    if (image.bitsPerChannel == 16) {
      const auto *deep = reinterpret_cast<const std::uint16_t *>(in);
      for (std::size_t i = 0; i < row.size(); ++i)
        row[i] = static_cast<std::uint8_t>((deep[i] * 255u + 32767u) / 65535u);
      line = row.data();
    }
    jpeg_write_scanlines(&info, &line, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<std::uint8_t> out(block, block + size);
  std::free(block);
  return out;
}

DecodedImage decoded(const std::vector<std::uint8_t> &jpeg) {
  DecodedImage image;
  std::string error;
  EXPECT_TRUE(decodeJpeg(jpeg.data(), jpeg.size(), kMaxImagePixels, image, error)) << error;
  return image;
}

bool samePixels(const ImageBuffer &a, const ImageBuffer &b) {
  if (a.width != b.width || a.height != b.height)
    return false;
  for (int y = 0; y < a.height; ++y)
    if (std::memcmp(a.row(y), b.row(y), static_cast<std::size_t>(a.width) * 3) != 0)
      return false;
  return true;
}

std::size_t countOf(const std::vector<std::uint8_t> &bytes, std::uint8_t first, std::uint8_t last) {
  std::size_t count = 0;
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
    if (bytes[i] == 0xFF && bytes[i + 1] >= first && bytes[i + 1] <= last)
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
  profile.data.assign(3000, 0x5A); // carried as it stands, across two APP2 segments' worth of bytes
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const ImageBuffer photo = makePhoto(c.width, c.height, c.bits);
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
    const DecodedImage mine = decoded(ours);
    const DecodedImage reference = decoded(onePass(photo, 90));
    EXPECT_TRUE(samePixels(mine.image, reference.image));
    EXPECT_EQ(mine.iccProfile.data, profile.data);
    EXPECT_EQ(mine.densityX, 72);
    // One restart marker between every two bands.
    const int bands = (c.height + 255) / 256;
    EXPECT_EQ(countOf(ours, 0xD0, 0xD7), bands >= 4 ? static_cast<std::size_t>(bands - 1) : 0u);
  }
}

} // namespace

// The JPEG decoder on large baseline photos, which it decodes in bands at once: the same pixels as one
// plain libjpeg pass, and damage anywhere still refused.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "platform/io/decodedimage.h"

namespace {

// A 4-megapixel-plus photo with texture and edges everywhere, at the given chroma sampling.
std::vector<std::uint8_t> makeJpeg(int width, int height, int hSample, int vSample) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char *block = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &block, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 92, TRUE);
  info.comp_info[0].h_samp_factor = hSample;
  info.comp_info[0].v_samp_factor = vSample;
  jpeg_start_compress(&info, TRUE);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
  while (info.next_scanline < info.image_height) {
    const int y = static_cast<int>(info.next_scanline);
    for (int x = 0; x < width; ++x) {
      row[static_cast<std::size_t>(x) * 3] = static_cast<std::uint8_t>((x * 5 + y * 3) & 255);
      row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<std::uint8_t>(((x / 7) ^ (y / 5)) * 9);
      row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<std::uint8_t>((y * 255) / height);
    }
    JSAMPROW line = row.data();
    jpeg_write_scanlines(&info, &line, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<std::uint8_t> out(block, block + size);
  std::free(block);
  return out;
}

// One plain pass, blue-green-red as the decoder hands pixels over.
std::vector<std::uint8_t> plainDecode(const std::vector<std::uint8_t> &jpeg, int &width, int &height) {
  jpeg_decompress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(&info);
  width = static_cast<int>(info.output_width);
  height = static_cast<int>(info.output_height);
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 3);
  while (info.output_scanline < info.output_height) {
    JSAMPROW line = &pixels[static_cast<std::size_t>(info.output_scanline) * width * 3];
    jpeg_read_scanlines(&info, &line, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return pixels;
}

TEST(JpegDecoder, ALargePhotoDecodesToThePixelsOfOnePlainPass) {
  const struct {
    int width, height, h, v;
  } cases[] = {{2400, 1801, 2, 2}, {2101, 2048, 2, 1}, {2048, 2050, 1, 1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.h) + "x" + std::to_string(c.v) + " sampling");
    const std::vector<std::uint8_t> jpeg = makeJpeg(c.width, c.height, c.h, c.v);
    int width = 0, height = 0;
    const std::vector<std::uint8_t> reference = plainDecode(jpeg, width, height);
    DecodedImage image;
    std::string error;
    ASSERT_TRUE(decodeJpeg(jpeg.data(), jpeg.size(), kMaxImagePixels, image, error)) << error;
    ASSERT_EQ(image.image.width, width);
    ASSERT_EQ(image.image.height, height);
    int firstBadRow = -1;
    for (int y = 0; y < height && firstBadRow < 0; ++y)
      if (std::memcmp(image.image.row(y), &reference[static_cast<std::size_t>(y) * width * 3],
                      static_cast<std::size_t>(width) * 3) != 0)
        firstBadRow = y;
    EXPECT_EQ(firstBadRow, -1);
  }
}

TEST(JpegDecoder, DamageAnywhereInALargePhotoIsRefused) {
  const std::vector<std::uint8_t> jpeg = makeJpeg(2400, 1801, 2, 2);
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

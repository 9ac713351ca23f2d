// Writes small valid image files of every format the reader takes, as a starting corpus for the fuzzer,
// and, into a second folder when one is given, JPEGs large enough to be decoded in bands, with restart
// markers between their rows of blocks.
#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "platform/colour/builtinprofiles.h"
#include "tests/platform/fixtures/reader_fixtures.h"

namespace {

// A baseline JPEG of a smooth picture (small, for the fuzzer) with a few edges so that no band is empty,
// at the given luma sampling, with `restartInterval` blocks between restart markers (0: none).
bool writeBandedJpeg(const std::string &path, int width, int height, int sampling, unsigned restartInterval) {
  std::FILE *file = std::fopen(path.c_str(), "wb");
  if (file == nullptr)
    return false;
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 60, TRUE);
  info.comp_info[0].h_samp_factor = sampling;
  info.comp_info[0].v_samp_factor = sampling;
  info.restart_interval = restartInterval;
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * 3);
  while (info.next_scanline < info.image_height) {
    const int y = static_cast<int>(info.next_scanline);
    for (int x = 0; x < width; ++x) {
      row[static_cast<std::size_t>(x) * 3] = static_cast<JSAMPLE>(x * 255 / width);
      row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<JSAMPLE>(y * 255 / height);
      row[static_cast<std::size_t>(x) * 3 + 2] = (x / 256 + y / 256) % 2 == 0 ? 40 : 200;
    }
    JSAMPROW line = row.data();
    jpeg_write_scanlines(&info, &line, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return std::fclose(file) == 0;
}

bool writeBandedSeeds(const std::string &folder) {
  const int width = 2304, height = 1840;
  const unsigned mcusPerRow = (width + 15) / 16;
  // A marker after every row of blocks, after every fifth, and none (the skipping plan).
  return writeBandedJpeg(folder + "restart-every-row.jpg", width, height, 2, mcusPerRow) &&
         writeBandedJpeg(folder + "restart-every-fifth.jpg", width, height, 2, 5 * mcusPerRow) &&
         writeBandedJpeg(folder + "no-restart.jpg", width, height, 1, 0);
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: %s <corpus folder> [<banded corpus folder>]\n", argv[0]);
    return 2;
  }
  const std::string folder = std::string(argv[1]) + "/";
  RgbImage image = RgbImage::blocks(2, 2);
  image.pixels16.assign(image.pixels.begin(), image.pixels.end());
  for (std::uint16_t &v : image.pixels16)
    v = static_cast<std::uint16_t>(v * 257);
  JpegOptions profiled;
  profiled.profile = makeAdobeRgbProfile();
  profiled.profileSegments = 2;
  bool ok = writeJpeg(folder + "plain.jpg", image) && writeJpeg(folder + "profiled.jpg", image, profiled) &&
            setExif(folder + "profiled.jpg", ExifTags{6, 400, 16, "Make", "Model", 0xFFFF, "R03"}) &&
            writePng(folder + "eight.png", image, 8, makeAdobeRgbProfile(), true) &&
            writePng(folder + "sixteen.png", image, 16) && writeTiff(folder + "eight.tif", image, 8) &&
            writeTiff(folder + "sixteen.tif", image, 16, makeProPhotoProfile()) &&
            writeBmp(folder + "image.bmp", image, 24, false) && writeBmp(folder + "top.bmp", image, 32, true);
  if (!ok) {
    std::fprintf(stderr, "cannot write the corpus into %s\n", argv[1]);
    return 1;
  }
  if (argc == 3 && !writeBandedSeeds(std::string(argv[2]) + "/")) {
    std::fprintf(stderr, "cannot write the banded corpus into %s\n", argv[2]);
    return 1;
  }
  return 0;
}

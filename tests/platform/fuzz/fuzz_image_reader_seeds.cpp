// Writes small valid image files of every format the reader takes, as a starting corpus for the fuzzer,
// and, into a second folder when one is given, JPEGs large enough to be decoded in bands, with restart
// markers between their rows of blocks.
#include <cstdio>
#include <string>
#include <vector>

#include <tiff.h>

#include "platform/base/imagebuffer.h"
#include "platform/colour/builtinprofiles.h"
#include "tests/platform/fixtures/plainjpeg.h"
#include "tests/platform/fixtures/reader_fixtures.h"

namespace {

// A smooth picture (small files, for the fuzzer) with a few edges so that no band is empty.
ImageBuffer bandedPicture(int width, int height) {
  ImageBuffer image;
  image.allocateImage(width, height, 8, 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t *p = image.row(y) + x * 3;
      p[0] = static_cast<std::uint8_t>(x * 255 / width);
      p[1] = static_cast<std::uint8_t>(y * 255 / height);
      p[2] = (x / 256 + y / 256) % 2 == 0 ? 40 : 200;
    }
  return image;
}

bool writeBytes(const std::string &path, const std::vector<std::uint8_t> &bytes) {
  std::FILE *file = std::fopen(path.c_str(), "wb");
  if (file == nullptr)
    return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

bool writeBandedSeeds(const std::string &folder) {
  const ImageBuffer picture = bandedPicture(2304, 1840);
  const unsigned mcusPerRow = (picture.width + 15) / 16;
  // A marker after every row of blocks, after every fifth, and none (the skipping plan).
  return writeBytes(folder + "restart-every-row.jpg", writertest::plainJpeg(picture, 60, 2, 2, mcusPerRow)) &&
         writeBytes(folder + "restart-every-fifth.jpg",
                    writertest::plainJpeg(picture, 60, 2, 2, 5 * mcusPerRow)) &&
         writeBytes(folder + "no-restart.jpg", writertest::plainJpeg(picture, 60, 1, 1, 0));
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
  // The transparency checks: an alpha channel (interlaced), a keyed colour, an alpha sample in tiles and in
  // planes.
  ok =
      ok && writeAlphaPng(folder + "alpha16.png", image, 16, 3, true) &&
      writeKeyedPng(folder + "keyed.png", image, image.pixels[0], image.pixels[1], image.pixels[2]) &&
      writeAlphaTiff(folder + "alpha-tiles.tif", image, 8, TiffLayout::Tiles, EXTRASAMPLE_UNASSALPHA, 2) &&
      writeAlphaTiff(folder + "alpha-planes16.tif", image, 16, TiffLayout::Planes, EXTRASAMPLE_ASSOCALPHA, 1);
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

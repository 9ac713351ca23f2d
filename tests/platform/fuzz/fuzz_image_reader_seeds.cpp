// Writes small valid image files of every format the reader takes, as a starting corpus for the fuzzer.
#include <cstdio>
#include <string>

#include "platform/colour/builtinprofiles.h"
#include "tests/platform/fixtures/reader_fixtures.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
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
  return 0;
}

/*
 * Writes pictures with writeImageFile and reads them back with readImageFile, so the two must
 * agree on colour, bit depth and orientation. Both tests take their metadata from a camera JPEG
 * marked as turned. One hands over upright pixels and expects the mark to be reset, the other
 * hands over pixels as stored and expects the reader to turn them.
 */
#include <gtest/gtest.h>

#include "platform/colour/colourprofile.h"
#include "platform/io/imagereader.h"
#include "platform/io/imagewriter.h"
#include "tests/platform/fixtures/writer_fixtures.h"
#include "tests/support/tempdir.h"

using namespace writertest;

namespace {

// Orientation 6 is what makes the tests tell: if the writer copied it beside upright pixels, the
// reader would turn the 64 x 48 picture to 48 x 64.
void turnedCamera(Exiv2::Image &image) {
  image.exifData()["Exif.Image.Make"] = "Maker Co";
  image.exifData()["Exif.Image.Orientation"] = static_cast<std::uint16_t>(6);
  image.exifData()["Exif.Photo.ColorSpace"] = static_cast<std::uint16_t>(1);
  image.exifData()["Exif.Iop.InteroperabilityIndex"] = "R98";
}

// What the application itself reads back from every output type and colour space is the picture it wrote.
TEST(WriterReadBack, TheReaderGetsTheWrittenPictureUprightInSrgb) {
  struct Case {
    const char *mime;
    const char *name;
    int bits;
    int option;
    double tolerance; // mean CIEDE2000
  };
  // The lossy JPEG cases get the widest tolerance, the 16-bit TIFF with option 0 one of the
  // narrowest.
  const Case cases[] = {
      {"image/jpeg", "a.jpg", 8, 0, 1.0},  {"image/jpeg", "b.jpg", 8, 1, 1.0},
      {"image/jpeg", "c.jpg", 8, 2, 1.0},  {"image/jpeg", "d.jpg", 8, 4, 1.0},
      {"image/tiff", "e.tif", 8, 2, 0.5},  {"image/tiff", "f.tif", 16, 1, 0.3},
      {"image/tiff", "g.tif", 16, 0, 0.1}, {"image/png", "h.png", 8, 1, 0.1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string source = dir.file("camera.jpg");
    writeSourceJpeg(source, 40, 30, {}, 72, turnedCamera);
    const ImageBuffer image = smoothImage(64, 48, c.bits);
    ImageWriteRequest request = writeRequest(source, dir.file(c.name), c.mime, image);
    request.options.colorSpaceOption = c.option;
    ASSERT_TRUE(writeImageFile(image, request));

    ImageReadRequest read;
    // The reader delivers the 16-bit picture in full16 only on request, so the buffer checked
    // below follows the same condition.
    read.wantFull16 = c.bits == 16;
    ImageReadResult result;
    ASSERT_TRUE(readImageFile(dir.file(c.name), read, result)) << result.error;
    EXPECT_EQ(result.orientation, 1);
    const ImageBuffer &full = c.bits == 16 ? result.full16 : result.full8;
    ASSERT_EQ(full.bitsPerChannel, c.bits);
    ASSERT_EQ(full.width, 64);
    ASSERT_EQ(full.height, 48);
    EXPECT_LT(meanColourDifference(fromWorkingImage(full), {}, image), c.tolerance);
  }
}

TEST(WriterReadBack, PixelsLeftInStoredOrientationAreTurnedUprightByTheReader) {
  TempDir dir;
  const std::string source = dir.file("camera.jpg");
  writeSourceJpeg(source, 40, 30, {}, 72, turnedCamera);
  // Stored 30 wide and 40 high; orientation 6 shows it 40 wide and 30 high, turned clockwise.
  const ImageBuffer stored = coordinateImage(30, 40);
  ImageWriteRequest request = writeRequest(source, dir.file("out.tif"), "image/tiff", stored);
  // With false the pixels are taken as still lying in stored orientation, and the file is marked
  // with sourceOrientation instead of 1.
  request.keepOrientation = false;
  request.sourceOrientation = 6;
  ASSERT_TRUE(writeImageFile(stored, request));

  ImageReadRequest read;
  ImageReadResult result;
  ASSERT_TRUE(readImageFile(dir.file("out.tif"), read, result)) << result.error;
  EXPECT_EQ(result.orientation, 6);
  ASSERT_EQ(result.full8.width, 40);
  ASSERT_EQ(result.full8.height, 30);
  // Blue holds the stored column, green the stored row: shown (x, y) is stored (y, 39 - x).
  for (const auto &point : {std::pair<int, int>{0, 0}, {39, 0}, {39, 29}, {7, 11}}) {
    // Rows are in blue, green, red order. Shown point (7, 11) is stored column 11 and row 39 - 7 =
    // 32, so p[0] is 11 and p[1] is 32.
    const std::uint8_t *p = result.full8.row(point.second) + point.first * 3;
    EXPECT_EQ(p[0], point.second) << point.first << "," << point.second;
    EXPECT_EQ(p[1], 39 - point.first) << point.first << "," << point.second;
  }
}

} // namespace

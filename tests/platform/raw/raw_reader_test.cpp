/*
 * Follows a raw file through the image reader and on into a written JPEG. A RawEngineDecoder is
 * attached to the read request, readImageFile develops the picture and turns it upright, and the
 * engine left in the decoder then supplies EXIF items for the writer. The decoder therefore has to
 * stay alive until those items have been fetched. Thumbnails take a separate route, which returns
 * the pixels unturned and the orientation beside them. Refused files must leave no pixels behind
 * on either route.
 */
#include <gtest/gtest.h>

#include <exiv2/exiv2.hpp>

#include "platform/io/imagereader.h"
#include "platform/io/imagewriter.h"
#include "platform/raw/rawenginedecoder.h"
#include "platform/raw/rawexif.h"
#include "platform/raw/vtlrawengine.h"
#include "tests/platform/fixtures/raw_fixtures.h"
#include "tests/platform/fixtures/writer_fixtures.h"
#include "tests/support/tempdir.h"

namespace {

class RawReaderTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Orientation 6 asks for a quarter turn clockwise, so a missed rotation shows in the swapped
    // width and height.
    spec.orientation = 6;
    path = dir.file("photo.dng");
    ASSERT_TRUE(rawtest::writeDng(path, spec));
  }
  TempDir dir;
  rawtest::DngSpec spec;
  std::string path;
};

// A failed ASSERT in here ends only this helper, and the calling test carries on.
void expectCameraExif(const std::string &jpeg) {
  const Exiv2::ExifData exif = writertest::readExif(jpeg);
  const auto exposure = exif.findKey(Exiv2::ExifKey("Exif.Photo.ExposureTime"));
  ASSERT_NE(exposure, exif.end());
  // The exact fraction can be demanded because the fixture patches 1/4000 into the file; the
  // aperture below is stored by libtiff and gets a tolerance.
  EXPECT_EQ(exposure->toRational(0), Exiv2::Rational(1, 4000));
  EXPECT_EQ(writertest::exifLong(exif, "Exif.Photo.ISOSpeedRatings"), 400);
  const auto fnumber = exif.findKey(Exiv2::ExifKey("Exif.Photo.FNumber"));
  ASSERT_NE(fnumber, exif.end());
  EXPECT_NEAR(fnumber->toFloat(0), 2.8, 1e-6);
  for (const auto &[key, text] : {std::pair<const char *, const char *>{"Exif.Image.Make", "Testmaker"},
                                  {"Exif.Image.Model", "Cam 1"},
                                  {"Exif.Photo.LensModel", "Test 50mm F1.8"},
                                  {"Exif.Photo.DateTimeOriginal", "2024:05:06 07:08:09"}}) {
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    ASSERT_NE(it, exif.end()) << key;
    EXPECT_EQ(it->toString(), text) << key;
  }
}

ImageWriteRequest jpegRequest(const std::string &source, const std::string &output,
                              const ImageBuffer &image) {
  ImageWriteRequest request;
  request.sourcePath = source;
  request.outputPath = output;
  request.mimeType = "image/jpeg";
  // The crop covers the whole image, so nothing is cut away.
  request.cropWidth = image.width;
  request.cropHeight = image.height;
  request.profileFolder = VTL_PLUGIN_DIR;
  return request;
}

} // namespace

TEST_F(RawReaderTest, RawFileIsDevelopedAndTurnedUpright) {
  VTLRAWParams settings;
  // The decoder gets the address of settings and writes the white balance it found back into it,
  // so settings must outlive the reading.
  RawEngineDecoder decoder(processRawLibrary(VTL_PLUGIN_DIR), &settings);
  ImageReadRequest request;
  request.raw = &decoder;
  request.wantFull16 = true;
  ImageReadResult result;
  ASSERT_TRUE(readImageFile(path, request, result)) << result.error;
  EXPECT_TRUE(result.fromRaw);
  EXPECT_EQ(result.orientation, 6);
  EXPECT_EQ(result.iso, 400);
  EXPECT_EQ(result.cameraText, "Testmaker Cam 1");
  // The stored 96 by 64 picture comes out 64 wide and 96 high.
  EXPECT_EQ(result.full8.width, spec.height);
  EXPECT_EQ(result.full8.height, spec.width);
  EXPECT_EQ(result.bitsPerChannel, 16);
  EXPECT_EQ(result.full16.width, spec.height);
  // The ramp grows left to right in the file; turned clockwise it grows top to bottom.
  double top[3], bottom[3];
  // Rows 4 and 90 of 96 lie near the two ends of the ramp, which now runs downwards.
  writertest::workingRgb(result.full8, 30, 4, top);
  writertest::workingRgb(result.full8, 30, 90, bottom);
  EXPECT_GT(bottom[1], top[1] + 50);
  EXPECT_NEAR(bottom[0], bottom[2], 6);
  // The file's white balance reaches the caller's settings.
  EXPECT_NEAR(settings.temperature, 6504, 150);
  // The engine stays available after reading, which the EXIF tests below rely on.
  ASSERT_NE(decoder.engine(), nullptr);
}

TEST_F(RawReaderTest, WithoutTheRawLibraryTheOrdinaryDecoderRefusesTheFile) {
  TempDir empty;
  void *missing = VTLPlatform_LoadRawLibrary(empty.file(VTL_RAW_LIBRARY_FILE).c_str(), "", "", nullptr);
  ASSERT_EQ(missing, nullptr);
  RawEngineDecoder decoder(missing, nullptr);
  ImageReadRequest request;
  request.raw = &decoder;
  ImageReadResult result;
  // The path holds a valid DNG, so the refusal comes from the missing library and not from the
  // content.
  EXPECT_FALSE(readImageFile(path, request, result));
  EXPECT_FALSE(result.error.empty());
  EXPECT_FALSE(result.full8.hasPixels());
  EXPECT_EQ(decoder.engine(), nullptr);
}

TEST_F(RawReaderTest, WrittenJpegKeepsTheRawFilesExif) {
  RawEngineDecoder decoder(processRawLibrary(VTL_PLUGIN_DIR), nullptr);
  ImageReadRequest request;
  request.raw = &decoder;
  ImageReadResult result;
  ASSERT_TRUE(readImageFile(path, request, result));
  ImageWriteRequest write = jpegRequest(path, dir.file("out.jpg"), result.full8);
  write.rawExifTags = rawEngineExifTags(decoder.engine());
  // The source says 6, but the pixels are already upright, so the written file must say 1 or
  // viewers would turn it a second time.
  write.sourceOrientation = result.orientation;
  ASSERT_TRUE(writeImageFile(result.full8, write));
  expectCameraExif(write.outputPath);
  EXPECT_EQ(writertest::exifLong(writertest::readExif(write.outputPath), "Exif.Image.Orientation"), 1);
}

TEST_F(RawReaderTest, SourceTheDecodersCannotReadTakesTheEnginesExif) {
  RawEngineDecoder decoder(processRawLibrary(VTL_PLUGIN_DIR), nullptr);
  ImageReadRequest request;
  request.raw = &decoder;
  ImageReadResult result;
  ASSERT_TRUE(readImageFile(path, request, result));
  // The source path names nothing readable, so only the engine's items can stand in for it.
  ImageWriteRequest write = jpegRequest(dir.file("gone.dng"), dir.file("out.jpg"), result.full8);
  write.rawExifTags = rawEngineExifTags(decoder.engine());
  ASSERT_TRUE(writeImageFile(result.full8, write));
  expectCameraExif(write.outputPath);

  // No engine, or one that never opened a file, gives an empty list rather than an error.
  EXPECT_TRUE(rawEngineExifTags(nullptr).empty());
  VTLRawEngine closed(processRawLibrary(VTL_PLUGIN_DIR));
  EXPECT_TRUE(rawEngineExifTags(&closed).empty());
}

TEST_F(RawReaderTest, ThumbnailsUpTo500AreThumbnailsAndLargerOnesPreviews) {
  spec.width = 1200;
  spec.height = 800;
  ASSERT_TRUE(rawtest::writeDng(path, spec));
  // 500 is the last size served as a thumbnail: 500 * 800 / 1200 gives 333 rows. 501 switches to
  // the half-size preview, which is 600 by 400 and so larger than asked.
  const struct { int size, width, height; } cases[] = {{500, 500, 333}, {501, 600, 400}, {120, 120, 80}};
  for (const auto &c : cases) {
    ImageDescriptor out;
    // 0 is not a valid EXIF orientation, so finding 6 afterwards proves that the call wrote it.
    int orientation = 0;
    ASSERT_TRUE(loadRawThumbnail(path, c.size, processRawLibrary(VTL_PLUGIN_DIR), out, orientation))
        << c.size;
    EXPECT_EQ(out.width, c.width) << c.size;
    EXPECT_EQ(out.height, c.height) << c.size;
    EXPECT_EQ(out.depth, 0);
    EXPECT_EQ(orientation, 6);
    // The descriptor does not free its pixels itself, so each round has to release them.
    releaseRawImage(out);
  }
  ImageDescriptor none;
  int orientation = 0;
  EXPECT_FALSE(loadRawThumbnail(path, 500, nullptr, none, orientation));
  EXPECT_FALSE(
      loadRawThumbnail(dir.file("missing.dng"), 500, processRawLibrary(VTL_PLUGIN_DIR), none, orientation));
}

TEST_F(RawReaderTest, BrokenRawFilesAreRefusedCleanly) {
  std::vector<unsigned char> bytes = readFileBytes(path);
  // Makes sure that a third of the file is still far more than a bare header, so truncated and
  // headerOnly remain different cases.
  ASSERT_GT(bytes.size(), 4000u);
  const std::vector<unsigned char> truncated(bytes.begin(),
                                             bytes.begin() + static_cast<long>(bytes.size() / 3));
  std::vector<unsigned char> garbage(5000);
  // The filling is computed and not random, so each run sees the same bytes. It begins with 0 and
  // 138, which is no TIFF byte-order mark.
  for (std::size_t i = 0; i < garbage.size(); ++i)
    garbage[i] = static_cast<unsigned char>(i * 7919 % 251);
  // Eight bytes are a complete TIFF header, whose directory offset then points past the end of the
  // file.
  const std::vector<unsigned char> headerOnly(bytes.begin(), bytes.begin() + 8);
  for (const auto &content : {truncated, garbage, headerOnly, std::vector<unsigned char>()}) {
    const std::string broken = dir.file("broken.nef");
    ASSERT_TRUE(writeFileBytes(broken, content));
    RawEngineDecoder decoder(processRawLibrary(VTL_PLUGIN_DIR), nullptr);
    ImageReadRequest request;
    request.raw = &decoder;
    ImageReadResult result;
    EXPECT_FALSE(readImageFile(broken, request, result)) << content.size();
    EXPECT_FALSE(result.full8.hasPixels());
    ImageDescriptor thumbnail;
    int orientation = 0;
    EXPECT_FALSE(loadRawThumbnail(broken, 200, processRawLibrary(VTL_PLUGIN_DIR), thumbnail, orientation));
    // A null channel means that nothing was handed over, so there is nothing to release.
    EXPECT_EQ(thumbnail.channels[0], nullptr);
  }
}

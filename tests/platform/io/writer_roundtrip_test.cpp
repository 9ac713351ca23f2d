/*
 * Writes synthetic pictures with the metadata of a source file and checks what reaches the
 * output's pixels, EXIF, IPTC and XMP. A source is either a small JPEG whose metadata a callback
 * fills in, or a TIFF that the writer itself makes from such a JPEG and that is then edited. The
 * request names the source by path, so the source must be complete on disk before writeImageFile
 * runs. Outputs are read back through the decoders of the fixtures and through Exiv2, not through
 * the application's reader. Many expected values differ from the source on purpose, because tags
 * that describe the pixels have to follow the written picture.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include <exiv2/exiv2.hpp>
#include <tiffio.h>

#include "platform/colour/colourprofile.h"
#include "platform/io/imagewriter.h"
#include "tests/platform/fixtures/writer_fixtures.h"
#include "tests/support/tempdir.h"

using namespace writertest;

namespace {

// Expected back as Exif.Image.Software in the outputs that carry EXIF.
const char *const kSoftware = "Vantelo test build";

// The shared request, signed with our software name.
ImageWriteRequest requestFor(const std::string &source, const std::string &output, const std::string &mime,
                             const ImageBuffer &image) {
  ImageWriteRequest request = writeRequest(source, output, mime, image);
  request.softwareText = kSoftware;
  return request;
}

// A camera photo: make and model, orientation 6, 300 dpi, a maker note, IPTC, and XMP with paint-based
// corrections and an orientation.
void cameraMetadata(Exiv2::Image &image) {
  Exiv2::ExifData &exif = image.exifData();
  exif["Exif.Image.Make"] = "Maker Co";
  exif["Exif.Image.Model"] = "Model Z";
  // The cast selects the Exiv2 assignment that stores an unsigned short, the type this tag has in
  // EXIF.
  exif["Exif.Image.Orientation"] = static_cast<std::uint16_t>(6);
  exif["Exif.Image.XResolution"] = Exiv2::URational(300, 1);
  exif["Exif.Image.YResolution"] = Exiv2::URational(300, 1);
  exif["Exif.Image.ResolutionUnit"] = static_cast<std::uint16_t>(2);
  exif["Exif.Photo.ISOSpeedRatings"] = static_cast<std::uint16_t>(400);
  exif["Exif.Photo.ColorSpace"] = static_cast<std::uint16_t>(1);
  exif["Exif.Iop.InteroperabilityIndex"] = "R98";
  Exiv2::DataValue makerNote(Exiv2::undefined);
  // The text is read as decimal numbers, one for each byte, which gives a note of 12 bytes.
  makerNote.read("77 77 77 77 1 2 3 4 5 6 7 8");
  // Exiv2 stores its own copy of the value, so the local one may go out of scope.
  exif.add(Exiv2::ExifKey("Exif.Photo.MakerNote"), &makerNote);
  image.iptcData()["Iptc.Application2.Caption"] = "harbour at dawn";
  image.xmpData()["Xmp.crs.PaintBasedCorrections"] = "brush strokes";
  // The orientation is held a second time in XMP, and the writer has to update both places.
  image.xmpData()["Xmp.tiff.Orientation"] = "6";
  image.xmpData()["Xmp.dc.creator"] = "A. Photographer";
}

// Gives an empty string for a missing tag, so comparing with a non-empty text also checks that the
// tag is there. Rationals come out as a fraction, such as 300/1.
std::string exifText(const Exiv2::ExifData &exif, const std::string &key) {
  const auto it = exif.findKey(Exiv2::ExifKey(key));
  return it == exif.end() ? std::string() : it->toString();
}

struct FormatCase {
  // Serves as the file extension of the output and, followed by the bit depth, as the name of the
  // test case, so it may hold only letters and digits.
  const char *name;
  const char *mime;
  int bits;
  double tolerance; // mean CIEDE2000
};

class WriterRoundTrip : public ::testing::TestWithParam<FormatCase> {};

// Runs once for each format. The pixels are checked for all of them, the metadata only for JPEG
// and TIFF.
TEST_P(WriterRoundTrip, WritesPixelsAndCarriesTheSourceMetadata) {
  const FormatCase c = GetParam();
  TempDir dir;
  const std::string source = dir.file("camera.jpg");
  writeSourceJpeg(source, 40, 30, {}, 72, cameraMetadata);
  const ImageBuffer image = smoothImage(96, 64, c.bits);
  const std::string output = dir.file(std::string("out.") + c.name);
  std::string error;
  ImageWriteRequest request = requestFor(source, output, c.mime, image);
  request.error = &error;
  ASSERT_TRUE(writeImageFile(image, request)) << error;

  const std::string mime = c.mime;
  const Decoded decoded = mime == "image/jpeg"
                              ? decodeJpeg(output)
                              : (mime == "image/png" ? decodePng(output) : decodeTiff(output));
  ASSERT_TRUE(decoded.ok);
  EXPECT_EQ(decoded.width, 96);
  EXPECT_EQ(decoded.height, 64);
  // No profile may be embedded here, and the comparison below is accordingly given an empty one.
  EXPECT_TRUE(decoded.icc.empty());
  EXPECT_LE(meanColourDifference(decoded, {}, image), c.tolerance);
  if (mime == "image/tiff") {
    EXPECT_EQ(decoded.bitsPerChannel, c.bits);
    // Compression 1 is the TIFF value for uncompressed data.
    EXPECT_EQ(decoded.tiffCompression, 1);
  }

  const Exiv2::ExifData exif = readExif(output);
  if (mime == "image/png") {
    // A PNG is written without EXIF, so the tag checks that follow do not apply to it.
    EXPECT_TRUE(exif.empty());
    return;
  }
  // The source says 6, but the pixels are handed over upright. Keeping 6 would make viewers turn
  // them again.
  EXPECT_EQ(exifLong(exif, "Exif.Image.Orientation"), 1);
  EXPECT_EQ(exifText(exif, "Exif.Image.Make"), "Maker Co");
  EXPECT_EQ(exifText(exif, "Exif.Image.Model"), "Model Z");
  EXPECT_EQ(exifLong(exif, "Exif.Photo.ISOSpeedRatings"), 400);
  EXPECT_EQ(exifText(exif, "Exif.Image.Software"), kSoftware);
  // The size tags give the written 96 x 64 picture, not the 40 x 30 source.
  EXPECT_EQ(exifLong(exif, "Exif.Photo.PixelXDimension"), 96);
  EXPECT_EQ(exifLong(exif, "Exif.Photo.PixelYDimension"), 64);
  EXPECT_EQ(exifLong(exif, "Exif.Image.ImageWidth"), 96);
  EXPECT_EQ(exifLong(exif, "Exif.Image.ImageLength"), 64);
  EXPECT_EQ(exifText(exif, "Exif.Image.XResolution"), "300/1");
  EXPECT_EQ(exifText(exif, "Exif.Image.YResolution"), "300/1");
  // The maker note is the one EXIF tag of the camera that must not be carried over.
  EXPECT_FALSE(hasKey(exif, "Exif.Photo.MakerNote"));
  // Only JPEG takes a thumbnail; a TIFF write must not fail over it.
  EXPECT_EQ(hasKey(exif, "Exif.Thumbnail.JPEGInterchangeFormat"), mime == "image/jpeg");

  // The image owns its metadata, so it has to outlive the iterators and the reference taken from
  // it below.
  const std::unique_ptr<Exiv2::Image> written = openWithMetadata(output);
  const auto caption = written->iptcData().findKey(Exiv2::IptcKey("Iptc.Application2.Caption"));
  ASSERT_NE(caption, written->iptcData().end());
  EXPECT_EQ(caption->toString(), "harbour at dawn");
  const Exiv2::XmpData &xmp = written->xmpData();
  // The paint-based corrections are dropped while the creator from the same XMP stays, so the
  // block is filtered and not discarded.
  EXPECT_EQ(xmp.findKey(Exiv2::XmpKey("Xmp.crs.PaintBasedCorrections")), xmp.end());
  ASSERT_NE(xmp.findKey(Exiv2::XmpKey("Xmp.dc.creator")), xmp.end());
  EXPECT_EQ(xmp.findKey(Exiv2::XmpKey("Xmp.tiff.Orientation"))->toString(), "1");
}

INSTANTIATE_TEST_SUITE_P(Formats, WriterRoundTrip,
                         ::testing::Values(FormatCase{"jpg", "image/jpeg", 8, 1.0},
                                           FormatCase{"tif", "image/tiff", 8, 0.01},
                                           FormatCase{"tiff", "image/tiff", 16, 0.01},
                                           FormatCase{"png", "image/png", 8, 0.01}),
                         [](const ::testing::TestParamInfo<FormatCase> &param) {
                           // Gives jpg8, tif8, tiff16 and png8. The names must be unique within
                           // the suite.
                           return std::string(param.param.name) + std::to_string(param.param.bits);
                         });

TEST(WriterMetadata, PixelsLeftInStoredOrientationKeepTheSourceOrientation) {
  TempDir dir;
  const std::string source = dir.file("camera.jpg");
  writeSourceJpeg(source, 40, 30, {}, 72, cameraMetadata);
  const ImageBuffer image = smoothImage(30, 40, 8);
  ImageWriteRequest request = requestFor(source, dir.file("out.jpg"), "image/jpeg", image);
  // False marks the pixels as not yet turned. The tag then has to stay 6, or the picture would be
  // shown lying on its side.
  request.keepOrientation = false;
  request.sourceOrientation = 6;
  ASSERT_TRUE(writeImageFile(image, request));
  EXPECT_EQ(exifLong(readExif(dir.file("out.jpg")), "Exif.Image.Orientation"), 6);
}

TEST(WriterMetadata, TiffOutputCarriesExifGpsAndUnknownTagsWithItsPixels) {
  TempDir dir;
  const std::string source = dir.file("camera.jpg");
  writeSourceJpeg(source, 40, 30, {}, 72, [](Exiv2::Image &image) {
    Exiv2::ExifData &exif = image.exifData();
    exif["Exif.Image.Make"] = "Maker Co";
    exif["Exif.Image.Artist"] = "A. Photographer";
    exif["Exif.Image.Rating"] = static_cast<std::uint16_t>(4);
    exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, 250);
    exif["Exif.Photo.FNumber"] = Exiv2::URational(28, 10);
    exif["Exif.Photo.DateTimeOriginal"] = "2024:05:06 07:08:09";
    Exiv2::URationalValue lens;
    // Four rationals: shortest and longest focal length, then the smallest f-number at each, here
    // 24-70 mm at f/2.8.
    lens.read("24/1 70/1 28/10 28/10");
    exif.add(Exiv2::ExifKey("Exif.Photo.LensSpecification"), &lens);
    exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
    Exiv2::URationalValue latitude;
    // Degrees, minutes and seconds: 51, 30 and 1250 / 100 = 12.5.
    latitude.read("51/1 30/1 1250/100");
    exif.add(Exiv2::ExifKey("Exif.GPSInfo.GPSLatitude"), &latitude);
    exif["Exif.Iop.InteroperabilityIndex"] = "R98";
  });
  const ImageBuffer image = smoothImage(48, 32, 16);
  const std::string output = dir.file("out.tif");
  std::string error;
  ImageWriteRequest request = requestFor(source, output, "image/tiff", image);
  request.error = &error;
  ASSERT_TRUE(writeImageFile(image, request)) << error;
  // The picture must still decode with all these tags stored in the same file.
  EXPECT_EQ(decodeTiff(output).width, 48);

  const Exiv2::ExifData exif = readExif(output);
  const std::pair<const char *, const char *> expected[] = {
      {"Exif.Image.Make", "Maker Co"},
      {"Exif.Image.Artist", "A. Photographer"},
      {"Exif.Image.Rating", "4"},
      {"Exif.Image.Software", kSoftware},
      {"Exif.Photo.DateTimeOriginal", "2024:05:06 07:08:09"},
      {"Exif.Photo.PixelXDimension", "48"},
      {"Exif.GPSInfo.GPSLatitudeRef", "N"},
  };
  for (const auto &[key, value] : expected)
    EXPECT_EQ(exifText(exif, key), value) << key;
  // Gives the values of a tag as numbers, or none if the tag is missing. The callers therefore
  // assert the count before they index into the result.
  const auto rationalsOf = [&](const char *key) {
    std::vector<double> values;
    const auto it = exif.findKey(Exiv2::ExifKey(key));
    if (it != exif.end())
      for (long i = 0; i < it->count(); ++i)
        values.push_back(it->toFloat(i));
    return values;
  };
  // libtiff stores a rational as the closest fraction it finds for the value, not as the source wrote it.
  ASSERT_EQ(rationalsOf("Exif.Photo.ExposureTime").size(), 1u);
  // 1/250 s is 0.004. The value is compared and not the fraction.
  EXPECT_NEAR(rationalsOf("Exif.Photo.ExposureTime")[0], 0.004, 1e-7);
  ASSERT_EQ(rationalsOf("Exif.Photo.FNumber").size(), 1u);
  EXPECT_NEAR(rationalsOf("Exif.Photo.FNumber")[0], 2.8, 1e-6);
  const std::vector<double> latitude = rationalsOf("Exif.GPSInfo.GPSLatitude");
  ASSERT_EQ(latitude.size(), 3u);
  EXPECT_NEAR(latitude[2], 12.5, 1e-3);
  const std::vector<double> lens = rationalsOf("Exif.Photo.LensSpecification");
  ASSERT_EQ(lens.size(), 4u);
  EXPECT_NEAR(lens[1], 70.0, 1e-3);
  EXPECT_NEAR(lens[3], 2.8, 1e-3);
  // The source callback sets no colour space, yet the output must state 1, which is sRGB.
  EXPECT_EQ(exifLong(exif, "Exif.Photo.ColorSpace"), 1);
}

// Each case offers the writer a different mix of resolution sources. The first three carry a JFIF
// density of 96 beside an EXIF resolution near 300, so the result shows which of the two was used.
TEST(WriterMetadata, ResolutionComesFromExifElseJfifDensityElse72) {
  struct Case {
    const char *name;
    bool exifResolution;
    int exifUnit;    // 0: no unit tag, 2: per inch, 3: per centimetre
    int jfifDensity; // 0: JFIF without units
    // Whole pixels per inch, after conversion and rounding.
    long expected;
  };
  // 118 per centimetre is 299.7 per inch.
  const Case cases[] = {{"exif", true, 0, 96, 300},
                        {"exif per inch", true, 2, 96, 300},
                        {"exif per centimetre", true, 3, 96, 300},
                        {"jfif", false, 0, 150, 150},
                        {"none", false, 0, 0, 72}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string source = dir.file("source.jpg");
    writeSourceJpeg(source, 40, 30, {}, c.jfifDensity, [&](Exiv2::Image &image) {
      image.exifData()["Exif.Image.Make"] = "Maker Co";
      if (c.exifResolution) {
        // 118 per centimetre * 2.54 = 299.72 per inch, which rounds to the same 300 as the other
        // EXIF cases.
        const int value = c.exifUnit == 3 ? 118 : 300;
        image.exifData()["Exif.Image.XResolution"] = Exiv2::URational(value, 1);
        image.exifData()["Exif.Image.YResolution"] = Exiv2::URational(value, 1);
      }
      // Without a unit tag the value must be taken as per inch, the default of EXIF.
      if (c.exifUnit != 0)
        image.exifData()["Exif.Image.ResolutionUnit"] = static_cast<std::uint16_t>(c.exifUnit);
    });
    // Resized to 48 x 32 from a 96 x 64 crop.
    const ImageBuffer image = smoothImage(96, 64, 8);
    ImageWriteRequest request = requestFor(source, dir.file("out.jpg"), "image/jpeg", image);
    request.resize = true;
    // Target sizes are truncated: 48.9 gives 48, where rounding would give 49. The resize halves
    // the pixels but must not change the stated resolution.
    request.targetWidth = 48.9f;
    request.targetHeight = 32.2f;
    ASSERT_TRUE(writeImageFile(image, request));
    const Exiv2::ExifData exif = readExif(dir.file("out.jpg"));
    EXPECT_EQ(exifText(exif, "Exif.Image.XResolution"), std::to_string(c.expected) + "/1");
    EXPECT_EQ(exifText(exif, "Exif.Image.YResolution"), std::to_string(c.expected) + "/1");
    // The unit is checked only where the source stated one. For the centimetre case it must change
    // from 3 to 2 along with the value.
    if (c.exifUnit != 0) {
      EXPECT_EQ(exifLong(exif, "Exif.Image.ResolutionUnit"), 2);
    }
    EXPECT_EQ(exifLong(exif, "Exif.Image.ImageWidth"), 48);
    EXPECT_EQ(exifLong(exif, "Exif.Photo.PixelXDimension"), 48);
    EXPECT_EQ(exifLong(exif, "Exif.Photo.PixelYDimension"), 32);
    const Decoded decoded = decodeJpeg(dir.file("out.jpg"));
    EXPECT_EQ(decoded.width, 48);
    EXPECT_EQ(decoded.height, 32);
    // The density in the JFIF header has to agree with the EXIF resolution, so that readers of
    // either see the same size.
    EXPECT_EQ(decoded.jfifDensity, c.expected);
  }
}

// Reads the tags through the exiv2 command-line program in a process of its own, which has to be
// found on the search path.
TEST(WriterMetadata, ExifToolSeesTheCarriedTags) {
  TempDir dir;
  const std::string source = dir.file("camera.jpg");
  writeSourceJpeg(source, 40, 30, {}, 72, cameraMetadata);
  const ImageBuffer image = smoothImage(64, 48, 8);
  ASSERT_TRUE(writeImageFile(image, requestFor(source, dir.file("out.jpg"), "image/jpeg", image)));
  // The options print key and value of the two named tags only. Error output is merged into the
  // text, so it shows up in the message when a check fails.
  const std::string command =
      "exiv2 -q -Pkv -K Exif.Image.Model -K Exif.Image.Orientation '" + dir.file("out.jpg") + "' 2>&1";
  std::FILE *pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string text;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
    text += buffer;
  // pclose waits for the program and returns its exit status, so it comes after all output has
  // been read.
  ASSERT_EQ(pclose(pipe), 0) << text;
  // Lines are the key, blanks, then the value.
  std::map<std::string, std::string> values;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    const auto blank = line.find(' ');
    if (blank == std::string::npos)
      continue;
    // The value starts at the first character after the run of blanks, so blanks inside it
    // survive: the model is read as "Model Z".
    values[line.substr(0, blank)] = line.substr(line.find_first_not_of(' ', blank));
  }
  // A key that was not printed yields an empty string here and fails the comparison.
  EXPECT_EQ(values["Exif.Image.Model"], "Model Z") << text;
  EXPECT_EQ(values["Exif.Image.Orientation"], "1") << text;
}

// A 16-bit TIFF with the camera metadata, then edited through Exiv2 as other programs leave it.
std::string tiffSource(TempDir &dir, const std::function<void(Exiv2::Image &)> &edit) {
  // The file names are fixed, so a second call with the same directory would overwrite the first
  // source.
  const std::string camera = dir.file("camera.jpg");
  writeSourceJpeg(camera, 40, 30, {}, 72, cameraMetadata);
  const std::string source = dir.file("source.tif");
  const ImageBuffer image = smoothImage(40, 30, 16);
  // The function returns a value, which rules out the ASSERT macros. A failed write is recorded
  // and the function goes on.
  EXPECT_TRUE(writeImageFile(image, requestFor(camera, source, "image/tiff", image)));
  const std::unique_ptr<Exiv2::Image> tiff = openWithMetadata(source);
  // The edit changes the metadata in memory only; writeMetadata puts it into the file.
  edit(*tiff);
  tiff->writeMetadata();
  return source;
}

// The source written as JPEG and as TIFF; each output opened with its metadata read.
std::vector<std::unique_ptr<Exiv2::Image>> writeBothFormats(TempDir &dir, const std::string &source) {
  // JPEG comes first, then TIFF. A failed write leaves a null entry in its place, so callers check
  // each pointer before they use it.
  std::vector<std::unique_ptr<Exiv2::Image>> written;
  for (const char *mime : {"image/jpeg", "image/tiff"}) {
    const ImageBuffer image = smoothImage(48, 32, 8);
    const std::string output = dir.file(mime == std::string("image/jpeg") ? "out.jpg" : "out.tif");
    std::string error;
    // The request holds a pointer to the error text, so the string must live until the write is
    // done.
    ImageWriteRequest request = requestFor(source, output, mime, image);
    request.error = &error;
    const bool ok = writeImageFile(image, request);
    EXPECT_TRUE(ok) << mime << ": " << error;
    written.push_back(ok ? openWithMetadata(output) : nullptr);
  }
  return written;
}

// A TIFF that gives its resolution per centimetre, as scanners often write it: every output states the
// same size per inch.
TEST(WriterMetadata, ATiffResolutionPerCentimetreIsWrittenPerInch) {
  TempDir dir;
  // The edit is empty because the resolution is changed through libtiff below.
  const std::string source = tiffSource(dir, [](Exiv2::Image &) {});
  // The resolution is part of the TIFF's own directory, which Exiv2 leaves as the file has it.
  TIFF *tiff = TIFFOpen(source.c_str(), "r+");
  ASSERT_NE(tiff, nullptr);
  // 37.8 per centimetre * 2.54 = 96.01 per inch, hence the 96/1 expected from both outputs.
  ASSERT_TRUE(TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_CENTIMETER) &&
              TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 37.8f) &&
              TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 37.8f));
  // The new fields exist only in memory until the directory is rewritten, and the file must be
  // closed before the writer reads it.
  ASSERT_TRUE(TIFFRewriteDirectory(tiff));
  TIFFClose(tiff);
  // Makes sure the source really states centimetres. Otherwise the checks below could pass on a
  // file that was per inch all along.
  ASSERT_EQ(exifLong(readExif(source), "Exif.Image.ResolutionUnit"), 3);
  for (const std::unique_ptr<Exiv2::Image> &written : writeBothFormats(dir, source)) {
    ASSERT_TRUE(written);
    SCOPED_TRACE(written->mimeType());
    const Exiv2::ExifData &exif = written->exifData();
    EXPECT_EQ(exifText(exif, "Exif.Image.XResolution"), "96/1");
    EXPECT_EQ(exifText(exif, "Exif.Image.YResolution"), "96/1");
    EXPECT_EQ(exifLong(exif, "Exif.Image.ResolutionUnit"), 2);
  }
}

// A TIFF keeps its XMP and IPTC in image-directory tags, and a layered image-editor TIFF its image
// resources (with a thumbnail of their own) and its layers too: they describe the source document, and
// the XMP and IPTC go into the output's own blocks, not as stale copies inside its EXIF.
TEST(WriterMetadata, TiffSourceMetadataBlocksAndLayersAreNotCarriedAsExifTags) {
  TempDir dir;
  const std::string source = tiffSource(dir, [](Exiv2::Image &tiff) {
    tiff.xmpData()["Xmp.xmp.Rating"] = "4";
    Exiv2::DataValue resources(Exiv2::undefined);
    // The data contains zero bytes, so it is passed with its length: 4 letters, 2 bytes and 6
    // zeros make 12.
    resources.read(reinterpret_cast<const Exiv2::byte *>("8BIM\x04\x0c\0\0\0\0\0\0"), 12);
    tiff.exifData().add(Exiv2::ExifKey("Exif.Image.ImageResources"), &resources);
    Exiv2::DataValue layers(Exiv2::undefined);
    // The length of 36 is 35 characters and the zero written out at the end.
    layers.read(reinterpret_cast<const Exiv2::byte *>("Adobe Photoshop Document Data Block\0"), 36);
    // The tag is given by number, and Exiv2 lists it under its hexadecimal form,
    // Exif.Image.0x935c, which is the key looked up below.
    tiff.exifData().add(Exiv2::ExifKey(0x935C, "Image"), &layers);
  });
  const Exiv2::ExifData sourceExif = readExif(source);
  // The blocks have to be present in the source, or their absence from the outputs would prove
  // nothing.
  ASSERT_TRUE(hasKey(sourceExif, "Exif.Image.XMLPacket"));
  ASSERT_TRUE(hasKey(sourceExif, "Exif.Image.IPTCNAA"));
  ASSERT_TRUE(hasKey(sourceExif, "Exif.Image.0x935c"));

  for (const std::unique_ptr<Exiv2::Image> &written : writeBothFormats(dir, source)) {
    ASSERT_TRUE(written);
    SCOPED_TRACE(written->mimeType());
    const Exiv2::ExifData &exif = written->exifData();
    EXPECT_EQ(exifText(exif, "Exif.Image.Make"), "Maker Co");
    EXPECT_FALSE(hasKey(exif, "Exif.Image.ImageResources"));
    EXPECT_FALSE(hasKey(exif, "Exif.Image.0x935c"));
    // Only the JPEG is checked for these two. In a TIFF they are the very tags that hold the
    // output's own XMP and IPTC.
    if (written->mimeType() == "image/jpeg") {
      EXPECT_FALSE(hasKey(exif, "Exif.Image.XMLPacket"));
      EXPECT_FALSE(hasKey(exif, "Exif.Image.IPTCNAA"));
    }
    // Leaving out the tags must not lose their content: caption and rating have to arrive in the
    // output's IPTC and XMP.
    const auto caption = written->iptcData().findKey(Exiv2::IptcKey("Iptc.Application2.Caption"));
    ASSERT_NE(caption, written->iptcData().end());
    EXPECT_EQ(caption->toString(), "harbour at dawn");
    const auto rating = written->xmpData().findKey(Exiv2::XmpKey("Xmp.xmp.Rating"));
    ASSERT_NE(rating, written->xmpData().end());
    EXPECT_EQ(rating->toString(), "4");
  }
}

// XMP with a long editing history fits a TIFF but not a JPEG segment: the JPEG is written all the same
// with the photo's own short properties, leaving out the largest.
TEST(WriterMetadata, XmpTooLargeForAJpegSegmentKeepsItsShortProperties) {
  TempDir dir;
  // A JPEG segment has a 16-bit length and holds less than 65536 bytes, so this property alone is
  // too large for one.
  const std::string history(120000, 'h');
  const std::string source = tiffSource(dir, [&](Exiv2::Image &tiff) {
    tiff.xmpData()["Xmp.photoshop.History"] = history;
    // An editing log of many small entries goes whole, not entry by entry.
    Exiv2::XmpTextValue log;
    log.setXmpArrayType(Exiv2::XmpValue::xaSeq);
    // Exiv2 describes nested XMP by flat keys: first the array, then each item as a structure,
    // then the item's fields. Items count from 1.
    tiff.xmpData().add(Exiv2::XmpKey("Xmp.xmpMM.History"), &log);
    Exiv2::XmpTextValue entry;
    entry.setXmpStruct();
    for (int step = 1; step <= 1000; ++step) {
      const std::string item = "Xmp.xmpMM.History[" + std::to_string(step) + "]";
      tiff.xmpData().add(Exiv2::XmpKey(item), &entry);
      tiff.xmpData()[item + "/stEvt:action"] = "saved";
      // The ids run from 1000001 to 1001000, so every entry is different.
      tiff.xmpData()[item + "/stEvt:instanceID"] = "xmp.iid:" + std::to_string(1000000 + step);
    }
    tiff.xmpData()["Xmp.xmp.Rating"] = "4";
  });
  const std::vector<std::unique_ptr<Exiv2::Image>> written = writeBothFormats(dir, source);
  ASSERT_EQ(written.size(), 2u);
  for (const std::unique_ptr<Exiv2::Image> &image : written) {
    ASSERT_TRUE(image);
    SCOPED_TRACE(image->mimeType());
    const Exiv2::XmpData &xmp = image->xmpData();
    const auto rating = xmp.findKey(Exiv2::XmpKey("Xmp.xmp.Rating"));
    ASSERT_NE(rating, xmp.end());
    EXPECT_EQ(rating->toString(), "4");
    EXPECT_NE(xmp.findKey(Exiv2::XmpKey("Xmp.dc.creator")), xmp.end());
    EXPECT_EQ(xmp.findKey(Exiv2::XmpKey("Xmp.tiff.Orientation"))->toString(), "1");
    // The TIFF has no such limit and must keep both histories, while the JPEG must have neither.
    // Presence is therefore compared with the format.
    const bool tiff = image->mimeType() == "image/tiff";
    EXPECT_EQ(xmp.findKey(Exiv2::XmpKey("Xmp.photoshop.History")) != xmp.end(), tiff);
    // The last of the 1000 entries is looked up, which shows that the TIFF has the log to its end.
    EXPECT_EQ(xmp.findKey(Exiv2::XmpKey("Xmp.xmpMM.History[1000]/stEvt:action")) != xmp.end(), tiff);
    EXPECT_EQ(exifText(image->exifData(), "Exif.Image.Make"), "Maker Co");
  }
}

// Editors repeat the pixel size and colour space of the EXIF in XMP; a crop, a size reduction or a
// conversion to sRGB must not leave the old ones there.
TEST(WriterMetadata, XmpCopiesOfThePixelSizeAndColourSpaceFollowTheWrittenImage) {
  TempDir dir;
  const std::string source = dir.file("source.jpg");
  writeSourceJpeg(source, 40, 30, adobeRgbProfileBytes(), 72, [](Exiv2::Image &image) {
    // 0xFFFF means uncalibrated in EXIF and is the 65535 repeated in the XMP below.
    image.exifData()["Exif.Photo.ColorSpace"] = static_cast<std::uint16_t>(0xFFFF);
    Exiv2::XmpData &xmp = image.xmpData();
    // 6000 x 4000 matches neither the source nor the output, so a value left over is recognised at
    // once.
    xmp["Xmp.exif.PixelXDimension"] = "6000";
    xmp["Xmp.exif.PixelYDimension"] = "4000";
    xmp["Xmp.tiff.ImageWidth"] = "6000";
    xmp["Xmp.tiff.ImageLength"] = "4000";
    xmp["Xmp.exif.ColorSpace"] = "65535";
    xmp["Xmp.xmp.Rating"] = "3";
  });
  const ImageBuffer image = smoothImage(64, 48, 8);
  for (const char *mime : {"image/jpeg", "image/tiff"}) {
    SCOPED_TRACE(mime);
    const std::string output = dir.file(mime == std::string("image/jpeg") ? "out.jpg" : "out.tif");
    ImageWriteRequest request = requestFor(source, output, mime, image);
    // The crop takes columns 8 to 57 of 64, and its 50 x 40 pixels are then halved to 25 x 20. The
    // XMP must give this final size, not that of the crop.
    request.cropX = 8;
    request.cropWidth = 50;
    request.cropHeight = 40;
    request.resize = true;
    request.targetWidth = 25;
    request.targetHeight = 20;
    request.options.colorSpaceOption = 0;
    ASSERT_TRUE(writeImageFile(image, request));
    const Exiv2::XmpData xmp = readXmp(output);
    // The sizes and the colour space, now 1 for sRGB, are replaced. The rating does not describe
    // the pixels and passes through unchanged.
    const std::pair<const char *, const char *> expected[] = {
        {"Xmp.exif.PixelXDimension", "25"}, {"Xmp.exif.PixelYDimension", "20"}, {"Xmp.tiff.ImageWidth", "25"},
        {"Xmp.tiff.ImageLength", "20"},     {"Xmp.exif.ColorSpace", "1"},       {"Xmp.xmp.Rating", "3"}};
    for (const auto &[key, value] : expected) {
      const auto it = xmp.findKey(Exiv2::XmpKey(key));
      ASSERT_NE(it, xmp.end()) << key;
      EXPECT_EQ(it->toString(), value) << key;
    }
  }
}

// An XMP thumbnail, as image browsers leave it, shows the uncorrected photo: it is not carried over.
TEST(WriterMetadata, XmpThumbnailOfTheSourceIsLeftOut) {
  TempDir dir;
  const std::string source = dir.file("source.jpg");
  writeSourceJpeg(source, 40, 30, {}, 72, [](Exiv2::Image &image) {
    Exiv2::XmpData &xmp = image.xmpData();
    // The thumbnails form an array of alternatives, which has to be added before the fields of its
    // first item.
    Exiv2::XmpTextValue alternatives;
    alternatives.setXmpArrayType(Exiv2::XmpValue::xaAlt);
    xmp.add(Exiv2::XmpKey("Xmp.xmp.Thumbnails"), &alternatives);
    xmp["Xmp.xmp.Thumbnails[1]/xmpGImg:width"] = "40";
    xmp["Xmp.xmp.Thumbnails[1]/xmpGImg:format"] = "JPEG";
    xmp["Xmp.xmp.Thumbnails[1]/xmpGImg:image"] = "/9j/4AAQSkZJRgABAgEASABIAAD";
    xmp["Xmp.xmp.Rating"] = "2";
  });
  ASSERT_NE(readXmp(source).findKey(Exiv2::XmpKey("Xmp.xmp.Thumbnails[1]/xmpGImg:image")),
            readXmp(source).end());
  const ImageBuffer image = smoothImage(64, 48, 8);
  for (const char *mime : {"image/jpeg", "image/tiff"}) {
    SCOPED_TRACE(mime);
    const std::string output = dir.file(mime == std::string("image/jpeg") ? "out.jpg" : "out.tif");
    ASSERT_TRUE(writeImageFile(image, requestFor(source, output, mime, image)));
    const Exiv2::XmpData xmp = readXmp(output);
    // The search is for the start of the key, so it finds the array itself as well as any item or
    // field below it.
    for (const Exiv2::Xmpdatum &datum : xmp)
      EXPECT_EQ(datum.key().find("Xmp.xmp.Thumbnails"), std::string::npos) << datum.key();
    // The rating shows that only the thumbnails were removed and not the whole XMP.
    EXPECT_NE(xmp.findKey(Exiv2::XmpKey("Xmp.xmp.Rating")), xmp.end());
  }
}

// A JPEG's EXIF block holds at most 64 KB. When the source's own tags fill it, they are carried whole and
// the thumbnail, which would push some of them out, is left out.
TEST(WriterMetadata, ExifThatFillsItsSegmentIsCarriedWholeWithoutTheThumbnail) {
  TempDir dir;
  const std::string source = dir.file("source.jpg");
  // Of at most 65535 bytes in the segment this text leaves 1535 for all other tags, the headers
  // and a thumbnail.
  const std::string description(64000, 'd');
  writeSourceJpeg(source, 40, 30, {}, 72, [&](Exiv2::Image &image) {
    image.exifData()["Exif.Image.Make"] = "Maker Co";
    image.exifData()["Exif.Image.ImageDescription"] = description;
  });
  // Compared whole but not printed: the text is 64000 letters.
  ASSERT_TRUE(exifText(readExif(source), "Exif.Image.ImageDescription") == description);
  // A picture of this size would otherwise get a 256 x 192 thumbnail.
  const ImageBuffer image = smoothImage(640, 480, 8);
  const std::string output = dir.file("out.jpg");
  ASSERT_TRUE(writeImageFile(image, requestFor(source, output, "image/jpeg", image)));
  const Exiv2::ExifData exif = readExif(output);
  // The length is compared first, as a failure here prints two numbers and shows whether the text
  // was cut.
  EXPECT_EQ(exifText(exif, "Exif.Image.ImageDescription").size(), description.size());
  EXPECT_TRUE(exifText(exif, "Exif.Image.ImageDescription") == description);
  EXPECT_EQ(exifText(exif, "Exif.Image.Make"), "Maker Co");
  // The software tag is added by the writer and must fit beside the tags of the source.
  EXPECT_EQ(exifText(exif, "Exif.Image.Software"), kSoftware);
  EXPECT_TRUE(exif.findKey(Exiv2::ExifKey("Exif.Thumbnail.JPEGInterchangeFormat")) == exif.end());
}

} // namespace

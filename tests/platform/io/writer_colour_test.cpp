/*
 * Writes images under each colour space option and checks that the embedded ICC profile, the
 * pixels and the EXIF colour space agree. Each parameter case builds a source JPEG with or without
 * a profile, writes a separate working image with that file as its source, decodes the output and
 * turns its pixels back to sRGB through the embedded profile. The profile must match byte for
 * byte, the colours within a small mean difference. A last test covers ProPhoto in 16 bits without
 * a source file.
 */
#include <gtest/gtest.h>

#include <lcms2.h>

#include "platform/colour/colourprofile.h"
#include "platform/io/imagewriter.h"
#include "tests/platform/fixtures/writer_fixtures.h"
#include "tests/support/tempdir.h"

using namespace writertest;

namespace {

// Which profile the output must carry; None stands for a file without a profile, whose pixels are
// sRGB.
enum class Embedded { None, ProPhoto, Adobe, Source };

std::vector<std::uint8_t> greyProfileBytes() {
  // A valid profile with only a grey channel. The curve can be freed at once because LittleCMS
  // copies it into the profile.
  cmsToneCurve *curve = cmsBuildGamma(nullptr, 2.2);
  cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), curve);
  cmsFreeToneCurve(curve);
  return savedProfileBytes(profile);
}

struct ColourCase {
  // Also becomes the test's name, so it must be unique and hold only letters, digits or
  // underscores.
  const char *name;
  int sourceProfile; // 0 none, 1 Adobe RGB, 2 a grey profile that cannot take RGB pixels
  const char *mime;
  int option;
  Embedded expected;
};

class WriterColourSpace : public ::testing::TestWithParam<ColourCase> {};

// The written pixels, turned back to sRGB through the profile the file embeds, are the working image:
// so the pixels were converted into exactly the colour space the file claims.
TEST_P(WriterColourSpace, EmbedsTheOptionsProfileAndConvertsThePixelsIntoIt) {
  const ColourCase c = GetParam();
  const ProfileBytes proPhoto = outputProfile(ProPhotoProfileId);
  const ProfileBytes adobe = outputProfile(AdobeRgbProfileId);
  ASSERT_FALSE(proPhoto.empty());
  ASSERT_FALSE(adobe.empty());
  const std::vector<std::uint8_t> sourceIcc =
      c.sourceProfile == 1 ? adobeRgbProfileBytes()
                           : (c.sourceProfile == 2 ? greyProfileBytes() : std::vector<std::uint8_t>());
  // The source's Adobe RGB profile has to differ from the output one, or expecting Source could
  // not be told from expecting Adobe.
  ASSERT_NE(sourceIcc, adobe.data);

  TempDir dir;
  const std::string source = dir.file("source.jpg");
  // The source claims sRGB (1) in its EXIF data, so the last check can show that the writer
  // changes this to 0xFFFF, uncalibrated, when it embeds a profile.
  writeSourceJpeg(source, 40, 30, sourceIcc, 72, [](Exiv2::Image &image) {
    image.exifData()["Exif.Image.Make"] = "Maker Co";
    image.exifData()["Exif.Photo.ColorSpace"] = static_cast<std::uint16_t>(1);
  });
  const ImageBuffer image = smoothImage(64, 48, 8);
  ImageWriteRequest request;
  request.sourcePath = source;
  request.outputPath = dir.file(std::string("out") + (std::string(c.mime) == "image/tiff" ? ".tif" : ".jpg"));
  request.mimeType = c.mime;
  request.cropWidth = image.width;
  request.cropHeight = image.height;
  request.profileFolder = VTL_PLUGIN_DIR;
  request.proPhotoProfile = proPhoto;
  request.adobeProfile = adobe;
  request.options.colorSpaceOption = c.option;
  std::string error;
  request.error = &error;
  ASSERT_TRUE(writeImageFile(image, request)) << error;

  const bool tiff = std::string(c.mime) == "image/tiff";
  const Decoded decoded = tiff ? decodeTiff(request.outputPath) : decodeJpeg(request.outputPath);
  ASSERT_TRUE(decoded.ok);
  // Stays empty for None, so the comparison below then demands that no profile was embedded.
  std::vector<std::uint8_t> expected;
  if (c.expected == Embedded::ProPhoto)
    expected = proPhoto.data;
  else if (c.expected == Embedded::Adobe)
    expected = adobe.data;
  else if (c.expected == Embedded::Source)
    expected = sourceIcc;
  EXPECT_EQ(decoded.icc, expected);
  EXPECT_LT(meanColourDifference(decoded, decoded.icc, image), 1.0);
  // The EXIF colour space no longer claims sRGB for pixels that are not.
  EXPECT_EQ(exifLong(readExif(request.outputPath), "Exif.Photo.ColorSpace"),
            c.expected == Embedded::None ? 1 : 0xFFFF);
}

// Options 0, 1 and 2 give sRGB, ProPhoto and Adobe RGB whatever the source has. Options 3, 4 and 5
// keep the source's profile and fall back to those same three when it has none. The grey profile
// does not fit RGB pixels and counts as none, so option 5 yields Adobe and option 3 no profile.
INSTANTIATE_TEST_SUITE_P(Options, WriterColourSpace,
                         ::testing::Values(ColourCase{"plainJpeg0", 0, "image/jpeg", 0, Embedded::None},
                                           ColourCase{"plainJpeg1", 0, "image/jpeg", 1, Embedded::ProPhoto},
                                           ColourCase{"plainJpeg2", 0, "image/jpeg", 2, Embedded::Adobe},
                                           ColourCase{"plainJpeg3", 0, "image/jpeg", 3, Embedded::None},
                                           ColourCase{"plainJpeg4", 0, "image/jpeg", 4, Embedded::ProPhoto},
                                           ColourCase{"plainJpeg5", 0, "image/jpeg", 5, Embedded::Adobe},
                                           ColourCase{"plainTiff1", 0, "image/tiff", 1, Embedded::ProPhoto},
                                           ColourCase{"adobeJpeg0", 1, "image/jpeg", 0, Embedded::None},
                                           ColourCase{"adobeJpeg1", 1, "image/jpeg", 1, Embedded::ProPhoto},
                                           ColourCase{"adobeJpeg3", 1, "image/jpeg", 3, Embedded::Source},
                                           ColourCase{"adobeJpeg4", 1, "image/jpeg", 4, Embedded::Source},
                                           ColourCase{"adobeJpeg5", 1, "image/jpeg", 5, Embedded::Source},
                                           ColourCase{"adobeTiff0", 1, "image/tiff", 0, Embedded::None},
                                           ColourCase{"adobeTiff2", 1, "image/tiff", 2, Embedded::Adobe},
                                           ColourCase{"adobeTiff3", 1, "image/tiff", 3, Embedded::Source},
                                           ColourCase{"unusableJpeg5", 2, "image/jpeg", 5, Embedded::Adobe},
                                           ColourCase{"unusableJpeg3", 2, "image/jpeg", 3, Embedded::None}),
                         [](const ::testing::TestParamInfo<ColourCase> &param) {
                           return std::string(param.param.name);
                         });

TEST(WriterColour, SixteenBitTiffIsConvertedInSixteenBits) {
  TempDir dir;
  const ImageBuffer image = smoothImage(64, 48, 16);
  // Neither a source path nor an error pointer is set; the writer has to manage without both.
  ImageWriteRequest request;
  request.outputPath = dir.file("out.tif");
  request.mimeType = "image/tiff";
  request.cropWidth = image.width;
  request.cropHeight = image.height;
  request.profileFolder = VTL_PLUGIN_DIR;
  request.proPhotoProfile = outputProfile(ProPhotoProfileId);
  request.adobeProfile = outputProfile(AdobeRgbProfileId);
  request.options.colorSpaceOption = 1;
  ASSERT_TRUE(writeImageFile(image, request));
  const Decoded decoded = decodeTiff(request.outputPath);
  ASSERT_TRUE(decoded.ok);
  // The depth alone would also be right if samples were narrowed to 8 bits and widened again. The
  // colour limit below, twenty times tighter than in the cases above, is there to catch that.
  EXPECT_EQ(decoded.bitsPerChannel, 16);
  EXPECT_EQ(decoded.icc, request.proPhotoProfile.data);
  // 16-bit samples survive the wide gamut practically unchanged.
  EXPECT_LT(meanColourDifference(decoded, decoded.icc, image), 0.05);
}

} // namespace

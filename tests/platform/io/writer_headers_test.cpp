#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <exiv2/exiv2.hpp>

#include "platform/base/pixelview.h"
#include "platform/io/jpegencoder.h"
#include "platform/io/sourcemetadata.h"
#include "tests/platform/fixtures/writer_fixtures.h"
#include "tests/support/tempdir.h"

using namespace writertest;

namespace {

// Exif of a camera, IPTC, a comment and XMP with a long editing history.
void richMetadata(Exiv2::Image &image) {
  Exiv2::ExifData &exif = image.exifData();
  exif["Exif.Image.Make"] = "Maker Co";
  exif["Exif.Image.Orientation"] = static_cast<std::uint16_t>(6);
  exif["Exif.Photo.ISOSpeedRatings"] = static_cast<std::uint16_t>(400);
  exif["Exif.GPSInfo.GPSLatitudeRef"] = "N";
  image.iptcData()["Iptc.Application2.Caption"] = "harbour at dawn";
  image.setComment("a comment of the source");
  image.xmpData()["Xmp.xmp.Rating"] = "4";
  for (int i = 0; i < 400; ++i)
    image.xmpData()["Xmp.dc.subject"] = "keyword number " + std::to_string(i);
}

} // namespace

// The metadata is written into the encoded photo's headers only, and the scan follows them as it was
// encoded: the file must be the one the metadata library makes of the whole encoded photo, for sources
// with and without metadata, profiles of one or several segments, and photos encoded in one pass or in
// bands.
TEST(WriterMetadata, HeadersAloneMakeTheSameFileAsTheWholePhoto) {
  // A real profile, and one too large for a single segment (opaque bytes behind a header of its size,
  // which is all the library looks at).
  const std::vector<std::uint8_t> adobe = adobeRgbProfileBytes();
  std::vector<std::uint8_t> large(150000);
  for (std::size_t i = 0; i < large.size(); ++i)
    large[i] = static_cast<std::uint8_t>(i * 7 + 3);
  for (int i = 0; i < 4; ++i)
    large[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(large.size() >> (24 - 8 * i));
  struct Case {
    const char *name;
    bool metadata;
    const std::vector<std::uint8_t> *profile;
    int width;
    int height;
    int orientation;
  };
  const std::vector<std::uint8_t> none;
  const Case cases[] = {
      {"bare source", false, &none, 96, 64, 1},
      {"rich source", true, &adobe, 96, 64, 6},
      {"profile of several segments", true, &large, 96, 64, 1},
      {"photo in bands", true, &adobe, 640, 1300, 8},
  };
  TempDir dir;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file(std::string(c.name) + ".jpg");
    writeSourceJpeg(
        path, 48, 32, {}, 72, c.metadata ? richMetadata : [](Exiv2::Image &) {});
    SourceMetadata source;
    ASSERT_TRUE(source.read(path));

    const ImageBuffer image = texturedImage(c.width, c.height, 8);
    ProfileBytes profile;
    profile.data = *c.profile;
    JpegEncodeSettings settings;
    settings.iccProfile = &profile;
    std::vector<std::uint8_t> jpeg;
    ASSERT_TRUE(encodeJpegToMemory(PixelView::of(image), settings, jpeg));
    OutputTags tags;
    tags.orientation = c.orientation;
    tags.width = c.width;
    tags.height = c.height;
    tags.software = "test";
    const ImageBuffer small = texturedImage(32, 24, 8);
    ASSERT_TRUE(encodeJpegToMemory(PixelView::of(small), JpegEncodeSettings{}, tags.thumbnailJpeg));

    std::vector<std::uint8_t> whole = jpeg;
    std::string error;
    ASSERT_TRUE(source.writeToJpeg(whole, tags, &error)) << error;
    std::vector<std::uint8_t> headers;
    std::size_t scanStart = 0;
    ASSERT_TRUE(source.jpegHeaders(jpeg, tags, headers, scanStart));
    // The scan was left out of the library's work, not taken through it.
    EXPECT_LT(scanStart, jpeg.size());
    std::vector<std::uint8_t> joined = headers;
    joined.insert(joined.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(scanStart), jpeg.end());
    EXPECT_TRUE(joined == whole) << joined.size() << " bytes against " << whole.size();
    EXPECT_EQ(storedOrientation(headers), c.orientation);
    EXPECT_EQ(storedOrientation(whole), c.orientation);
  }
}

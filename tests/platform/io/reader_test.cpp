/*
 * Writes images to a temporary folder, reads them back with readImageFile and checks pixels,
 * sizes, camera data, colour conversion and refusals. A typical test builds an RgbImage, writes it
 * through a fixture, stamps EXIF tags on the finished file, reads it and compares pixels with
 * values computed here. The 8-bit result is compared as blue, green, red but the 16-bit one as
 * red, green, blue, so the two need different indexing. A stub raw decoder near the end shows when
 * the reader asks it and when it falls back to ordinary decoding.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include <tiffio.h>

#include "platform/colour/builtinprofiles.h"
#include "platform/io/imagereader.h"
#include "platform/io/rawimagedecoder.h"
#include "tests/platform/fixtures/orientation_oracle.h"
#include "tests/platform/fixtures/reader_fixtures.h"
#include "tests/support/tempdir.h"

namespace {

// Blue-green-red bytes of a working-image pixel.
const std::uint8_t *pixelAt(const ImageBuffer &image, int x, int y) {
  return image.row(y) + x * 3;
}

// Takes the expected colour as red, green, blue and compares it with bytes 2, 1 and 0. The checks
// are non-fatal, so one wrong channel does not hide the others.
void expectNear(const ImageBuffer &image, int x, int y, int r, int g, int b, int tolerance,
                const std::string &what) {
  const std::uint8_t *p = pixelAt(image, x, y);
  EXPECT_NEAR(p[2], r, tolerance) << what << " red at " << x << "," << y;
  EXPECT_NEAR(p[1], g, tolerance) << what << " green at " << x << "," << y;
  EXPECT_NEAR(p[0], b, tolerance) << what << " blue at " << x << "," << y;
}

// Source block (column, row) of a 4 x 3 block grid shown at upright block (dx, dy).
void sourceBlock(int code, int dx, int dy, int &sx, int &sy) {
  // 4 x 3 is the size before turning. For codes 5 to 8 the upright grid is 3 x 4, so dx then stays
  // below 3 and dy below 4.
  uprightSource(code, 4, 3, dx, dy, sx, sy);
}

// The clamp matters because a colour outside sRGB leaves the matrices below zero or above one and
// has to be cut to the nearest end to fit 8 bits.
double srgbEncode(double linear) {
  linear = std::clamp(linear, 0.0, 1.0);
  return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
}

// Adobe RGB (1998) to sRGB by the published matrices (both D65), independent of LittleCMS.
void adobeToSrgb(const int in[3], int out[3]) {
  // Undoes the Adobe gamma of 563/256 (about 2.2), goes through XYZ to linear sRGB, then applies
  // the sRGB curve and rounds to 0..255.
  double linear[3];
  for (int c = 0; c < 3; ++c)
    linear[c] = std::pow(in[c] / 255.0, 563.0 / 256.0);
  const double X = 0.5767309 * linear[0] + 0.1855540 * linear[1] + 0.1881852 * linear[2];
  const double Y = 0.2973769 * linear[0] + 0.6273491 * linear[1] + 0.0752741 * linear[2];
  const double Z = 0.0270343 * linear[0] + 0.0706872 * linear[1] + 0.9911085 * linear[2];
  const double rgb[3] = {3.2404542 * X - 1.5371385 * Y - 0.4985314 * Z,
                         -0.9692660 * X + 1.8760108 * Y + 0.0415560 * Z,
                         0.0556434 * X - 0.2040259 * Y + 1.0572252 * Z};
  for (int c = 0; c < 3; ++c)
    out[c] = static_cast<int>(std::lround(srgbEncode(rgb[c]) * 255.0));
}

// By adobeToSrgb this becomes about 0, 161, 108: its linear red is near -0.06 and gets clamped.
// Red thus moves by 70 levels, far beyond the tolerances used below, so a skipped conversion and
// an unwanted one both show.
const int kAdobeColour[3] = {70, 160, 110};

bool read(const std::string &path, ImageReadResult &result, ImageReadRequest request = {}) {
  return readImageFile(path, request, result);
}

} // namespace

TEST(ReadImageFile, TurnsEveryExifOrientationUpright) {
  TempDir dir;
  for (int code = 1; code <= 8; ++code) {
    const std::string path = dir.file("orient" + std::to_string(code) + ".jpg");
    ASSERT_TRUE(writeJpeg(path, RgbImage::blocks(4, 3)));
    ASSERT_TRUE(setExif(path, ExifTags{code}));
    ImageReadResult result;
    ASSERT_TRUE(read(path, result)) << result.error;
    EXPECT_EQ(result.orientation, code);
    // Codes 5 to 8 include a quarter turn, so the 32 x 24 picture comes out 24 x 32.
    const bool exchanged = code >= 5;
    ASSERT_EQ(result.full8.width, exchanged ? 24 : 32) << code;
    ASSERT_EQ(result.full8.height, exchanged ? 32 : 24) << code;
    EXPECT_EQ(result.fullWidth, result.full8.width);
    EXPECT_EQ(result.fullHeight, result.full8.height);
    EXPECT_EQ(result.full8.stride, dibStride(result.full8.width, 24));
    const int columns = exchanged ? 3 : 4, rows = exchanged ? 4 : 3;
    for (int by = 0; by < rows; ++by)
      for (int bx = 0; bx < columns; ++bx) {
        int sx = 0, sy = 0;
        sourceBlock(code, bx, by, sx, sy);
        // Samples the middle of each block, such as pixel 12, 4 for block 1, 0, away from the
        // edges where JPEG blurs neighbouring colours. The tolerance of 6 covers the remaining
        // loss.
        expectNear(result.full8, bx * 8 + 4, by * 8 + 4, RgbImage::blockColour(sx, sy, 0),
                   RgbImage::blockColour(sx, sy, 1), RgbImage::blockColour(sx, sy, 2), 6,
                   "orientation " + std::to_string(code));
      }
    // The preview of a small image is the image itself.
    EXPECT_EQ(result.preview.width, result.full8.width);
    EXPECT_EQ(result.preview.height, result.full8.height);
  }
}

TEST(ReadImageFile, FitsThePreviewIntoTheLongestSide) {
  TempDir dir;
  struct Case {
    int width, height, orientation, fullW, fullH, previewW, previewH;
  };
  // The longest preview side is 1200 and the other side is scaled and cut to a whole number: 1250
  // x 7 gives 7 * 1200 / 1250 = 6.72, expected as 6. A picture already within 1200, such as 1000 x
  // 600, is not enlarged. Sizes are those after turning, so the first case is 900 x 1200.
  const Case cases[] = {
      {2400, 1800, 6, 1800, 2400, 900, 1200}, {2400, 1800, 1, 2400, 1800, 1200, 900},
      {1000, 600, 1, 1000, 600, 1000, 600},   {1300, 1300, 1, 1300, 1300, 1200, 1200},
      {1250, 7, 1, 1250, 7, 1200, 6},
  };
  for (const Case &c : cases) {
    const std::string path = dir.file("large.jpg");
    ASSERT_TRUE(writeJpeg(path, RgbImage::filled(c.width, c.height, 200, 100, 50)));
    ASSERT_TRUE(setExif(path, ExifTags{c.orientation}));
    ImageReadResult result;
    ASSERT_TRUE(read(path, result)) << result.error;
    EXPECT_EQ(result.full8.width, c.fullW);
    EXPECT_EQ(result.full8.height, c.fullH);
    EXPECT_EQ(result.preview.width, c.previewW) << c.width << "x" << c.height;
    EXPECT_EQ(result.preview.height, c.previewH) << c.width << "x" << c.height;
    EXPECT_EQ(result.preview.stride, dibStride(c.previewW, 24));
    expectNear(result.preview, c.previewW / 2, c.previewH / 2, 200, 100, 50, 3, "preview");
  }
}

TEST(ReadImageFile, PreviewAveragesTheAreaItCovers) {
  TempDir dir;
  // Vertical stripes one pixel wide, black and white: the preview sees their mean, not one of them.
  RgbImage stripes = RgbImage::filled(2400, 40, 0, 0, 0);
  // Odd columns turn white. Going from 2400 to 1200 halves the width exactly, so each preview
  // pixel covers one black and one white column with mean 127.5, accepted as 127 to 129.
  for (int y = 0; y < 40; ++y)
    for (int x = 1; x < 2400; x += 2)
      for (int c = 0; c < 3; ++c)
        stripes.pixels[(static_cast<std::size_t>(y) * 2400 + x) * 3 + c] = 255;
  const std::string path = dir.file("stripes.png");
  ASSERT_TRUE(writePng(path, stripes, 8));
  ImageReadResult result;
  ASSERT_TRUE(read(path, result)) << result.error;
  ASSERT_EQ(result.preview.width, 1200);
  ASSERT_EQ(result.preview.height, 20);
  // The odd step of 97 visits even and odd preview columns alike. A reader that picked single
  // source pixels would give 0 or 255 here.
  for (int x = 0; x < 1200; x += 97)
    expectNear(result.preview, x, 10, 128, 128, 128, 1, "stripes");
}

TEST(ReadImageFile, ReadsIsoFlashAndCameraText) {
  TempDir dir;
  struct Case {
    ExifTags tags;
    int iso;
    bool noFlash;
    std::string camera;
  };
  // The tag values are orientation, ISO, flash, make and model. ISO is capped, so 6400 and 40000
  // both read as 3200. noFlash is true for 16, the EXIF value for a flash switched off that did
  // not fire; 1 and 25 both carry the fired bit. Make and model are joined by a space, which stays
  // behind when the model is missing. With -1 for the orientation the reader must report 1.
  const Case cases[] = {
      {ExifTags{-1, 6400, 16, "Maker", "Model 5"}, 3200, true, "Maker Model 5"},
      {ExifTags{-1, 40000, 1, "Maker", nullptr}, 3200, false, "Maker "},
      {ExifTags{-1, 200, 25, nullptr, "Solo"}, 200, false, "Solo"},
      {ExifTags{-1, -1, -1, nullptr, nullptr}, -1, false, ""},
  };
  for (const Case &c : cases) {
    const std::string path = dir.file("camera.jpg");
    ASSERT_TRUE(writeJpeg(path, RgbImage::filled(16, 16, 10, 20, 30)));
    ASSERT_TRUE(setExif(path, c.tags));
    ImageReadResult result;
    ASSERT_TRUE(read(path, result)) << result.error;
    EXPECT_EQ(result.iso, c.iso);
    EXPECT_EQ(result.noFlash, c.noFlash);
    EXPECT_EQ(result.cameraText, c.camera);
    EXPECT_EQ(result.orientation, 1);
  }
}

TEST(ReadImageFile, ConvertsProfiledAndAdobeTaggedSourcesToSrgb) {
  TempDir dir;
  int expected[3];
  adobeToSrgb(kAdobeColour, expected);
  const RgbImage adobe = RgbImage::filled(16, 16, kAdobeColour[0], kAdobeColour[1], kAdobeColour[2]);
  // A copy of the system sRGB profile that differs in one header byte. Its case below expects no
  // conversion, so the reader cannot rely on comparing the whole profile byte by byte. The length
  // check keeps index 24 inside the data.
  ProfileBytes datedSrgb = systemSrgbProfile();
  ASSERT_GT(datedSrgb.length(), 132u);
  datedSrgb.data[24] ^= 0x01; // the header's creation date

  struct Case {
    const char *name;
    JpegOptions options;
    ExifTags tags;
    bool converted;
  };
  JpegOptions adobeProfile;
  adobeProfile.profile = makeAdobeRgbProfile();
  JpegOptions splitProfile = adobeProfile;
  splitProfile.profileSegments = 3;
  // Without its last segment the profile cannot be put together. The read is still expected to
  // succeed, with the pixels left unconverted.
  JpegOptions incompleteProfile = splitProfile;
  incompleteProfile.dropLastSegment = true;
  JpegOptions srgbProfile;
  srgbProfile.profile = datedSrgb;
  // The sixth tag value is the EXIF colour space: 1 is sRGB, 2 the common marking for Adobe RGB
  // and 0xFFFF uncalibrated. For 0xFFFF the interoperability index decides: R03 stands for Adobe
  // RGB, R98 for sRGB.
  const Case cases[] = {
      {"profile", adobeProfile, {}, true},
      {"profile in three segments", splitProfile, {}, true},
      {"incomplete segments", incompleteProfile, {}, false},
      {"system sRGB profile with another date", srgbProfile, {}, false},
      {"EXIF sRGB", {}, ExifTags{-1, -1, -1, nullptr, nullptr, 1}, false},
      {"EXIF Adobe RGB", {}, ExifTags{-1, -1, -1, nullptr, nullptr, 2}, true},
      {"uncalibrated with R03", {}, ExifTags{-1, -1, -1, nullptr, nullptr, 0xFFFF, "R03"}, true},
      {"uncalibrated with R98", {}, ExifTags{-1, -1, -1, nullptr, nullptr, 0xFFFF, "R98"}, false},
      {"nothing", {}, {}, false},
      // An embedded profile is honoured even when the EXIF data calls the file uncalibrated.
      {"profile, uncalibrated with R98", adobeProfile, ExifTags{-1, -1, -1, nullptr, nullptr, 0xFFFF, "R98"},
       true},
  };
  for (const Case &c : cases) {
    const std::string path = dir.file("colour.jpg");
    ASSERT_TRUE(writeJpeg(path, adobe, c.options));
    ASSERT_TRUE(setExif(path, c.tags));
    ImageReadResult result;
    ASSERT_TRUE(read(path, result)) << result.error;
    EXPECT_EQ(result.colourConverted, c.converted) << c.name;
    if (c.converted)
      expectNear(result.full8, 8, 8, expected[0], expected[1], expected[2], 3, c.name);
    else
      expectNear(result.full8, 8, 8, kAdobeColour[0], kAdobeColour[1], kAdobeColour[2], 2, c.name);
  }
}

TEST(ReadImageFile, ReadsPngTiffAndBmpWithTheirProfilesAndDepths) {
  TempDir dir;
  int expected[3];
  adobeToSrgb(kAdobeColour, expected);
  RgbImage image = RgbImage::filled(6, 5, kAdobeColour[0], kAdobeColour[1], kAdobeColour[2]);
  image.pixels16.assign(6 * 5 * 3, 0);
  // Multiplying by 257 maps 0..255 exactly onto 0..65535: 70 becomes 17990, and dividing by 257
  // later gives 70 again.
  for (std::size_t i = 0; i < image.pixels16.size(); ++i)
    image.pixels16[i] = static_cast<std::uint16_t>(kAdobeColour[i % 3] * 257);
  // A marker pixel shows the rows are not flipped.
  image.pixels[0] = 255, image.pixels[1] = 0, image.pixels[2] = 0;
  const ProfileBytes profile = makeAdobeRgbProfile();

  struct Case {
    std::string name;
    // A plain function pointer, so the lambdas in the table cannot capture anything; path, image
    // and profile arrive as arguments.
    bool (*write)(const std::string &, const RgbImage &, const ProfileBytes &);
    bool converted;
    int bits;
  };
  const Case cases[] = {
      {"a.png",
       [](const std::string &p, const RgbImage &i, const ProfileBytes &f) { return writePng(p, i, 8, f); },
       true, 8},
      {"b.png",
       [](const std::string &p, const RgbImage &i, const ProfileBytes &) {
         return writePng(p, i, 8, {}, true);
       },
       false, 8},
      {"c.png",
       [](const std::string &p, const RgbImage &i, const ProfileBytes &f) { return writePng(p, i, 16, f); },
       true, 16},
      {"d.tif",
       [](const std::string &p, const RgbImage &i, const ProfileBytes &f) { return writeTiff(p, i, 8, f); },
       true, 8},
      {"e.tif",
       [](const std::string &p, const RgbImage &i, const ProfileBytes &) { return writeTiff(p, i, 8, {}); },
       false, 8},
      {"f.tif",
       [](const std::string &p, const RgbImage &i, const ProfileBytes &f) { return writeTiff(p, i, 16, f); },
       true, 16},
      {"g.tif",
       [](const std::string &p, const RgbImage &i, const ProfileBytes &) { return writeTiff(p, i, 16, {}); },
       false, 16},
      {"h.bmp",
       [](const std::string &p, const RgbImage &i, const ProfileBytes &) {
         return writeBmp(p, i, 24, false);
       },
       false, 8},
      {"i.bmp",
       [](const std::string &p, const RgbImage &i, const ProfileBytes &) { return writeBmp(p, i, 32, true); },
       false, 8},
  };
  for (const Case &c : cases) {
    const std::string path = dir.file(c.name);
    ASSERT_TRUE(c.write(path, image, profile)) << c.name;
    for (const bool want16 : {false, true}) {
      ImageReadRequest request;
      request.wantFull16 = want16;
      ImageReadResult result;
      ASSERT_TRUE(readImageFile(path, request, result)) << c.name << ": " << result.error;
      EXPECT_EQ(result.bitsPerChannel, c.bits) << c.name;
      EXPECT_EQ(result.colourConverted, c.converted) << c.name;
      ASSERT_EQ(result.full8.width, 6);
      ASSERT_EQ(result.full8.height, 5);
      const int *colour = c.converted ? expected : kAdobeColour;
      expectNear(result.full8, 3, 3, colour[0], colour[1], colour[2], c.converted ? 3 : 1, c.name);
      // The marker was set only in the 8-bit pixels, so 16-bit files are left out. Pure Adobe red
      // lies outside sRGB and clips to 255, 0, 0, which is why both arms of each choice hold the
      // same number.
      if (c.bits == 8)
        expectNear(result.full8, 0, 0, c.converted ? 255 : 255, 0, c.converted ? 0 : 0, 40,
                   c.name + " marker");
      // A 16-bit buffer is expected only when the request asks for it and the file stores 16 bits;
      // an 8-bit file is not widened.
      EXPECT_EQ(result.full16.hasPixels(), want16 && c.bits == 16) << c.name;
      if (result.full16.hasPixels()) {
        EXPECT_EQ(result.full16.bitsPerChannel, 16);
        EXPECT_EQ(result.full16.stride, dibStride(6, 48));
        const auto *p = reinterpret_cast<const std::uint16_t *>(result.full16.row(3)) + 3 * 3;
        // One 16-bit step is 1/257, about 0.004, so without conversion the tolerance of 0.01 lets
        // a sample be off by two steps at most.
        for (int ch = 0; ch < 3; ++ch)
          EXPECT_NEAR(p[ch] / 257.0, colour[ch], c.converted ? 3 : 0.01)
              << c.name << " 16-bit channel " << ch;
      }
    }
  }
}

TEST(ReadImageFile, ReadsEveryStorageLayoutPixelForPixel) {
  TempDir dir;
  // 37 x 21 does not fill whole 16 x 16 tiles, three-row strips or interlace passes.
  RgbImage image;
  image.width = 37;
  image.height = 21;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      // Red follows the column and green the row, so a pixel read from the wrong place shows up.
      // At 5, 3 the values are 30, 36 and 50, the colour used by the keyed PNG case. Red and green
      // reach 216 and 240 and fit a byte; blue needs the modulo.
      const int values[3] = {x * 6, y * 12, (x * 7 + y * 5) % 256};
      for (int c = 0; c < 3; ++c) {
        image.pixels.push_back(static_cast<std::uint8_t>(values[c]));
        // Reaches at most 255 * 250 + 3 = 63753, within 16 bits. The pixel at 5, 3 holds 7501,
        // 9002 and 12503; these are no multiples of 257, so samples narrowed to 8 bits and widened
        // again would be noticed.
        image.pixels16.push_back(static_cast<std::uint16_t>(values[c] * 250 + c + 1));
      }
    }
  struct Case {
    const char *name;
    bool (*write)(const std::string &, const RgbImage &);
    int bits;
    bool transparent = false; // some pixel is not opaque; its alpha is dropped
  };
  // The last pixel lies in a partly filled tile.
  constexpr int kLast = 37 * 21 - 1;
  // The index given to the alpha writers picks the pixel that is not opaque: 40 is column 3 of row
  // 1, kLast is column 36 of row 20, and -1 goes with the opaque files. An alpha channel alone
  // must therefore not set transparent; some pixel has to use it. Likewise a PNG key colour counts
  // only if a pixel has that colour.
  const Case cases[] = {
      {"alpha.png", [](const std::string &p, const RgbImage &i) { return writeAlphaPng(p, i, 8, 40); }, 8,
       true},
      {"opaque16.png", [](const std::string &p, const RgbImage &i) { return writeAlphaPng(p, i, 16, -1); },
       16},
      {"alpha16.png", [](const std::string &p, const RgbImage &i) { return writeAlphaPng(p, i, 16, kLast); },
       16, true},
      {"alpha-interlaced.png",
       [](const std::string &p, const RgbImage &i) { return writeAlphaPng(p, i, 8, kLast, true); }, 8, true},
      {"opaque-interlaced.png",
       [](const std::string &p, const RgbImage &i) { return writeAlphaPng(p, i, 8, -1, true); }, 8},
      // The colour of the pixel at 5,3; no pixel's red is 1.
      {"keyed.png", [](const std::string &p, const RgbImage &i) { return writeKeyedPng(p, i, 30, 36, 50); },
       8, true},
      {"keyed-absent.png",
       [](const std::string &p, const RgbImage &i) { return writeKeyedPng(p, i, 1, 1, 1); }, 8},
      {"alpha-strips.tif",
       [](const std::string &p, const RgbImage &i) {
         return writeAlphaTiff(p, i, 8, TiffLayout::Strips, EXTRASAMPLE_UNASSALPHA, 40);
       },
       8, true},
      {"opaque-strips16.tif",
       [](const std::string &p, const RgbImage &i) {
         return writeAlphaTiff(p, i, 16, TiffLayout::Strips, EXTRASAMPLE_ASSOCALPHA, -1);
       },
       16},
      {"alpha-tiles16.tif",
       [](const std::string &p, const RgbImage &i) {
         return writeAlphaTiff(p, i, 16, TiffLayout::Tiles, EXTRASAMPLE_ASSOCALPHA, kLast);
       },
       16, true},
      {"opaque-tiles.tif",
       [](const std::string &p, const RgbImage &i) {
         return writeAlphaTiff(p, i, 8, TiffLayout::Tiles, EXTRASAMPLE_UNASSALPHA, -1);
       },
       8},
      {"alpha-planes.tif",
       [](const std::string &p, const RgbImage &i) {
         return writeAlphaTiff(p, i, 8, TiffLayout::Planes, EXTRASAMPLE_UNASSALPHA, kLast);
       },
       8, true},
      {"opaque-planes16.tif",
       [](const std::string &p, const RgbImage &i) {
         return writeAlphaTiff(p, i, 16, TiffLayout::Planes, EXTRASAMPLE_UNASSALPHA, -1);
       },
       16},
      {"tiles.tif",
       [](const std::string &p, const RgbImage &i) { return writeTiffLayout(p, i, 8, TiffLayout::Tiles); },
       8},
      {"tiles16.tif",
       [](const std::string &p, const RgbImage &i) { return writeTiffLayout(p, i, 16, TiffLayout::Tiles); },
       16},
      {"planes.tif",
       [](const std::string &p, const RgbImage &i) { return writeTiffLayout(p, i, 8, TiffLayout::Planes); },
       8},
      {"planes16.tif",
       [](const std::string &p, const RgbImage &i) { return writeTiffLayout(p, i, 16, TiffLayout::Planes); },
       16},
      {"interlaced.png", [](const std::string &p, const RgbImage &i) { return writeInterlacedPng(p, i); }, 8},
      {"top-down.bmp", [](const std::string &p, const RgbImage &i) { return writeBmp(p, i, 24, true); }, 8},
  };
  for (const Case &c : cases) {
    const std::string path = dir.file(c.name);
    ASSERT_TRUE(c.write(path, image)) << c.name;
    ImageReadRequest request;
    request.wantFull16 = true;
    ImageReadResult result;
    ASSERT_TRUE(readImageFile(path, request, result)) << c.name << ": " << result.error;
    ASSERT_EQ(result.full8.width, 37);
    ASSERT_EQ(result.full8.height, 21);
    EXPECT_EQ(result.transparent, c.transparent) << c.name;
    // The non-opaque pixel is compared too, so its colour must come back unblended. ASSERT ends
    // the test at the first mismatch instead of listing up to 777 pixels.
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        const std::size_t i = (static_cast<std::size_t>(y) * image.width + x) * 3;
        const std::uint8_t *p = pixelAt(result.full8, x, y);
        if (c.bits == 8) {
          ASSERT_EQ(p[2], image.pixels[i]) << c.name << " at " << x << "," << y;
          ASSERT_EQ(p[1], image.pixels[i + 1]) << c.name << " at " << x << "," << y;
          ASSERT_EQ(p[0], image.pixels[i + 2]) << c.name << " at " << x << "," << y;
        } else {
          const auto *q = reinterpret_cast<const std::uint16_t *>(result.full16.row(y)) + 3 * x;
          for (int ch = 0; ch < 3; ++ch)
            ASSERT_EQ(q[ch], image.pixels16[i + ch]) << c.name << " at " << x << "," << y;
          // The 8-bit pixel must be the 16-bit value divided by 257 and rounded. In column 1 red
          // is 1501, and 1501 / 257 = 5.84 must read as 6; taking the high byte would give 5.
          ASSERT_NEAR(p[2], image.pixels16[i] / 257.0, 0.51) << c.name;
        }
      }
  }
  // A progressive JPEG decodes like a baseline one.
  JpegOptions progressive;
  progressive.progressive = true;
  const std::string jpeg = dir.file("progressive.jpg");
  ASSERT_TRUE(writeJpeg(jpeg, RgbImage::blocks(4, 3), progressive));
  ImageReadResult result;
  ASSERT_TRUE(read(jpeg, result)) << result.error;
  // Pixel 12, 20 is the middle of block 1, 2, since 12 = 8 + 4 and 20 = 2 * 8 + 4.
  expectNear(result.full8, 12, 20, RgbImage::blockColour(1, 2, 0), RgbImage::blockColour(1, 2, 1),
             RgbImage::blockColour(1, 2, 2), 6, "progressive");
}

TEST(ReadImageFile, TurnsTheSixteenBitImageUpright) {
  TempDir dir;
  RgbImage image;
  image.width = 3;
  image.height = 2;
  // Source pixel i holds 1000 * (i + 1) plus the channel number, so a value names its origin: 4002
  // is the blue sample of pixel 3.
  for (int i = 0; i < 6; ++i)
    for (int c = 0; c < 3; ++c)
      image.pixels16.push_back(static_cast<std::uint16_t>(1000 * (i + 1) + c));
  const std::string path = dir.file("deep.tif");
  ASSERT_TRUE(writeTiff(path, image, 16));
  ASSERT_TRUE(setExif(path, ExifTags{6}));
  ImageReadRequest request;
  request.wantFull16 = true;
  ImageReadResult result;
  ASSERT_TRUE(readImageFile(path, request, result)) << result.error;
  ASSERT_EQ(result.orientation, 6);
  ASSERT_EQ(result.full16.width, 2);
  ASSERT_EQ(result.full16.height, 3);
  // Clockwise quarter turn: upright (x, y) shows source (y, 1 - x).
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 2; ++x) {
      const auto *p = reinterpret_cast<const std::uint16_t *>(result.full16.row(y)) + 3 * x;
      // Upright 0, 0 gives source pixel 3, the start of the lower row, with red 4000; upright 1, 2
      // gives pixel 2 with red 3000.
      const int source = (1 - x) * 3 + y;
      EXPECT_EQ(p[0], 1000 * (source + 1)) << x << "," << y;
      EXPECT_EQ(p[2], 1000 * (source + 1) + 2);
    }
  EXPECT_EQ(result.full8.width, 2);
}

TEST(ReadImageFile, KeepsOnlyThePreviewWhenPreviewOnlyAndPrecalc) {
  TempDir dir;
  const std::string path = dir.file("p.jpg");
  ASSERT_TRUE(writeJpeg(path, RgbImage::filled(40, 30, 1, 2, 3)));
  ImageReadRequest request;
  // With both flags set the full-size pixels are dropped, but fullWidth still reports the
  // picture's size, so code that needs the dimensions must not take them from full8.
  request.previewOnly = true;
  request.precalc = true;
  ImageReadResult result;
  ASSERT_TRUE(readImageFile(path, request, result));
  EXPECT_FALSE(result.full8.hasPixels());
  EXPECT_TRUE(result.preview.hasPixels());
  EXPECT_EQ(result.fullWidth, 40);
}

TEST(ReadImageFile, RefusesUnreadableFilesWithoutCrashing) {
  TempDir dir;
  std::vector<std::string> paths;
  // Records the path for the final loop and returns a copy of it, as the plain auto return type
  // drops the reference; later growth of the vector cannot affect the caller.
  auto add = [&](const std::string &name) { return paths.emplace_back(dir.file(name)); };
  // Grey, CMYK, palette and GIF files are well-formed pictures, yet the reader is expected to
  // refuse them, GIF even though isStandardImageExtension accepts its extension.
  JpegOptions grey;
  grey.grey = true;
  JpegOptions cmyk;
  cmyk.cmyk = true;
  ASSERT_TRUE(writeJpeg(add("grey.jpg"), RgbImage::filled(16, 16, 9, 9, 9), grey));
  ASSERT_TRUE(writeJpeg(add("cmyk.jpg"), RgbImage::filled(16, 16, 9, 9, 9), cmyk));
  ASSERT_TRUE(writeGreyPng(add("grey.png")));
  ASSERT_TRUE(writePalettePng(add("palette.png")));
  ASSERT_TRUE(writeCmykTiff(add("cmyk.tif")));
  ASSERT_TRUE(writeGif(add("image.gif")));
  ASSERT_TRUE(writeFileBytes(add("empty.jpg"), {}));
  ASSERT_TRUE(writeFileBytes(add("noise.jpg"), {0xFF, 0xD8, 0xFF, 0x12, 0x34, 0x56, 0x78, 0x9a}));
  paths.push_back(dir.file("missing.jpg"));
  paths.push_back(dir.path().string());

  // Truncated copies of good files of every format.
  const RgbImage good = RgbImage::filled(64, 48, 100, 150, 200);
  const std::string jpeg = dir.file("good.jpg"), png = dir.file("good.png"), tiff = dir.file("good.tif"),
                    bmp = dir.file("good.bmp");
  ASSERT_TRUE(writeJpeg(jpeg, good));
  ASSERT_TRUE(writePng(png, good, 8));
  ASSERT_TRUE(writeTiff(tiff, good, 8));
  ASSERT_TRUE(writeBmp(bmp, good, 24, false));
  for (const std::string &source : {jpeg, png, tiff, bmp}) {
    std::vector<unsigned char> bytes = readFileBytes(source);
    // Keeps the first two thirds of the bytes. The last four characters of the name are then added
    // again, so good.png becomes good.png.cut.png and still has a standard extension.
    bytes.resize(bytes.size() * 2 / 3);
    const std::string truncated = source + ".cut" + source.substr(source.size() - 4);
    ASSERT_TRUE(writeFileBytes(truncated, bytes));
    paths.push_back(truncated);
  }
  // Picture data cut short inside the scan but closed with an end-of-image marker.
  const std::string textured = dir.file("textured.jpg");
  // A varied 256 x 192 picture needs far more scan data than a flat one, so the cut falls inside
  // the scan. The end marker FF D9 then hides the loss: only decoding reveals that picture data is
  // missing.
  ASSERT_TRUE(writeJpeg(textured, RgbImage::blocks(32, 24)));
  std::vector<unsigned char> closed = readFileBytes(textured);
  closed.resize(closed.size() * 2 / 3);
  closed.push_back(0xFF);
  closed.push_back(0xD9);
  ASSERT_TRUE(writeFileBytes(add("closed-early.jpg"), closed));

  // Whatever the cause, a refusal must come with a message and without pixels, so a partly decoded
  // picture may not be handed out.
  for (const std::string &path : paths) {
    ImageReadResult result;
    EXPECT_FALSE(read(path, result)) << path;
    EXPECT_FALSE(result.error.empty()) << path;
    EXPECT_FALSE(result.full8.hasPixels());
    EXPECT_FALSE(result.preview.hasPixels());
  }
}

TEST(ReadImageFile, RefusesHugeDimensionsBeforeAllocating) {
  TempDir dir;
  const std::string path = dir.file("huge.png");
  ASSERT_TRUE(writePng(path, RgbImage::filled(100, 100, 1, 1, 1), 8));
  ImageReadRequest request;
  // The picture has 10000 pixels, so a limit of 9900 refuses it, while a limit of exactly 10000
  // lets it through: the bound is inclusive.
  request.maxPixels = 99 * 100;
  ImageReadResult result;
  EXPECT_FALSE(readImageFile(path, request, result));
  request.maxPixels = 100 * 100;
  EXPECT_TRUE(readImageFile(path, request, result));
}

TEST(ImageExtensions, TellStandardFilesFromRawCandidates) {
  struct Case {
    const char *path;
    bool standard;
  };
  // Only the text after the last dot of the file name counts, in either case: x.jpg.cr2 is not
  // standard, and the dot in the folder /a.b is ignored.
  const Case cases[] = {{"/a/b.JPG", true},    {"x.jpeg", true},    {"x.Tif", true}, {"x.tiff", true},
                        {"x.bmp", true},       {"x.png", true},     {"x.gif", true}, {"x.nef", false},
                        {"/a.b/noext", false}, {"x.jpg.cr2", false}};
  for (const Case &c : cases)
    EXPECT_EQ(isStandardImageExtension(c.path), c.standard) << c.path;
  // A name without a dot gives the whole name in lower case, not an empty string.
  EXPECT_EQ(imageFileExtension("/photos/NAME"), "name");
}

namespace {

// Records each path it is offered, then refuses or returns a fixed development, depending on
// accept. Recording comes first, so refused calls count too.
class FakeRaw : public RawImageDecoder {
public:
  bool develop(const std::string &path, bool, RawDevelopment &development) override {
    calls.push_back(path);
    if (!accept)
      return false;
    development.image8.allocateImage(4, 2, 8, 3);
    development.image8.row(0)[0] = 77;
    // The picture is handed over unturned, 4 x 2 pixels and 40 x 20 at full size. Code 8 is a
    // quarter turn that the reader has to apply to both sizes.
    development.orientation = 8;
    development.iso = 800;
    development.cameraText = "Raw Cam";
    development.fullWidth = 40;
    development.fullHeight = 20;
    return true;
  }
  bool accept = true;
  std::vector<std::string> calls;
};

} // namespace

TEST(ReadImageFile, OffersNonStandardFilesToTheRawDecoderFirst) {
  TempDir dir;
  // JPEG bytes under a raw name: the name sends the file to the decoder first, and after a refusal
  // the reader can still open the content as a JPEG.
  const std::string jpegNamedRaw = dir.file("photo.raw");
  const std::string plainJpeg = dir.file("photo.jpg");
  ASSERT_TRUE(writeJpeg(jpegNamedRaw, RgbImage::filled(16, 8, 5, 5, 5)));
  ASSERT_TRUE(writeJpeg(plainJpeg, RgbImage::filled(16, 8, 5, 5, 5)));
  FakeRaw raw;
  ImageReadRequest request;
  request.raw = &raw;
  ImageReadResult result;
  ASSERT_TRUE(readImageFile(jpegNamedRaw, request, result));
  EXPECT_TRUE(result.fromRaw);
  EXPECT_EQ(result.iso, 800);
  EXPECT_EQ(result.cameraText, "Raw Cam");
  EXPECT_EQ(result.full8.width, 2); // orientation 8 turns 4 x 2 upright
  EXPECT_EQ(result.full8.height, 4);
  EXPECT_EQ(result.fullWidth, 20);
  EXPECT_EQ(result.fullHeight, 40);

  // The same result object is filled again, so fromRaw, still true from the first read, has to be
  // cleared. The call count staying at 1 shows that a .jpg name is not offered to the decoder.
  ASSERT_TRUE(readImageFile(plainJpeg, request, result));
  EXPECT_FALSE(result.fromRaw);
  EXPECT_EQ(raw.calls.size(), 1u);

  raw.accept = false;
  ASSERT_TRUE(readImageFile(jpegNamedRaw, request, result));
  EXPECT_FALSE(result.fromRaw);
  EXPECT_EQ(result.full8.width, 16);
}

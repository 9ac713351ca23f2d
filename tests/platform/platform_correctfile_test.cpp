/*
 * Checks correction from a photo file to a written file, in two layers. The plan tests call plain
 * functions with tables of inputs and expected results: output type, size, quality and crop
 * rectangle. The fixture tests write a source into a temporary folder, run correctFile on it
 * through one helper, then decode the target and compare pixels, size, profile or metadata. Where
 * source and target are the same path, the source must be decoded or its bytes kept before the
 * call, because a successful correction replaces it. Refusals are checked by the result -1 and
 * unchanged bytes, in several tests also by the logged reason and by a folder holding no leftover
 * files.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include <tiffio.h>

#include "platform/io/decodedimage.h"
#include "platform/pipeline/filecorrectionplan.h"
#include "tests/platform/fixtures/platform_fixtures.h"
#include "tests/platform/fixtures/platformlogcollector.h"
#include "tests/platform/fixtures/reader_fixtures.h"
#include "tests/platform/fixtures/writer_fixtures.h"
#include "tests/support/tempdir.h"

namespace fs = std::filesystem;
using writertest::Decoded;

namespace {

// Picks the decoder from the target's name with the same function the plan test checks, so a name
// with no TIFF or PNG extension is decoded as JPEG. The content is not looked at here: a file
// written in another format than its name says would go to the wrong decoder.
Decoded decodeAny(const std::string &path) {
  const std::string type = outputTypeForTarget(path);
  if (type == "image/tiff")
    return writertest::decodeTiff(path);
  if (type == "image/png")
    return writertest::decodePng(path);
  return writertest::decodeJpeg(path);
}

// A pixel of a decoded blocks() picture has the colour of its block.
void expectBlockColour(const Decoded &decoded, int x, int y, int column, int row, const char *what) {
  // x and y are pixels of the output, while column and row name the source block expected there,
  // so the caller does the geometry. The tolerance of 12 leaves room for JPEG loss. Callers sample
  // near the middle of a block, away from edges where neighbouring colours mix.
  for (int c = 0; c < 3; ++c)
    EXPECT_NEAR(decoded.sample(x, y, c), RgbImage::blockColour(column, row, c), 12.0)
        << what << " at " << x << "," << y << " channel " << c;
}

// GoogleTest builds a new fixture for each test, so no test sees another's files or platform.
// m_folder is declared before m_platform, so the platform is destroyed first, while its folder
// still exists.
class PlatformCorrectFile : public ::testing::Test {
protected:
  void SetUp() override {
    m_platform = makePlatform(VTL_PLUGIN_DIR);
    // A fatal failure in SetUp keeps the test body from running, so the tests can use m_platform
    // without checking it.
    ASSERT_NE(m_platform, nullptr);
  }
  // Passes exactly one parameter view and no callbacks. "Test 1.0" is the text the metadata test
  // later expects in the Exif Software tag. Returns correctFile's own result, 0 on success and -1
  // on the failures tested here.
  int correct(const std::string &source, const std::string &target, ParamSet &set,
              const ExportOptions *options, const CropFrame *crop, bool keepOrientation = true) {
    return m_platform->correctFile(source.c_str(), target.c_str(), &set.view(), 1, options, crop,
                                   keepOrientation, "Test 1.0", nullptr, nullptr, 0, 0, nullptr, nullptr);
  }
  TempDir m_folder;
  PlatformPtr m_platform;
};

TEST(PlatformFilePlan, OutputTypesQualityAndSizeModes) {
  // The extension is matched without regard to case.
  EXPECT_EQ(outputTypeForTarget("/a/b.TIFF"), "image/tiff");
  EXPECT_EQ(outputTypeForTarget("/a/b.tif"), "image/tiff");
  EXPECT_EQ(outputTypeForTarget("/a/b.png"), "image/png");
  // An unknown extension falls back to JPEG, and a dot in a folder name does not count: "/a.tif/b"
  // has no extension of its own.
  EXPECT_EQ(outputTypeForTarget("/a/b.jpeg2"), "image/jpeg");
  EXPECT_EQ(outputTypeForTarget("/a.tif/b"), "image/jpeg");

  struct Case {
    bool resize;
    int mode;
    float quality;
    float w, h;
    // When this is false, newW and newH are placeholders that the loop does not compare; the
    // quality is compared in both cases.
    bool resized;
    float newW, newH, newQuality;
  };
  // Modes 0 and 1 keep the proportions and land just under 10 and 5 million pixels: for mode 1,
  // 4000 x 3000 is scaled by sqrt(5/12) = 0.6455 to 2581.99 x 1936.49, then cut to 2581 x 1936,
  // not rounded. Modes 4 and 5 bring the longer side to 2048 and 1024. An image already below the
  // target is not enlarged. Qualities 0.1 and 1.0 are kept, while -1, 0.09 and 5.0 give way to a
  // default that depends on the mode: 0.93, 0.85 or 0.8.
  const Case cases[] = {
      {true, 1, -1.0f, 4000, 3000, true, 2581, 1936, 0.93f},
      {true, 1, -1.0f, 2000, 1000, false, 0, 0, 0.93f},
      {true, 0, 0.5f, 4000, 3000, true, 3651, 2738, 0.5f},
      {true, 4, 5.0f, 3000, 4000, true, 1536, 2048, 0.85f},
      {true, 5, -1.0f, 4000, 3000, true, 1024, 768, 0.8f},
      {true, 4, 0.1f, 1000, 800, false, 0, 0, 0.1f},
      {true, 6, 1.0f, 9000, 9000, false, 0, 0, 1.0f},
      {true, -1, 0.09f, 9000, 9000, false, 0, 0, 0.93f},
      {false, 1, -1.0f, 9000, 9000, false, 0, 0, 0.93f},
  };
  for (const Case &c : cases) {
    ExportOptions options;
    options.resize = c.resize;
    options.sizeMode = c.mode;
    options.quality = c.quality;
    const OutputSize size = outputSize(&options, c.w, c.h);
    EXPECT_EQ(size.resize, c.resized) << c.mode << " " << c.w << "x" << c.h;
    if (c.resized) {
      EXPECT_EQ(size.width, c.newW) << c.mode;
      EXPECT_EQ(size.height, c.newH) << c.mode;
    }
    // Checked even where nothing is resized, since the quality applies to the written file either
    // way.
    EXPECT_FLOAT_EQ(size.quality, c.newQuality) << c.mode;
  }
}

TEST(PlatformFilePlan, CropRectangleFollowsTheTurnAndIsClampedToTheImage) {
  // The size passed below is the unturned 400 x 200, but the rectangle lies in the turned frame of
  // 200 x 400. Its height is 0.5 * 400 = 200. Centred at (100, 200), it starts at x = 100 - 25 =
  // 75 and y = 200 - 100 = 100.
  CropFrame turned;
  turned.rotation = 90.0f;
  turned.width = 0.5f;
  turned.height = 0.25f;
  const RectF rect = cropRectangle(turned, 400, 200);
  // The crop's height times the unturned height becomes the width.
  EXPECT_FLOAT_EQ(rect.width, 50.0f);
  EXPECT_FLOAT_EQ(rect.height, 200.0f);
  EXPECT_FLOAT_EQ(rect.x, 75.0f);
  EXPECT_FLOAT_EQ(rect.y, 100.0f);

  struct Case {
    RectF in;
    RectF out;
  };
  // The origin is cut to whole pixels first and the size is then limited to what is left: x 50.5
  // becomes 50, so a width of 60.9 becomes 100 - 50 = 50. An origin of 99.99 becomes 99 and leaves
  // one pixel. A zero or negative size becomes 1, so the rectangle is never empty.
  const Case cases[] = {
      {{-0.3f, 10.7f, 100.6f, 20.0f}, {0, 10, 100, 20}},
      {{50.5f, 0, 60.9f, 100.0f}, {50, 0, 50, 100}},
      {{99.99f, 99.99f, 5.0f, 5.0f}, {99, 99, 1, 1}},
      {{0, 0, 0.0f, -3.0f}, {0, 0, 1, 1}},
  };
  for (const Case &c : cases) {
    // The clamp changes its argument in place, so it works on a copy of the constant case. The
    // results are whole numbers, which floats hold exactly, hence the plain equality below.
    RectF rectangle = c.in;
    clampCropRectangle(rectangle, 100, 100);
    EXPECT_EQ(rectangle.x, c.out.x);
    EXPECT_EQ(rectangle.y, c.out.y);
    EXPECT_EQ(rectangle.width, c.out.width);
    EXPECT_EQ(rectangle.height, c.out.height);
  }
}

TEST_F(PlatformCorrectFile, WritesEachFormatWithTheFramesTurnFlipAndRectangle) {
  // 32 x 32 blocks of 8 pixels; the crop keeps the right half, turned a quarter clockwise and flipped.
  const RgbImage blocks = RgbImage::blocks(32, 32);
  const std::string jpeg = m_folder.file("blocks.jpg");
  const std::string tiff16 = m_folder.file("blocks16.tif");
  ASSERT_TRUE(writeJpeg(jpeg, blocks));
  RgbImage deep = blocks;
  // The 16-bit samples start as copies of the 8-bit ones and are then multiplied by 257, which
  // maps 0 to 0 and 255 to 65535, the full 16-bit range.
  deep.pixels16.assign(blocks.pixels.begin(), blocks.pixels.end());
  for (auto &sample : deep.pixels16)
    sample = static_cast<std::uint16_t>(sample * 257);
  ASSERT_TRUE(writeTiff(tiff16, deep, 16));

  struct Case {
    std::string source;
    std::string target;
    int bits;
  };
  // Only a 16-bit source written to TIFF is expected to stay at 16 bits; the same source written
  // to PNG comes out at 8. The upper-case extension also runs the case-blind type choice end to
  // end.
  const Case cases[] = {{jpeg, "out.jpg", 8},
                        {jpeg, "out.tif", 8},
                        {tiff16, "out16.TIFF", 16},
                        {jpeg, "out.png", 8},
                        {tiff16, "out16.png", 8}};
  // The flip comes before the crop, so the right half of the flipped frame is the left half of the
  // stored source, columns 0 to 127.
  CropFrame crop;
  crop.rotation = 90.0f;
  crop.flipH = true;
  crop.centreX = 0.75f;
  crop.width = 0.5f;
  for (const Case &c : cases) {
    // A parameter set left at its defaults must keep the colours, so each block can be compared
    // with its source colour.
    ParamSet identity;
    const std::string target = m_folder.file(c.target);
    ASSERT_EQ(correct(c.source, target, identity, nullptr, &crop), 0) << c.target;
    const Decoded out = decodeAny(target);
    ASSERT_TRUE(out.ok) << c.target;
    EXPECT_EQ(out.bitsPerChannel, c.bits) << c.target;
    // The right half (128 x 256) turned a quarter: 256 wide, 128 high.
    ASSERT_EQ(out.width, 256) << c.target;
    ASSERT_EQ(out.height, 128) << c.target;
    // Dividing by 257 brings 16-bit samples back to 0 to 255, so that one tolerance serves both
    // depths.
    const double scale = c.bits == 16 ? 257.0 : 1.0;
    Decoded scaled = out;
    for (auto &sample : scaled.rgb)
      sample = static_cast<std::uint16_t>(sample / scale);
    // Oracle: flip the source left-right, then turn it clockwise; the crop is the frame's right half.
    // Output pixel (u, v) of the turned image shows source (x, y) = (v', 255 - u) of the flipped one,
    // whose column v' maps back to 255 - v' in the source.
    for (int v = 4; v < 128; v += 24) {
      // Starting at 4 with steps of 24, a multiple of the block size 8, keeps each sample in the
      // middle of a block.
      for (int u = 4; u < 256; u += 24) {
        // For u = 4, v = 4: flippedX is 132, sourceX is 255 - 132 = 123 and sourceY is 251, which
        // is block column 15, row 31.
        const int flippedX = 128 + v;
        const int sourceX = 255 - flippedX;
        const int sourceY = 255 - u;
        expectBlockColour(scaled, u, v, sourceX / 8, sourceY / 8, c.target.c_str());
      }
    }
  }
}

// Runs the 4000 x 3000 case of the plan table through a real file, so the planned 2581 x 1936 must
// also be the size of the encoded picture.
TEST_F(PlatformCorrectFile, SizeModesAndQualityReachTheFile) {
  const std::string source = m_folder.file("large.jpg");
  ASSERT_TRUE(writePhotoJpeg(source, 4000, 3000));
  ParamSet identity;
  ExportOptions options;
  options.resize = true;
  options.sizeMode = 1;
  const std::string target = m_folder.file("mode1.jpg");
  ASSERT_EQ(correct(source, target, identity, &options, nullptr), 0);
  const Decoded out = writertest::decodeJpeg(target);
  EXPECT_EQ(out.width, 2581);
  EXPECT_EQ(out.height, 1936);
}

TEST_F(PlatformCorrectFile, EveryOutputColourSpaceEmbedsItsProfile) {
  const std::string source = m_folder.file("photo.jpg");
  ASSERT_TRUE(writePhotoJpeg(source, 320, 240));
  // The expected profiles are read from the plug-in's support files, and the embedded bytes must
  // equal them exactly. The emptiness checks below matter: a profile that could not be read would
  // otherwise match an output with none.
  const std::vector<unsigned char> proPhoto =
      readFileBytes((fs::path(VTL_PLUGIN_DIR) / "supportfiles/Profiles/ProPhotoRGB.icm").string());
  const std::vector<unsigned char> adobe =
      readFileBytes((fs::path(VTL_PLUGIN_DIR) / "supportfiles/Profiles/Adobe.icm").string());
  ASSERT_FALSE(proPhoto.empty());
  ASSERT_FALSE(adobe.empty());
  // The source has no profile of its own, so the options that keep the source's fall back to theirs.
  const std::vector<unsigned char> expected[6] = {{}, proPhoto, adobe, {}, proPhoto, adobe};
  for (int option = 0; option < 6; ++option) {
    for (const char *extension : {".jpg", ".tif"}) {
      ParamSet identity;
      ExportOptions options;
      options.colorSpaceOption = option;
      const std::string target = m_folder.file("space" + std::to_string(option) + extension);
      ASSERT_EQ(correct(source, target, identity, &options, nullptr), 0);
      const Decoded out = decodeAny(target);
      ASSERT_TRUE(out.ok);
      EXPECT_EQ(std::vector<unsigned char>(out.icc.begin(), out.icc.end()), expected[option])
          << "option " << option << extension;
    }
  }
}

TEST_F(PlatformCorrectFile, CorrectsCarriesMetadataAndWritesOverTheSourceSafely) {
  const std::string source = m_folder.file("photo.jpg");
  ASSERT_TRUE(writePhotoJpeg(source, 600, 400));
  ExifTags tags;
  tags.make = "Maker";
  tags.model = "Model 7";
  tags.iso = 400;
  ASSERT_TRUE(setExif(source, tags));
  // Decoded before the correction, which writes over this same file.
  const Decoded before = writertest::decodeJpeg(source);
  ParamSet set = ParamSet::exposure(100);
  ASSERT_EQ(correct(source, source, set, nullptr, nullptr), 0);
  const Decoded after = writertest::decodeJpeg(source);
  ASSERT_TRUE(after.ok);
  EXPECT_EQ(after.width, 600);
  double change = 0.0;
  // Averages the absolute difference over all samples. The mean must exceed 2 of 255 levels, so
  // that small differences from encoding the JPEG again do not pass for a correction. The loop
  // indexes both pictures alike and so relies on the size being unchanged.
  for (std::size_t i = 0; i < before.rgb.size(); ++i)
    change += std::abs(static_cast<double>(before.rgb[i]) - after.rgb[i]);
  EXPECT_GT(change / static_cast<double>(before.rgb.size()), 2.0) << "the dim photo is corrected";
  Exiv2::ExifData exif = writertest::readExif(source);
  EXPECT_EQ(exif["Exif.Image.Make"].toString(), "Maker");
  EXPECT_EQ(exif["Exif.Image.Model"].toString(), "Model 7");
  EXPECT_EQ(exif["Exif.Image.Software"].toString(), "Test 1.0");
  // Writing over the source must leave no helper file beside it.
  EXPECT_EQ(writertest::otherFiles(m_folder.path().string(), {"photo.jpg"}).size(), 0u);
}

TEST_F(PlatformCorrectFile, WithoutKeepOrientationThePixelsReturnToTheStoredOrientation) {
  const std::string source = m_folder.file("turned.jpg");
  ASSERT_TRUE(writeJpeg(source, RgbImage::blocks(32, 16)));
  ExifTags tags;
  // Orientation 6 means that the stored pixels are shown turned a quarter clockwise, so the stored
  // 256 x 128 is seen as 128 x 256.
  tags.orientation = 6;
  ASSERT_TRUE(setExif(source, tags));
  ParamSet identity;
  const std::string upright = m_folder.file("upright.jpg");
  const std::string stored = m_folder.file("stored.jpg");
  ASSERT_EQ(correct(source, upright, identity, nullptr, nullptr, true), 0);
  ASSERT_EQ(correct(source, stored, identity, nullptr, nullptr, false), 0);
  const Decoded a = writertest::decodeJpeg(upright);
  const Decoded b = writertest::decodeJpeg(stored);
  EXPECT_EQ(a.width, 128);
  EXPECT_EQ(a.height, 256);
  EXPECT_EQ(b.width, 256);
  EXPECT_EQ(b.height, 128);
  // Two opposite corners are needed: the size alone would also fit a picture turned by 180
  // degrees. Pixel (251, 123) lies in block 251 / 8 = 31, 123 / 8 = 15, the last one.
  expectBlockColour(b, 4, 4, 0, 0, "stored");
  expectBlockColour(b, 251, 123, 31, 15, "stored");
  // Pixels and tag must agree. Upright pixels carry 1 and stored pixels keep 6; an upright picture
  // still tagged 6 would be turned twice by a viewer.
  EXPECT_EQ(writertest::exifLong(writertest::readExif(upright), "Exif.Image.Orientation"), 1);
  EXPECT_EQ(writertest::exifLong(writertest::readExif(stored), "Exif.Image.Orientation"), 6);
}

// A PNG is written without metadata: a photo turned back to its stored orientation would lose the tag
// that shows it upright.
TEST_F(PlatformCorrectFile, APngIsWrittenUprightWhateverItsStoredOrientation) {
  const std::string source = m_folder.file("turned.png");
  ASSERT_TRUE(writePng(source, RgbImage::blocks(32, 16), 8));
  ExifTags tags;
  tags.orientation = 6;
  ASSERT_TRUE(setExif(source, tags));
  ParamSet identity;
  // Both values must give the same upright picture, so for PNG the flag makes no difference to the
  // result.
  for (const bool keepOrientation : {true, false}) {
    const std::string target = m_folder.file(keepOrientation ? "kept.png" : "stored.png");
    ASSERT_EQ(correct(source, target, identity, nullptr, nullptr, keepOrientation), 0) << target;
    const Decoded written = writertest::decodePng(target);
    EXPECT_EQ(written.width, 128) << target;
    EXPECT_EQ(written.height, 256) << target;
    // Turned a quarter clockwise, the stored top-left block shows at the top right.
    expectBlockColour(written, 123, 4, 0, 0, target.c_str());
    // The opposite corner, stored block (31, 15) at the bottom right, moves to the bottom left,
    // which rules out a mirrored or anticlockwise turn.
    expectBlockColour(written, 4, 251, 31, 15, target.c_str());
  }
}

TEST_F(PlatformCorrectFile, CropPastTheEdgeIsClampedAndFailuresLeaveTheTargetAlone) {
  const std::string source = m_folder.file("photo.jpg");
  ASSERT_TRUE(writePhotoJpeg(source, 300, 200));
  ParamSet identity;
  // On 300 pixels the crop is 210 wide around x = 240, so it runs from 135 to 345. The start stays
  // and the width is cut to 300 - 135 = 165; the crop is not shifted left to keep its full width.
  CropFrame past;
  past.centreX = 0.8f;
  past.width = 0.7f;
  const std::string target = m_folder.file("clamped.jpg");
  ASSERT_EQ(correct(source, target, identity, nullptr, &past), 0);
  const Decoded out = writertest::decodeJpeg(target);
  EXPECT_EQ(out.width, 165);
  EXPECT_EQ(out.height, 200);

  // The clamped output now serves as an existing target that the failing calls below must not
  // touch.
  const std::vector<unsigned char> old = readFileBytes(target);
  // Called directly because the helper always passes a parameter set; here it is null.
  EXPECT_EQ(m_platform->correctFile(source.c_str(), target.c_str(), nullptr, 1, nullptr, nullptr, true, "",
                                    nullptr, nullptr, 0, 0, nullptr, nullptr),
            -1);
  const std::string missing = m_folder.file("missing.jpg");
  {
    const PlatformLogCollector log;
    EXPECT_EQ(correct(missing, target, identity, nullptr, nullptr), -1);
    EXPECT_TRUE(log.has({missing, "cannot read the source"}));
  }
  EXPECT_EQ(readFileBytes(target), old);
}

TEST_F(PlatformCorrectFile, PhotosTheReaderRefusesAreLeftAsTheyAre) {
  const std::string tiff = m_folder.file("odd.tif");
  // A single strip of 1,400,000 bytes in a tiny image: the reader must refuse the mismatch between
  // the data and the declared size.
  const std::vector<std::vector<std::uint8_t>> strip = {std::vector<std::uint8_t>(1400000, 90)};
  ASSERT_TRUE(writeRawTiff(tiff, 1, 1, 1, COMPRESSION_NONE, strip));
  const std::string png = m_folder.file("huge.png");
  // The smallest whole side whose square exceeds the limit: with a limit of 100 the side would be
  // 11, and 121 is over it. Deriving it from imagePixelLimit keeps the test valid if the limit
  // changes.
  const auto side = static_cast<std::uint32_t>(std::sqrt(static_cast<double>(imagePixelLimit()))) + 1;
  ASSERT_TRUE(writePngHeader(png, side, side));
  const struct {
    std::string path;
    const char *error;
  } cases[] = {{tiff, "TIFF strips or tiles do not match the image size"}, {png, "PNG image too large"}};
  ParamSet set = ParamSet::exposure(100);
  for (const auto &c : cases) {
    const std::vector<unsigned char> before = readFileBytes(c.path);
    const PlatformLogCollector log;
    // Source and target are the same path, so a target opened before the source was accepted would
    // already have destroyed the photo.
    EXPECT_EQ(correct(c.path, c.path, set, nullptr, nullptr), -1) << c.path;
    EXPECT_TRUE(log.has({c.path, c.error})) << c.path;
    EXPECT_EQ(readFileBytes(c.path), before) << c.path;
  }
  EXPECT_TRUE(writertest::otherFiles(m_folder.path().string(), {"odd.tif", "huge.png"}).empty());
}

TEST_F(PlatformCorrectFile, AManyPagedTiffIsNotWrittenOverButMayBeWrittenElsewhere) {
  const std::string scans = m_folder.file("scans.tif");
  // The last argument is the page count. Written over itself, the file would keep just the
  // corrected first page and lose the other two.
  ASSERT_TRUE(writeTiff(scans, RgbImage::blocks(8, 6), 8, {}, 3));
  const std::vector<unsigned char> before = readFileBytes(scans);
  ParamSet set = ParamSet::exposure(100);
  {
    const PlatformLogCollector log;
    EXPECT_EQ(correct(scans, scans, set, nullptr, nullptr), -1);
    EXPECT_TRUE(log.has({scans, "3 pages"}));
  }
  EXPECT_EQ(readFileBytes(scans), before);
  EXPECT_TRUE(writertest::otherFiles(m_folder.path().string(), {"scans.tif"}).empty());
  // Written to a file of its own, the first page is the photo and the source keeps all three.
  const std::string first = m_folder.file("first.tif");
  EXPECT_EQ(correct(scans, first, set, nullptr, nullptr), 0);
  EXPECT_EQ(readFileBytes(scans), before);
  // One page alone, or one with a preview page, is corrected over itself as before.
  const std::string single = m_folder.file("single.tif");
  ASSERT_TRUE(writeTiff(single, RgbImage::blocks(8, 6), 8));
  EXPECT_EQ(correct(single, single, set, nullptr, nullptr), 0);
  const std::string previewed = m_folder.file("previewed.tif");
  // Two pages as well, but the second is marked as a preview, so the refusal depends on what the
  // extra pages are and not on the count alone.
  ASSERT_TRUE(writeTiff(previewed, RgbImage::blocks(8, 6), 8, {}, 2, true));
  EXPECT_EQ(correct(previewed, previewed, set, nullptr, nullptr), 0);
}

TEST_F(PlatformCorrectFile, APhotoWithTransparencyIsNotWrittenOverButMayBeWrittenElsewhere) {
  const RgbImage image = RgbImage::blocks(8, 6);
  struct Case {
    const char *name;
    // A plain function pointer is enough, since the lambdas below capture nothing.
    bool (*write)(const std::string &, const RgbImage &);
    bool transparent;
  };
  // The opaque cases also have an alpha channel and differ from their transparent partners only in
  // the last argument, -1 instead of 100. So it is real transparency that blocks writing over the
  // photo, not the presence of the channel.
  const Case cases[] = {
      {"one-clear.png", [](const std::string &p, const RgbImage &i) { return writeAlphaPng(p, i, 8, 100); },
       true},
      {"opaque.png", [](const std::string &p, const RgbImage &i) { return writeAlphaPng(p, i, 8, -1); },
       false},
      // The colour of the first block is the transparent one.
      {"keyed.png", [](const std::string &p, const RgbImage &i) { return writeKeyedPng(p, i, 220, 30, 30); },
       true},
      {"unassociated.tif",
       [](const std::string &p, const RgbImage &i) {
         return writeAlphaTiff(p, i, 8, TiffLayout::Strips, EXTRASAMPLE_UNASSALPHA, 100);
       },
       true},
      {"opaque.tif",
       [](const std::string &p, const RgbImage &i) {
         return writeAlphaTiff(p, i, 8, TiffLayout::Strips, EXTRASAMPLE_UNASSALPHA, -1);
       },
       false},
  };
  ParamSet set = ParamSet::exposure(100);
  for (const Case &c : cases) {
    const std::string path = m_folder.file(c.name);
    ASSERT_TRUE(c.write(path, image)) << c.name;
    const std::vector<unsigned char> before = readFileBytes(path);
    // Written elsewhere it is corrected, without its alpha, and the source stays as it was.
    const std::string elsewhere = m_folder.file(std::string("elsewhere-") + c.name);
    // This comes before the correction in place, which changes the source in the opaque cases and
    // would spoil the comparison with the kept bytes.
    EXPECT_EQ(correct(path, elsewhere, set, nullptr, nullptr), 0) << c.name;
    EXPECT_EQ(readFileBytes(path), before) << c.name;
    // 8 blocks of 8 pixels give a width of 64.
    EXPECT_EQ(decodeAny(elsewhere).width, 64) << c.name;
    const PlatformLogCollector log;
    if (c.transparent) {
      EXPECT_EQ(correct(path, path, set, nullptr, nullptr), -1) << c.name;
      EXPECT_TRUE(log.has({path, "transparency"})) << c.name;
      EXPECT_EQ(readFileBytes(path), before) << c.name;
    } else {
      EXPECT_EQ(correct(path, path, set, nullptr, nullptr), 0) << c.name;
      EXPECT_NE(readFileBytes(path), before) << c.name;
    }
    // With both known files removed, the folder must be empty; anything left would be a helper
    // file from one of the two corrections.
    std::filesystem::remove(elsewhere);
    std::filesystem::remove(path);
    EXPECT_TRUE(writertest::otherFiles(m_folder.path().string(), {}).empty()) << c.name;
  }
  // Damaged, a photo with transparency is refused as unreadable, as any damaged photo is.
  const std::string damaged = m_folder.file("damaged.png");
  ASSERT_TRUE(writeAlphaPng(damaged, image, 8, 100));
  std::vector<unsigned char> bytes = readFileBytes(damaged);
  // Cutting the file in half leaves its beginning in place but loses the rest of the image data.
  bytes.resize(bytes.size() / 2);
  ASSERT_TRUE(writeFileBytes(damaged, bytes));
  const PlatformLogCollector log;
  EXPECT_EQ(correct(damaged, damaged, set, nullptr, nullptr), -1);
  EXPECT_TRUE(log.has({damaged, "cannot read the source"}));
  // The log must give one reason only: an unreadable file is reported as such even though the
  // undamaged photo had transparency.
  EXPECT_FALSE(log.has({damaged, "transparency"}));
  EXPECT_EQ(readFileBytes(damaged), bytes);
}

TEST_F(PlatformCorrectFile, ReadOnlyOrRemovedPhotosAreNotWrittenOver) {
  const std::string source = m_folder.file("photo.jpg");
  ASSERT_TRUE(writePhotoJpeg(source, 300, 200));
  const std::vector<unsigned char> before = readFileBytes(source);
  ParamSet set = ParamSet::exposure(100);
  // On POSIX systems, replacing a file by renaming depends on the folder's permissions, not the
  // file's, so a read-only photo stays protected only if its own permissions are respected.
  fs::permissions(source, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_EQ(correct(source, source, set, nullptr, nullptr), -1);
  EXPECT_EQ(readFileBytes(source), before);
  // Write permission is given back so that the removal case below does not fail merely because the
  // photo is read-only.
  fs::permissions(source, fs::perms::owner_write, fs::perm_options::add);

  // Removed while it is being corrected: the corrected photo is dropped, not put back in its place.
  struct Removal {
    // Handed to the callback through its context pointer, since a lambda that captures cannot
    // become a plain function pointer. It must outlive the correctFile call, which it does as a
    // local of the test.
    std::string path;
    bool done = false;
  } removal{source};
  const VTLProgressCallback removeOnce = [](unsigned, unsigned, void *context) {
    auto *r = static_cast<Removal *>(context);
    // done is set only when the file was really deleted; until then, each progress call tries
    // again.
    if (!r->done)
      r->done = fs::remove(r->path);
    return false;
  };
  EXPECT_EQ(m_platform->correctFile(source.c_str(), source.c_str(), &set.view(), 1, nullptr, nullptr, true,
                                    "Test 1.0", removeOnce, &removal, 0, 0, nullptr, nullptr),
            -1);
  // Shows that the callback ran and deleted the photo; without this, the -1 above could come from
  // some other failure.
  EXPECT_TRUE(removal.done);
  EXPECT_FALSE(fs::exists(source));
  EXPECT_TRUE(writertest::otherFiles(m_folder.path().string(), {}).empty());
}

} // namespace

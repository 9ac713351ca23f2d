/*
 * Tests raw development from the small helpers up to whole images: rational approximation and EXIF
 * item conversion first, then the engine itself on DNG files made for the purpose. The fixture
 * writes a default file before each test, and a test that changes spec must write it again before
 * it opens an engine on it. An engine is used in a fixed order, initWithFile first and then
 * develop or a query. Pixels are judged by block means compared with each other, so no reference
 * images are needed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engines/api/ravliskrecords.h"
#include "platform/raw/rawexiftag.h"
#include "platform/raw/vtlrawengine.h"
#include "tests/platform/fixtures/raw_fixtures.h"
#include "tests/support/tempdir.h"

namespace {

void *rawLibrary() {
  return processRawLibrary(VTL_PLUGIN_DIR);
}

// Mean of a channel over a block of a developed red-green-blue image, scaled to 0..1.
double mean(const ImageDescriptor &image, int channel, int x0, int y0, int w, int h) {
  // Depth is a code and not a byte count: 1 stands for 16-bit samples, and the rest is read as
  // 8-bit.
  const int bytes = image.depth == 1 ? 2 : 1;
  double sum = 0;
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x) {
      // Stride and pixelStep both count bytes, so with 16-bit interleaved pixels (pixelStep 6) x =
      // 10 lies 60 bytes into the row.
      const std::uint8_t *p =
          image.channels[channel] + static_cast<std::size_t>(y) * image.stride + x * image.pixelStep;
      if (bytes == 2) {
        std::uint16_t v;
        // The channel pointer is a byte pointer, so the sample is copied out rather than read
        // through a cast, which alignment and aliasing rules would not allow for.
        std::memcpy(&v, p, 2);
        sum += v / 65535.0;
      } else {
        sum += *p / 255.0;
      }
    }
  return sum / (w * h);
}

// Frees the pixels on every way out of a scope, including the early return of a failed ASSERT. It
// must not be copied, because both copies would release the same channel pointers.
struct Developed {
  ImageDescriptor image;
  ~Developed() { releaseRawImage(image); }
};

class RawEngineTest : public ::testing::Test {
protected:
  // A fatal failure here keeps the test body from running, so the tests can take a loaded library
  // and a written file for granted.
  void SetUp() override {
    ASSERT_NE(rawLibrary(), nullptr);
    path = dir.file("shot.dng");
    ASSERT_TRUE(rawtest::writeDng(path, spec));
  }
  // Adjustments such as exposure count only with customSettings on, so tests of single settings
  // start from here.
  VTLRAWParams custom() const {
    VTLRAWParams p;
    p.customSettings = true;
    return p;
  }
  TempDir dir;
  // GoogleTest builds a new fixture object for each test, so changes to spec do not reach the next
  // one.
  rawtest::DngSpec spec;
  std::string path;
};

} // namespace

TEST(RawRational, BestApproximationWithDenominatorsUpTo1000) {
  // 0.000125 lies nearer to 0 than to 1/1000, the smallest step allowed, and so becomes 0/1. The
  // last case, -3e9, is below what a signed 32-bit numerator can hold and is expected as 0/1 as
  // well.
  const struct {
    double value;
    std::int64_t numerator, denominator;
  } cases[] = {{0.0025, 1, 400}, {0.3333, 1, 3},   {2.8, 14, 5},  {3.14159, 355, 113},
               {0.0, 0, 1},      {0.000125, 0, 1}, {-2.5, -5, 2}, {-3e9, 0, 1}};
  for (const auto &c : cases) {
    const ExifRational r = rationalFromFloat(c.value);
    EXPECT_EQ(r.numerator, c.numerator) << c.value;
    EXPECT_EQ(r.denominator, c.denominator) << c.value;
  }
}

TEST(RawExifTag, ItemsBecomeTagsByName) {
  rawExifItem exposure{};
  exposure.type = kRawExifReal;
  exposure.name = "TIFFTAG_EXPOSEURETIME";
  exposure.realValue = 1.0f / 4000;
  // The exact pair has to win over realValue: 0.00025 approximated with denominators up to 1000
  // would end as 0/1.
  exposure.numerator = 1;
  exposure.denominator = 4000;
  exifTagRecord tag;
  exifTagFromRawItem(exposure, tag);
  EXPECT_FALSE(tag.skip);
  EXPECT_EQ(tag.tag, 33434);
  EXPECT_EQ(tag.kind, kExifTagRational);
  EXPECT_EQ(tag.rational.numerator, 1);
  EXPECT_EQ(tag.rational.denominator, 4000);

  // Without an exact rational, a value too small for the approximation keeps its size.
  exposure.denominator = 0;
  // 1/8000 is the 0.000125 that rationalFromFloat turns into 0/1 in the test above, so the
  // converter needs another way for such values.
  exposure.realValue = 1.0f / 8000;
  exifTagFromRawItem(exposure, tag);
  EXPECT_EQ(tag.rational.numerator, 1);
  EXPECT_EQ(tag.rational.denominator, 8000);

  rawExifItem iso{};
  iso.type = kRawExifInteger;
  iso.name = "TIFFTAG_ISO";
  // The value is 66336, too large for a 16-bit EXIF short; only its low 16 bits, 800, are to
  // remain.
  iso.intValue = 0x10000 + 800;
  exifTagFromRawItem(iso, tag);
  EXPECT_EQ(tag.tag, 34855);
  EXPECT_EQ(tag.shortValue, 800);

  rawExifItem bias{};
  bias.type = kRawExifReal;
  bias.name = "TIFFTAG_EXPOSUREBIAS";
  bias.realValue = -0.7f;
  exifTagFromRawItem(bias, tag);
  EXPECT_EQ(tag.kind, kExifTagSignedRational);
  EXPECT_EQ(tag.rational.numerator, -7);
  EXPECT_EQ(tag.rational.denominator, 10);

  // The record still holds the bias tag from above, so the converter has to set skip itself and
  // cannot count on a fresh record.
  for (const char *name : {"TIFFTAG_XRESOLUTIONRAT", "TIFFTAG_LENS", "EL_FILETYPE", "SOMETHING"}) {
    rawExifItem item{};
    item.type = kRawExifInteger;
    item.name = name;
    exifTagFromRawItem(item, tag);
    EXPECT_TRUE(tag.skip) << name;
  }
}

TEST(RawLibrary, MissingLibraryGivesNullAndEnginesFail) {
  TempDir dir;
  // The temporary folder is still empty, so there is nothing to load at this path.
  EXPECT_EQ(VTLPlatform_LoadRawLibrary(dir.file("ravlisksdk.so").c_str(), "", "", nullptr), nullptr);
  ASSERT_TRUE(rawtest::writeDng(dir.file("a.dng"), rawtest::DngSpec()));
  VTLRawEngine engine(nullptr);
  // The file is a valid DNG, which leaves the null library as the reason for the refusal.
  EXPECT_FALSE(engine.initWithFile(dir.file("a.dng")));
  EXPECT_FALSE(engine.cameraAndLens(nullptr, nullptr));
  VTLRAWParams settings;
  ImageDescriptor out;
  EXPECT_FALSE(engine.develop(kRawDevelopFinal, 0, out, settings));
  EXPECT_EQ(out.channels[0], nullptr);
  // With true as second argument the result is null even for the folder the other tests load from.
  // This must not stick, since SetUp of later tests in the same process asserts a handle from that
  // folder.
  EXPECT_EQ(processRawLibrary(VTL_PLUGIN_DIR, true), nullptr);
}

TEST_F(RawEngineTest, FileReportsCameraLensIsoAndOrientation) {
  spec.orientation = 6;
  ASSERT_TRUE(rawtest::writeDng(path, spec));
  VTLRawEngine engine(rawLibrary());
  ASSERT_TRUE(engine.initWithFile(path));
  // Orientation 6 means a quarter turn, yet the engine reports the size as stored; turning is left
  // to the caller.
  EXPECT_EQ(engine.finalWidth(), spec.width);
  EXPECT_EQ(engine.finalHeight(), spec.height);
  std::string camera, lens;
  ASSERT_TRUE(engine.cameraModel(camera));
  EXPECT_EQ(camera, "Testmaker Cam 1");
  ASSERT_TRUE(engine.cameraAndLens(&camera, &lens));
  EXPECT_EQ(lens, "Test 50mm F1.8");
  // The start values differ from what the file should give, so an output that was never written
  // shows up.
  int iso = -1, orientation = 1;
  std::uint8_t noFlash = 7;
  ASSERT_TRUE(engine.isoAndOrientation(iso, noFlash, orientation));
  EXPECT_EQ(iso, 400);
  EXPECT_EQ(orientation, 6);
  EXPECT_EQ(noFlash, 0);

  std::string make, lensText;
  EXPECT_TRUE(VTLPlatform_GetRawCameraInfo(path.c_str(), make, lensText, rawLibrary()));
  EXPECT_EQ(make, "Testmaker Cam 1");
  EXPECT_EQ(lensText, "Test 50mm F1.8");
}

TEST_F(RawEngineTest, ExifItemsCarryTheExactExposureTime) {
  VTLRawEngine engine(rawLibrary());
  ASSERT_TRUE(engine.initWithFile(path));
  bool exposure = false, fnumber = false, date = false;
  for (int i = 0; i < engine.exifCount(); ++i) {
    exifTagRecord tag;
    ASSERT_TRUE(engine.exifTag(tag, i));
    if (tag.tag == 33434) {
      exposure = true;
      // Cross-multiplying accepts an unreduced form of 1/4000 as well and needs no floating-point
      // tolerance.
      EXPECT_EQ(tag.rational.numerator * 4000, tag.rational.denominator);
    } else if (tag.tag == 33437) {
      fnumber = true;
      EXPECT_NEAR(static_cast<double>(tag.rational.numerator) / tag.rational.denominator, 2.8, 1e-6);
    } else if (tag.tag == 36867) {
      date = true;
      EXPECT_STREQ(tag.text, "2024:05:06 07:08:09");
    }
  }
  // The checks in the loop run only for tags that turn up, so the flags are what catches a missing
  // one.
  EXPECT_TRUE(exposure && fnumber && date);
}

TEST_F(RawEngineTest, DevelopsEveryKindInBothDepths) {
  const struct {
    // The file is 96 by 64. A preview is half of that, and a thumbnail fits its longer side to
    // size: 24 gives 24 by 16.
    int kind, size, depth, width, height;
  } cases[] = {
      {kRawDevelopFinal, 0, 0, 96, 64},      {kRawDevelopFinal, 0, 1, 96, 64},
      {kRawDevelopPreview, 0, 0, 48, 32},    {kRawDevelopPreview, 0, 1, 48, 32},
      {kRawDevelopThumbnail, 24, 0, 24, 16}, {kRawDevelopThumbnail, 24, 1, 24, 16},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " depth " << c.depth);
    VTLRawEngine engine(rawLibrary());
    ASSERT_TRUE(engine.initWithFile(path));
    VTLRAWParams settings;
    settings.outputDepth = c.depth;
    Developed out;
    ASSERT_TRUE(engine.develop(c.kind, c.size, out.image, settings));
    EXPECT_EQ(out.image.width, c.width);
    EXPECT_EQ(out.image.height, c.height);
    EXPECT_EQ(engine.imageWidth(), c.width);
    EXPECT_EQ(out.image.depth, c.depth);
    EXPECT_EQ(out.image.pixelStep, c.depth == 1 ? 6 : 3);
    // Rows are packed without padding: 96 pixels of 6 bytes make a stride of 576.
    EXPECT_EQ(out.image.stride, c.width * out.image.pixelStep);
    EXPECT_FALSE(out.image.swapRB);
    // As shot, the grey ramp stays grey and grows from left to right.
    const int w = c.width / 6, h = c.height / 2;
    // The blocks stay one pixel off the left and right borders. At width 96 they are 16 wide and
    // cover columns 1 to 16 and 79 to 94.
    const double left = mean(out.image, 1, 1, h / 2, w, h);
    const double right = mean(out.image, 1, c.width - w - 1, h / 2, w, h);
    EXPECT_GT(right, left + 0.2);
    for (int channel : {0, 2})
      EXPECT_NEAR(mean(out.image, channel, c.width - w - 1, h / 2, w, h), right, 0.03);
  }
}

TEST_F(RawEngineTest, SettingsChangeTheDevelopedImage) {
  // Develops with a fresh engine each time and returns the green mean of an 8 by 32 block starting
  // at column x. On the default ramp, columns 2, 40 and 85 have scene values of about 0.06, 0.30
  // and 0.59, so x picks shadows, middle tones or highlights.
  auto develop = [&](const VTLRAWParams &asked, int x) {
    VTLRawEngine engine(rawLibrary());
    EXPECT_TRUE(engine.initWithFile(path));
    VTLRAWParams settings = asked;
    settings.outputDepth = 1;
    Developed out;
    EXPECT_TRUE(engine.develop(kRawDevelopFinal, 0, out.image, settings));
    // The mean is taken before out is destroyed and its pixels freed. -1.0 lies below every real
    // mean, so a failed base stops at the ASSERT_GT that follows.
    return out.image.channels[0] ? mean(out.image, 1, x, 16, 8, 32) : -1.0;
  };
  const VTLRAWParams neutral = custom();
  const double base = develop(neutral, 40);
  ASSERT_GT(base, 0.1);

  VTLRAWParams brighter = custom();
  brighter.exposure = 1.0f;
  EXPECT_GT(develop(brighter, 40), base + 0.05);
  // A switched-off exposure does nothing whatever its value; so do settings that are not custom.
  brighter.exposureOn = false;
  EXPECT_NEAR(develop(brighter, 40), base, 0.002);
  VTLRAWParams ignored = brighter;
  ignored.exposureOn = true;
  // Exposure is on again with its value of 1.0, so customSettings alone has to hold it back.
  ignored.customSettings = false;
  EXPECT_NEAR(develop(ignored, 40), base, 0.002);

  VTLRAWParams fill = custom();
  fill.fillLight = 2.0;
  fill.fillRange = 0.8;
  EXPECT_GT(develop(fill, 2), develop(neutral, 2) + 0.02);

  VTLRAWParams blacks = custom();
  blacks.blacks = 10.0;
  EXPECT_LT(develop(blacks, 40), base - 0.02);

  VTLRAWParams highlights = custom();
  highlights.highlights = 100;
  highlights.highlightRange = 60;
  EXPECT_LT(develop(highlights, 85), develop(neutral, 85) - 0.02);

  VTLRAWParams contrast = custom();
  contrast.contrast = 80;
  const double dark = develop(neutral, 8), light = develop(neutral, 85);
  // Contrast is measured as the distance between a dark and a light column, so a plain shift in
  // brightness would not pass.
  EXPECT_GT(develop(contrast, 85) - develop(contrast, 8), light - dark + 0.02);
}

TEST_F(RawEngineTest, WithoutCustomSettingsSixteenBitsAreStillDelivered) {
  VTLRawEngine engine(rawLibrary());
  ASSERT_TRUE(engine.initWithFile(path));
  VTLRAWParams settings;
  settings.customSettings = false;
  // The depth decides the buffer layout the caller will read, so it has to be honoured even when
  // the adjustments are ignored.
  settings.outputDepth = 1;
  Developed out;
  ASSERT_TRUE(engine.develop(kRawDevelopFinal, 0, out.image, settings));
  EXPECT_EQ(out.image.depth, 1);
  EXPECT_EQ(out.image.pixelStep, 6);
}

TEST_F(RawEngineTest, SharpeningRaisesEdgeContrast) {
  // A hard step between columns 47 and 48, the two columns that edge compares.
  spec.scene = [](int x, int, int, int, int) { return x < 48 ? 0.15 : 0.6; };
  ASSERT_TRUE(rawtest::writeDng(path, spec));
  auto edge = [&](int level) {
    VTLRawEngine engine(rawLibrary());
    EXPECT_TRUE(engine.initWithFile(path));
    VTLRAWParams settings = custom();
    settings.sharpen = level;
    settings.outputDepth = 1;
    Developed out;
    EXPECT_TRUE(engine.develop(kRawDevelopFinal, 0, out.image, settings));
    return mean(out.image, 1, 48, 20, 1, 20) - mean(out.image, 1, 47, 20, 1, 20);
  };
  // Level 3 is the middle reference: 8 must raise the step by more than a tenth, and 0 must leave
  // it at least 5 percent lower.
  EXPECT_GT(edge(8), edge(3) * 1.1);
  EXPECT_LT(edge(0), edge(3) * 0.95);
}

TEST_F(RawEngineTest, LongLensTextIsCutTo999Characters) {
  const std::string lens(1500, 'L');
  // The spec holds only a pointer to the text, so the string has to live until writeDng returns.
  spec.lens = lens.c_str();
  ASSERT_TRUE(rawtest::writeDng(path, spec));
  VTLRawEngine engine(rawLibrary());
  ASSERT_TRUE(engine.initWithFile(path));
  std::string camera, text;
  ASSERT_TRUE(engine.cameraAndLens(&camera, &text));
  EXPECT_EQ(text, std::string(999, 'L'));
}

TEST_F(RawEngineTest, LensCorrectionFollowsTheLensDatabase) {
  spec.width = 600;
  spec.height = 400;
  // Squares of 8 pixels with strong contrast turn even a small geometric shift into a large pixel
  // difference.
  spec.scene = [](int x, int y, int, int, int) { return (x / 8 + y / 8) % 2 ? 0.6 : 0.1; };
  auto difference = [&](int x0, int y0, int w, int h) {
    ImageDescriptor images[2];
    for (int on = 0; on < 2; ++on) {
      VTLRawEngine engine(rawLibrary());
      EXPECT_TRUE(engine.initWithFile(path));
      VTLRAWParams settings = custom();
      settings.lensCorrection = on == 1;
      EXPECT_TRUE(engine.develop(kRawDevelopFinal, 0, images[on], settings));
    }
    // The index x * 3 fits 8-bit interleaved pixels only; a deeper output would need pixelStep
    // here.
    double sum = 0;
    for (int y = y0; y < y0 + h; ++y)
      for (int x = x0; x < x0 + w; ++x)
        sum += std::abs(images[0].channels[1][y * images[0].stride + x * 3] -
                        images[1].channels[1][y * images[1].stride + x * 3]);
    releaseRawImage(images[0]);
    releaseRawImage(images[1]);
    return sum / (w * h);
  };
  // A camera and lens the database does not know: the switch changes nothing.
  ASSERT_TRUE(rawtest::writeDng(path, spec));
  EXPECT_EQ(difference(0, 0, 600, 400), 0.0);
  // A known full-frame camera with a zoom at 24 mm: the checks move away from the centre only.
  spec.make = "Canon";
  spec.model = "Canon EOS 5D Mark II";
  spec.lens = "Canon EF 24-105mm f/4L IS USM";
  spec.focalLength = 24;
  ASSERT_TRUE(rawtest::writeDng(path, spec));
  EXPECT_GT(difference(20, 20, 100, 100), 20.0);
  // This block surrounds the centre at (300, 200), where a radial correction moves pixels least.
  EXPECT_LT(difference(295, 195, 10, 10), 5.0);
}

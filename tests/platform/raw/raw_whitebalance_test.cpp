#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/raw/vtlrawengine.h"
#include "tests/platform/fixtures/raw_fixtures.h"
#include "tests/support/tempdir.h"

namespace {

// CIE 1931 chromaticities of the black-body light at 3000 K and of D65.
constexpr double kPlanck3000[2] = {0.43695, 0.40410};
const double kD65Neutral[3] = {0.5, 1.0, 0.7};

struct Result {
  bool ok = false;
  double rgb[3] = {0, 0, 0}; // mean of the bright end of the grey ramp, 0..1
  VTLRAWParams settings;
};

Result develop(const std::string &path, const VTLRAWParams &asked) {
  Result result;
  result.settings = asked;
  result.settings.outputDepth = 1;
  VTLRawEngine engine(processRawLibrary(VTL_PLUGIN_DIR));
  if (!engine.initWithFile(path))
    return result;
  ImageDescriptor image;
  result.ok = engine.develop(kRawDevelopFinal, 0, image, result.settings);
  if (!result.ok)
    return result;
  for (int c = 0; c < 3; ++c) {
    double sum = 0;
    int count = 0;
    for (int y = 16; y < 48; ++y)
      for (int x = 60; x < 80; ++x, ++count) {
        std::uint16_t v;
        std::memcpy(&v, image.channels[c] + static_cast<std::size_t>(y) * image.stride + x * image.pixelStep,
                    2);
        sum += v / 65535.0;
      }
    result.rgb[c] = sum / count;
  }
  releaseRawImage(image);
  return result;
}

class RawWhiteBalanceTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_NE(processRawLibrary(VTL_PLUGIN_DIR), nullptr);
    daylight = dir.file("daylight.dng");
    ASSERT_TRUE(rawtest::writeDng(daylight, rawtest::DngSpec()));
    rawtest::DngSpec warm;
    rawtest::neutralForLight(kPlanck3000[0], kPlanck3000[1], kD65Neutral, warm.neutral);
    tungsten = dir.file("tungsten.dng");
    ASSERT_TRUE(rawtest::writeDng(tungsten, warm));
  }
  static VTLRAWParams mode(int whiteBalance) {
    VTLRAWParams p;
    p.customSettings = true;
    p.whiteBalance = whiteBalance;
    return p;
  }
  TempDir dir;
  std::string daylight;
  std::string tungsten;
};

} // namespace

TEST_F(RawWhiteBalanceTest, AsShotReadsBackTheFilesTemperatureAndTint) {
  Result warm = develop(tungsten, mode(0));
  ASSERT_TRUE(warm.ok);
  EXPECT_NEAR(warm.settings.temperature, 3000, 60);
  EXPECT_NEAR(warm.settings.tint, 0, 6);
  // D65 lies a little on the green side of the black-body locus.
  Result day = develop(daylight, mode(0));
  EXPECT_NEAR(day.settings.temperature, 6504, 150);
  EXPECT_GT(day.settings.tint, 2);
  EXPECT_LT(day.settings.tint, 20);
  // The default settings read back the same way.
  VTLRAWParams defaults;
  EXPECT_NEAR(develop(tungsten, defaults).settings.temperature, 3000, 60);
  // As shot, grey stays grey.
  EXPECT_NEAR(warm.rgb[0], warm.rgb[1], 0.02);
  EXPECT_NEAR(warm.rgb[2], warm.rgb[1], 0.02);
}

TEST_F(RawWhiteBalanceTest, TemperatureAndTintAreConvertedThroughTheCameraMatrix) {
  VTLRAWParams custom = mode(129);
  custom.temperature = 3000;
  custom.tint = 0;
  const Result matched = develop(tungsten, custom);
  ASSERT_TRUE(matched.ok);
  EXPECT_NEAR(matched.rgb[0], matched.rgb[1], 0.02);
  EXPECT_NEAR(matched.rgb[2], matched.rgb[1], 0.02);
  // The caller's own tint and temperature are kept.
  EXPECT_EQ(matched.settings.temperature, 3000);
  // Taking daylight for warm light turns it blue; a green tint setting turns it magenta.
  const Result blue = develop(daylight, custom);
  EXPECT_GT(blue.rgb[2], blue.rgb[0] + 0.1);
  custom.temperature = 6504;
  custom.tint = 60;
  const Result magenta = develop(daylight, custom);
  EXPECT_LT(magenta.rgb[1], (magenta.rgb[0] + magenta.rgb[2]) / 2 - 0.03);
}

TEST_F(RawWhiteBalanceTest, PresetsAndCustomMultipliers) {
  const Result incandescent = develop(daylight, mode(1));
  ASSERT_TRUE(incandescent.ok);
  EXPECT_GT(incandescent.rgb[2], incandescent.rgb[0] + 0.1);
  EXPECT_NEAR(incandescent.settings.temperature, 2850, 40);
  const Result shady = develop(daylight, mode(5));
  EXPECT_GT(shady.rgb[0], shady.rgb[2] + 0.02);
  const Result tungstenPreset = develop(tungsten, mode(1));
  // 2850 K on a 3000 K shot is only a little too blue.
  EXPECT_GT(tungstenPreset.rgb[2], tungstenPreset.rgb[0]);
  EXPECT_LT(tungstenPreset.rgb[2] - tungstenPreset.rgb[0], (incandescent.rgb[2] - incandescent.rgb[0]) / 3);

  // Multipliers in thousandths of green: the inverse of the as-shot neutral gives grey.
  VTLRAWParams pair = mode(128);
  pair.customWb1 = 2000;
  pair.customWb2 = 1429;
  const Result grey = develop(daylight, pair);
  EXPECT_NEAR(grey.rgb[0], grey.rgb[1], 0.02);
  EXPECT_NEAR(grey.rgb[2], grey.rgb[1], 0.02);
  pair.customWb1 = 1000;
  EXPECT_LT(develop(daylight, pair).rgb[0], grey.rgb[0] - 0.1);

  // A switched-off white balance develops as shot.
  VTLRAWParams off = mode(1);
  off.whiteBalanceOn = false;
  const Result shot = develop(daylight, off);
  EXPECT_NEAR(shot.rgb[2], shot.rgb[0], 0.02);
}

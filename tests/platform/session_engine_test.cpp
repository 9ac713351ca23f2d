// The analysis session over the built correction engine.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "analysisjob.h"
#include "correctionlibraries.h"
#include "enginesession.h"
#include "imagebuffer.h"
#include "imagedescriptor.h"
#include "imagefingerprint.h"
#include "imagereader.h"

namespace {

// The libraries are loaded once and shared by the tests of the suite, while each test makes its
// own session from them.
class SessionEngine : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    s_libraries = new CorrectionLibraries;
    s_libraries->load(VTL_PLUGIN_DIR);
  }
  static void TearDownTestSuite() {
    delete s_libraries;
    s_libraries = nullptr;
  }
  // A fatal failure in SetUp keeps the test body from running, so no test goes on without the
  // engine.
  void SetUp() override { ASSERT_TRUE(s_libraries->engineFeature()) << "no engine in " << VTL_PLUGIN_DIR; }

  static CorrectionLibraries *s_libraries;
};
CorrectionLibraries *SessionEngine::s_libraries = nullptr;

// A lit scene: a diagonal gradient with a darker block, in the platform's working layout.
ImageBuffer scene(int width, int height, int bits) {
  ImageBuffer image;
  EXPECT_TRUE(image.allocateImage(width, height, bits, 3));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // t stays below 1, so outside the block base runs from 0.3 to just under 0.9 and nothing
      // clips. At 640 x 480 the block covers x 214 to 319 and y 121 to 239; a 1 x 1 image has
      // none.
      const double t = (x + y) / static_cast<double>(width + height);
      const bool block = x > width / 3 && x < width / 2 && y > height / 4 && y < height / 2;
      const double base = block ? 0.2 : 0.3 + 0.6 * t;
      const double values[3] = {base * 0.8, base, base * 0.9};
      for (int c = 0; c < 3; ++c) {
        if (bits == 16) {
          const auto v = static_cast<std::uint16_t>(values[c] * 65535.0);
          std::memcpy(image.row(y) + (x * 3 + c) * 2, &v, 2);
        } else {
          image.row(y)[x * 3 + c] = static_cast<std::uint8_t>(values[c] * 255.0);
        }
      }
    }
  }
  return image;
}

AnalysisRequest engineRequest(ImageBuffer &analysed, ImageBuffer &preview) {
  AnalysisRequest request;
  request.analysed = describeImage(analysed);
  request.preview = describeImage(preview);
  request.engineOn = true;
  return request;
}

// The sizes include a single pixel and a single column as well as ordinary photos, in both bit
// depths. The same buffer serves as analysed image and preview.
TEST_F(SessionEngine, AnalysisOfTestPhotosGivesAProfile) {
  struct Case {
    int width, height, bits;
  } cases[] = {{640, 480, 8}, {480, 640, 16}, {1, 1, 8}, {1, 3000, 8}, {2500, 1700, 8}};
  for (const Case &c : cases) {
    ImageBuffer image = scene(c.width, c.height, c.bits);
    EngineSession session(*s_libraries);
    EXPECT_TRUE(session.analyze(engineRequest(image, image))) << c.width << "x" << c.height;
    // This one is fatal because the next line dereferences the profile. The status is a set of
    // bits, and only the failure bit is tested.
    ASSERT_NE(session.profile(), nullptr);
    EXPECT_EQ(session.profile()->status & VTL_PROFILE_FAILED, 0);
    EXPECT_EQ(session.width(), c.width);
    EXPECT_EQ(session.height(), c.height);
    EXPECT_EQ(session.fingerprint(), imageFingerprint(describeImage(image)));
    EXPECT_GE(session.faeFaceCount(), 0);
  }
}

} // namespace

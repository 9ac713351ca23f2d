// The analysis session over the built correction engine.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/base/imagebuffer.h"
#include "platform/base/imagedescriptor.h"
#include "platform/engine/analysisjob.h"
#include "platform/engine/correctionlibraries.h"
#include "platform/engine/enginesession.h"
#include "platform/io/imagefingerprint.h"
#include "platform/io/imagereader.h"

namespace {

// Loads the correction libraries once for the whole suite and shares them between the tests. Each
// test builds its own session on them, and the sessions must be gone before TearDownTestSuite
// deletes the libraries.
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
  // A failed assertion in SetUp keeps the test body from running, so no test goes on without an
  // engine.
  void SetUp() override { ASSERT_TRUE(s_libraries->engineFeature()) << "no engine in " << VTL_PLUGIN_DIR; }

  static CorrectionLibraries *s_libraries;
};
CorrectionLibraries *SessionEngine::s_libraries = nullptr;

// A lit scene: a diagonal gradient with a darker block, in the platform's working layout.
ImageBuffer scene(int width, int height, int bits) {
  ImageBuffer image;
  // EXPECT rather than ASSERT, because the fatal form returns without a value and cannot be used
  // in a function that returns an image.
  EXPECT_TRUE(image.allocateImage(width, height, bits, 3));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // t stays below 1, so base stays below 0.9 and the casts further down cannot overflow. In a
      // picture one pixel wide the block condition never holds, which leaves the plain gradient.
      const double t = (x + y) / static_cast<double>(width + height);
      const bool block = x > width / 3 && x < width / 2 && y > height / 4 && y < height / 2;
      const double base = block ? 0.2 : 0.3 + 0.6 * t;
      const double values[3] = {base * 0.8, base, base * 0.9};
      for (int c = 0; c < 3; ++c) {
        if (bits == 16) {
          const auto v = static_cast<std::uint16_t>(values[c] * 65535.0);
          // Rows are addressed in bytes, so the 16-bit sample index is doubled and the value is
          // copied in bytewise.
          std::memcpy(image.row(y) + (x * 3 + c) * 2, &v, 2);
        } else {
          image.row(y)[x * 3 + c] = static_cast<std::uint8_t>(values[c] * 255.0);
        }
      }
    }
  }
  return image;
}

// The descriptors refer to the callers' pictures, so both must stay alive until the analysis has
// ended.
AnalysisRequest engineRequest(ImageBuffer &analysed, ImageBuffer &preview) {
  AnalysisRequest request;
  request.analysed = describeImage(analysed);
  request.preview = describeImage(preview);
  request.engineOn = true;
  return request;
}

TEST_F(SessionEngine, AnalysisOfTestPhotosGivesAProfile) {
  // Besides both orientations and depths, the sizes cover a single pixel and a strip one pixel
  // wide, which the engine must also accept.
  struct Case {
    int width, height, bits;
  } cases[] = {{640, 480, 8}, {480, 640, 16}, {1, 1, 8}, {1, 3000, 8}, {2500, 1700, 8}};
  for (const Case &c : cases) {
    ImageBuffer image = scene(c.width, c.height, c.bits);
    EngineSession session(*s_libraries);
    EXPECT_TRUE(session.analyze(engineRequest(image, image))) << c.width << "x" << c.height;
    ASSERT_NE(session.profile(), nullptr);
    // Only the failure bit is tested, so other status bits may be set.
    EXPECT_EQ(session.profile()->status & VTL_PROFILE_FAILED, 0);
    EXPECT_EQ(session.width(), c.width);
    EXPECT_EQ(session.height(), c.height);
    EXPECT_EQ(session.fingerprint(), imageFingerprint(describeImage(image)));
    EXPECT_GE(session.faeFaceCount(), 0);
  }
}

// A rectangle as left, top, width and height. contains is half open: with x = 5 and width = 10, 5
// is inside and 15 is not, so neighbouring rectangles share no point.
struct Rect {
  double x, y, width, height;
  double centreX() const { return x + width / 2; }
  double centreY() const { return y + height / 2; }
  bool contains(double px, double py) const {
    return px >= x && px < x + width && py >= y && py < y + height;
  }
};

Rect rectOf(const std::int32_t *r) {
  return {double(r[0]), double(r[1]), double(r[2]), double(r[3])};
}

// Compares by area and keeps the first of equals; an empty list gives null. The pointer leads into
// the session's face list, so the session must outlive it.
const EngineFaceRecord *largestFace(const EngineSession &session) {
  const EngineFaceRecord *largest = nullptr;
  for (const EngineFaceRecord &face : session.faeFaces()) {
    if (largest == nullptr || face.face[2] * face.face[3] > largest->face[2] * largest->face[3]) {
      largest = &face;
    }
  }
  return largest;
}

// Every pixel repeated factor times in both directions.
ImageBuffer enlarged(const ImageBuffer &source, int factor) {
  ImageBuffer image;
  EXPECT_TRUE(image.allocateImage(source.width * factor, source.height * factor, 8, 3));
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      // Integer division repeats the source pixels: with factor 3, columns 0, 1 and 2 all read
      // source column 0. Three bytes are copied per pixel, so the source must be an 8-bit picture
      // with three channels.
      std::memcpy(image.row(y) + x * 3, source.row(y / factor) + (x / factor) * 3, 3);
    }
  }
  return image;
}

// Checks the largest face against known positions multiplied by scale. At scale 3 the box must
// contain (516, 240) and be between 150 and 510 pixels wide. The bounds are loose because a
// detector's box is not exact.
void expectPortraitFace(const EngineSession &session, double scale) {
  const EngineFaceRecord *face = largestFace(session);
  ASSERT_NE(face, nullptr) << "no face at scale " << scale;
  const Rect box = rectOf(face->face);
  const Rect left = rectOf(face->leftEye);
  const Rect right = rectOf(face->rightEye);
  // The astronaut's face lies around (172, 80) of the 384-pixel photo and is about 85 pixels wide.
  EXPECT_TRUE(box.contains(172 * scale, 80 * scale)) << box.x << "," << box.y << " " << box.width;
  EXPECT_GT(box.width, 50 * scale);
  EXPECT_LT(box.width, 170 * scale);
  EXPECT_EQ(face->eyesFound, 1);
  for (const Rect &eye : {left, right}) {
    EXPECT_GT(eye.width, 0);
    EXPECT_GT(eye.height, 0);
    EXPECT_TRUE(box.contains(eye.centreX(), eye.centreY()));
    // Rows count downwards, so a smaller y means that the eye lies in the upper half of the face.
    EXPECT_LT(eye.centreY(), box.centreY());
  }
  // The left eye is the one further left in the picture.
  EXPECT_LT(left.centreX(), right.centreX());
}

TEST_F(SessionEngine, FaceListOfAPortraitHasTheFaceWithBothEyesInAnalysedPixels) {
  ImageReadRequest read;
  ImageReadResult photo;
  // The engine tests' portrait: a public-domain photo of an astronaut.
  const std::filesystem::path portrait =
      std::filesystem::path(VTL_TEST_DATA_DIR).parent_path().parent_path() / "engines/data/astronaut-384.jpg";
  ASSERT_TRUE(readImageFile(portrait.string(), read, photo)) << photo.error;
  // The expected positions hold only for the photo at this width, so a different size must stop
  // the test here.
  ASSERT_EQ(photo.full8.width, 384);

  EngineSession session(*s_libraries);
  ASSERT_TRUE(session.analyze(engineRequest(photo.full8, photo.preview)));
  expectPortraitFace(session, 1.0);

  // Above the engine's measuring size the face comes back in the larger picture's pixels.
  ImageBuffer large = enlarged(photo.full8, 3);
  EngineSession largeSession(*s_libraries);
  // The preview stays the small one; the face must follow the analysed picture, now 1152 pixels
  // wide.
  ASSERT_TRUE(largeSession.analyze(engineRequest(large, photo.preview)));
  expectPortraitFace(largeSession, 3.0);
  const Rect small = rectOf(largestFace(session)->face);
  const Rect big = rectOf(largestFace(largeSession)->face);
  // The two runs need not find exactly the same box. The centres may differ by a tenth of the
  // larger face's width, and the ratio of the widths may lie between 2.6 and 3.4.
  EXPECT_NEAR(big.centreX(), 3 * small.centreX(), 0.1 * big.width);
  EXPECT_NEAR(big.centreY(), 3 * small.centreY(), 0.1 * big.width);
  EXPECT_NEAR(big.width / small.width, 3.0, 0.4);
}

TEST_F(SessionEngine, AnalysisJobAnalysesTheFullSizeImageOrThePreviewAndReplacesTheSession) {
  // The two pictures differ in width, so the session's width shows which of them the job analysed.
  ImageBuffer full = scene(900, 600, 8);
  ImageBuffer preview = scene(300, 200, 8);
  AnalysisSource source;
  source.fullSource = &full;
  source.previewSource = &preview;
  std::unique_ptr<EngineSession> session;
  ASSERT_TRUE(runAnalysisJob(*s_libraries, source, session));
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(session->width(), 900);
  EXPECT_EQ(session->fingerprint(), imageFingerprint(describeImage(full)));
  EXPECT_NE(session->profile(), nullptr);
  EXPECT_TRUE(session->beautifyOn());

  // The same pointer is passed in again, and the job puts a new session in place of the first, so
  // nothing taken from the first session may be used after this.
  source.analysePreview = true;
  ASSERT_TRUE(runAnalysisJob(*s_libraries, source, session));
  EXPECT_EQ(session->width(), 300);
  EXPECT_EQ(session->height(), 200);
  EXPECT_EQ(session->fingerprint(), imageFingerprint(describeImage(preview)));
}

} // namespace

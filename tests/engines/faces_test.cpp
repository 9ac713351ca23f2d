/*
 * Checks the face search at two levels: whole analyses by the engine, whose profile carries the
 * faces, and direct searches by a FaceFinder on a float picture. The analyses cover a portrait, an
 * enlarged copy of it, a scene without faces and a missing cascade folder. The direct searches are
 * compared exactly, with OpenCV's own search or with a second run under other threading. OpenCV's
 * thread count is state of the whole process, so a test that changes it sets it back to one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <thread>
#include <tuple>
#include <vector>

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include "engines/correction/correctionengine.h"
#include "engines/correction/facefinder.h"
#include "tests/engines/enginetestsupport.h"

using namespace enginetest;

namespace {

// The view points into the image's own bytes, which is why the image is taken by non-const
// reference. The profile returned belongs to the caller, who deletes it.
vtlengine::EngineProfile *analyse(vtlengine::CorrectionEngine &engine, TestImage &image) {
  vtlengine::ImageView view;
  vtlengine::makeImageView(image.bytes.data(), image.width, image.height, image.stride, image.format, &view);
  return engine.analyse(&view);
}

// Gives the finder the picture without an analysis: three floats a pixel, red first, whatever the
// sample order of the image's format.
vtlengine::RgbPlane planeOf(const TestImage &image) {
  vtlengine::RgbPlane plane;
  plane.width = image.width;
  plane.height = image.height;
  plane.rgb.resize(static_cast<std::size_t>(plane.width) * plane.height * 3);
  for (int y = 0; y < plane.height; ++y)
    for (int x = 0; x < plane.width; ++x) {
      const Rgb c = image.pixel(x, y);
      plane.pixel(x, y)[0] = c.r;
      plane.pixel(x, y)[1] = c.g;
      plane.pixel(x, y)[2] = c.b;
    }
  return plane;
}

// Rectangles are x, y, width, height, and shared edges count as inside: 10, 10, 20, 20 lies within
// 0, 0, 30, 30, since 10 + 20 reaches 30 exactly.
bool inside(const std::int32_t *inner, const std::int32_t *outer) {
  return inner[0] >= outer[0] && inner[1] >= outer[1] && inner[0] + inner[2] <= outer[0] + outer[2] &&
         inner[1] + inner[3] <= outer[1] + outer[3];
}

// Every face's rectangles and scores, in the finder's order.
std::vector<std::int32_t> faceKey(const std::vector<VTL_FAE_FACE> &faces) {
  // Each face adds fourteen numbers: three rectangles of four and two scores. Comparing two such
  // lists therefore checks the number of faces, their order and every value at once, and no faces
  // give an empty list.
  std::vector<std::int32_t> out;
  for (const VTL_FAE_FACE &f : faces) {
    out.insert(out.end(), f.face, f.face + 4);
    out.insert(out.end(), f.leftEye, f.leftEye + 4);
    out.insert(out.end(), f.rightEye, f.rightEye + 4);
    out.push_back(f.faceScore);
    out.push_back(f.eyeScore);
  }
  return out;
}

} // namespace

TEST(Faces, PortraitGivesTheFaceWithBothEyes) {
  TestImage portrait;
  ASSERT_TRUE(readJpeg(VTL_TEST_DATA_DIR "/astronaut-384.jpg", &portrait));
  vtlengine::CorrectionEngine engine;
  vtlengine::EngineProfile *profile = analyse(engine, portrait);
  ASSERT_EQ(profile->header.status, 0);
  ASSERT_GE(profile->faceCount, 1);
  const VTL_FAE_FACE &face = profile->faces[0];
  EXPECT_EQ(face.measureWidth, portrait.width) << "a small photo is measured as it is";
  // The astronaut's face: upper middle of the picture, about a quarter of its width.
  const double cx = (face.face[0] + face.face[2] / 2.0) / face.measureWidth;
  // The centre is taken as a share of the measured size, so the expected place does not depend on
  // the resolution the face was found at.
  const double cy = (face.face[1] + face.face[3] / 2.0) / face.measureHeight;
  EXPECT_NEAR(cx, 0.45, 0.1);
  EXPECT_NEAR(cy, 0.3, 0.12);
  // For a picture 384 wide, these two limits allow face widths from 65 to 191.
  EXPECT_GT(face.face[2], portrait.width / 6);
  EXPECT_LT(face.face[2], portrait.width / 2);
  EXPECT_GT(face.faceScore, 50);
  EXPECT_GT(face.eyeScore, 50) << "both eyes found";
  EXPECT_TRUE(inside(face.leftEye, face.face));
  EXPECT_TRUE(inside(face.rightEye, face.face));
  // Left and right are meant as seen in the picture: the left eye has the smaller x.
  EXPECT_LT(face.leftEye[0], face.rightEye[0]);
  EXPECT_TRUE(profile->stats.faceKeyValid);
  delete profile;
}

TEST(Faces, LargePhotoIsMeasuredOnASmallCopy) {
  TestImage portrait;
  ASSERT_TRUE(readJpeg(VTL_TEST_DATA_DIR "/astronaut-384.jpg", &portrait));
  // Each pixel becomes a block of four by four, so the content and its proportions stay those of
  // the small portrait.
  TestImage big = makeImage(portrait.width * 4, portrait.height * 4, 0,
                            [&](int x, int y) { return portrait.pixel(x / 4, y / 4); });
  vtlengine::CorrectionEngine engine;
  vtlengine::EngineProfile *profile = analyse(engine, big);
  ASSERT_GE(profile->faceCount, 1);
  const VTL_FAE_FACE &face = profile->faces[0];
  EXPECT_LT(face.measureWidth, big.width);
  // Rescaled to the analysed width, as the platform does, the face lands in the same place.
  const double scale = static_cast<double>(big.width) / face.measureWidth;
  // The centre is again a share of the width, so the small portrait's target of 0.45 holds here
  // too.
  EXPECT_NEAR((face.face[0] + face.face[2] / 2.0) * scale / big.width, 0.45, 0.1);
  EXPECT_GT(face.eyeScore, 50);
  delete profile;
}

TEST(Faces, MissingCascadesMeanNoFacesNotAFailure) {
  TestImage portrait;
  ASSERT_TRUE(readJpeg(VTL_TEST_DATA_DIR "/astronaut-384.jpg", &portrait));
  // The portrait is one in which a face is found with the cascades present, so a count of zero
  // here comes from the folder and not from the picture.
  vtlengine::CorrectionEngine engine("/nonexistent/cascades");
  vtlengine::EngineProfile *profile = analyse(engine, portrait);
  EXPECT_EQ(profile->header.status, 0);
  EXPECT_EQ(profile->faceCount, 0);
  delete profile;
}

TEST(Faces, NoFacesInAFaceFreeScene) {
  TestImage scene = makeScene(640, 480, 0, 0.0f);
  vtlengine::CorrectionEngine engine;
  vtlengine::EngineProfile *profile = analyse(engine, scene);
  EXPECT_EQ(profile->faceCount, 0);
  delete profile;
}

// The face search is split by window size over the engines' threads. It must find what OpenCV's own
// search of the whole picture finds, and the same on one thread as on several.
TEST(Faces, TheSplitSearchFindsWhatOneCascadeSearchFinds) {
  TestImage portrait;
  ASSERT_TRUE(readJpeg(VTL_TEST_DATA_DIR "/astronaut-384.jpg", &portrait));
  // A grey picture, so that the finder's grey copy is the picture itself.
  vtlengine::RgbPlane plane;
  plane.width = portrait.width;
  plane.height = portrait.height;
  plane.rgb.resize(static_cast<std::size_t>(plane.width) * plane.height * 3);
  cv::Mat grey(plane.height, plane.width, CV_8UC1);
  for (int y = 0; y < plane.height; ++y)
    for (int x = 0; x < plane.width; ++x) {
      const Rgb c = portrait.pixel(x, y);
      // The weights add up to one and all three channels get the same v / 255, so weighting them
      // again gives v back.
      const int v = static_cast<int>(std::lround(255.0f * (0.299f * c.r + 0.587f * c.g + 0.114f * c.b)));
      grey.at<unsigned char>(y, x) = static_cast<unsigned char>(v);
      for (int k = 0; k < 3; ++k)
        plane.pixel(x, y)[k] = static_cast<float>(v) / 255.0f;
    }
  // The reference search has to prepare the picture and choose its settings as the finder does; a
  // change to either in the finder needs the same change here.
  cv::equalizeHist(grey, grey);
  cv::CascadeClassifier frontal(VTL_CASCADE_DIR "/haarcascade_frontalface_default.xml");
  ASSERT_FALSE(frontal.empty());
  // The smallest window is a sixteenth of the shorter side but at least 20: a side of 384 gives
  // 24, while 300 would give 18 and is raised to 20.
  const int minFace = std::max(20, std::min(grey.cols, grey.rows) / 16);
  std::vector<cv::Rect> expected;
  frontal.detectMultiScale(grey, expected, 1.1, 4, 0, cv::Size(minFace, minFace));
  ASSERT_FALSE(expected.empty());
  // Orders by x, then y, width and height, so that the comparison is about which rectangles were
  // found and not in which order.
  auto byPlace = [](const cv::Rect &a, const cv::Rect &b) {
    return std::tie(a.x, a.y, a.width, a.height) < std::tie(b.x, b.y, b.width, b.height);
  };
  std::sort(expected.begin(), expected.end(), byPlace);

  vtlengine::FaceFinder finder(VTL_CASCADE_DIR);
  for (bool singleThreaded : {false, true}) {
    const std::vector<VTL_FAE_FACE> faces = finder.find(plane, singleThreaded);
    std::vector<cv::Rect> found;
    for (const VTL_FAE_FACE &f : faces) {
      // The reference ran the frontal cascade only, so a face from a profile view would have no
      // counterpart in it.
      EXPECT_EQ(f.profileView, 0);
      found.emplace_back(f.face[0], f.face[1], f.face[2], f.face[3]);
    }
    std::sort(found.begin(), found.end(), byPlace);
    EXPECT_EQ(found, expected) << (singleThreaded ? "one thread" : "several threads");
  }
}

// Each open photo has its own engine; their finders share one set of cascades and may search at the
// same time, each getting what a finder alone gets.
TEST(Faces, FindersSearchingAtOnceFindWhatOneFinderAloneFinds) {
  TestImage portrait;
  ASSERT_TRUE(readJpeg(VTL_TEST_DATA_DIR "/astronaut-384.jpg", &portrait));
  const vtlengine::RgbPlane plane = planeOf(portrait);
  std::vector<std::int32_t> alone;
  {
    vtlengine::FaceFinder finder(VTL_CASCADE_DIR);
    // The reference finder is gone before the others are built, so its search cannot overlap with
    // theirs.
    alone = faceKey(finder.find(plane));
  }
  ASSERT_FALSE(alone.empty());
  constexpr int kFinders = 4;
  std::vector<std::unique_ptr<vtlengine::FaceFinder>> finders;
  for (int i = 0; i < kFinders; ++i)
    finders.push_back(std::make_unique<vtlengine::FaceFinder>(VTL_CASCADE_DIR));
  // One slot for each search, sized before the threads start: finder 2 writes slots 6, 7 and 8. No
  // two threads touch the same element, so no lock is needed.
  std::vector<std::vector<std::int32_t>> got(kFinders * 3);
  std::vector<std::thread> threads;
  for (int i = 0; i < kFinders; ++i)
    threads.emplace_back([&, i] {
      for (int round = 0; round < 3; ++round)
        got[static_cast<std::size_t>(i * 3 + round)] = faceKey(finders[static_cast<std::size_t>(i)]->find(plane));
    });
  // The results may be read only after every thread has been joined.
  for (std::thread &t : threads)
    t.join();
  for (const auto &g : got)
    EXPECT_EQ(g, alone);
}

// A finder keeps OpenCV's calls on the engine's own threads; its faces and eyes are those it finds while
// OpenCV spreads each search over threads of its own.
TEST(Faces, FacesAndEyesDoNotDependOnOpenCvsThreads) {
  TestImage portrait;
  ASSERT_TRUE(readJpeg(VTL_TEST_DATA_DIR "/astronaut-384.jpg", &portrait));
  const vtlengine::RgbPlane plane = planeOf(portrait);
  vtlengine::FaceFinder finder(VTL_CASCADE_DIR);
  // Building the finder has to leave OpenCV at one thread; the count is raised only after this
  // check.
  EXPECT_EQ(cv::getNumThreads(), 1);
  cv::setNumThreads(4);
  // The second argument keeps the finder itself on one thread in both runs, so that only OpenCV's
  // thread count differs between them.
  const std::vector<std::int32_t> spread = faceKey(finder.find(plane, true));
  cv::setNumThreads(1);
  const std::vector<std::int32_t> alone = faceKey(finder.find(plane, true));
  // Two empty lists would be equal as well, so the comparison means something only once a face was
  // found.
  ASSERT_FALSE(alone.empty());
  EXPECT_EQ(alone, spread);
}

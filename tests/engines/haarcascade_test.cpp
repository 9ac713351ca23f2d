#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include "cascade/haarcascade.h"
#include "engines/cascade/cascadesearch.h"
#include "tests/engines/enginetestsupport.h"

namespace {

const std::string kCascades = "/usr/share/opencv4/";

bool before(const cv::Rect &a, const cv::Rect &b) {
  return std::tie(a.y, a.x, a.width, a.height) < std::tie(b.y, b.x, b.width, b.height);
}

std::vector<cv::Rect> sorted(std::vector<cv::Rect> rects) {
  std::sort(rects.begin(), rects.end(), before);
  return rects;
}

cv::Mat greyOf(const enginetest::TestImage &image) {
  cv::Mat grey(image.height, image.width, CV_8UC1);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const enginetest::Rgb c = image.pixel(x, y);
      grey.at<unsigned char>(y, x) =
          cv::saturate_cast<unsigned char>((0.299f * c.r + 0.587f * c.g + 0.114f * c.b) * 255.0f);
    }
  return grey;
}

// The portrait beside flat grey (windows without variance), fine noise and hard stripes, at an odd size.
cv::Mat mixedScene(const cv::Mat &portrait) {
  cv::Mat scene(301, 457, CV_8UC1, cv::Scalar(128));
  std::mt19937 random(7);
  std::uniform_int_distribution<int> noise(0, 255);
  for (int y = 0; y < scene.rows; ++y)
    for (int x = 300; x < scene.cols; ++x)
      scene.at<unsigned char>(y, x) =
          static_cast<unsigned char>(y < 150 ? noise(random) : ((x / 7) % 2) * 255);
  cv::Mat face;
  cv::resize(portrait, face, cv::Size(200, 200), 0, 0, cv::INTER_AREA);
  face.copyTo(scene(cv::Rect(60, 80, 200, 200)));
  return scene;
}

struct Picture {
  std::string name;
  cv::Mat grey;
};

std::vector<Picture> pictures() {
  enginetest::TestImage astronaut;
  if (!enginetest::readJpeg(VTL_TEST_DATA_DIR "/astronaut-384.jpg", &astronaut))
    return {};
  cv::Mat portrait = greyOf(astronaut);
  cv::Mat equalised;
  cv::equalizeHist(portrait, equalised);
  cv::Mat scene = greyOf(enginetest::makeScene(333, 222, 0, 0.0f));
  return {{"astronaut", portrait},
          {"astronaut equalised", equalised},
          {"mixed", mixedScene(portrait)},
          {"scene", scene}};
}

// The paths this processor can take: the portable loops always, AVX-512 where it has it.
std::vector<vtlengine::CascadePath> paths() {
  std::vector<vtlengine::CascadePath> all{vtlengine::CascadePath::Portable};
  if (vtlengine::bestCascadePath() == vtlengine::CascadePath::Avx512)
    all.push_back(vtlengine::CascadePath::Avx512);
  return all;
}

const char *nameOf(vtlengine::CascadePath path) {
  return path == vtlengine::CascadePath::Avx512 ? "AVX-512" : "portable";
}

// Many face-like patterns (dark eyes and mouth on a light oval) at many sizes and contrasts, packed
// close, over a ramp with noise: windows that pass the first stages lie in long runs and in scattered
// ones, and a stage's last windows do not fill a vector.
cv::Mat facePatterns() {
  cv::Mat picture(283, 419, CV_8UC1);
  std::mt19937 random(11);
  std::normal_distribution<float> noise(0.0f, 6.0f);
  for (int y = 0; y < picture.rows; ++y)
    for (int x = 0; x < picture.cols; ++x)
      picture.at<unsigned char>(y, x) = cv::saturate_cast<unsigned char>(60.0f + 0.3f * x + noise(random));
  std::uniform_int_distribution<int> size(18, 70), dark(10, 90);
  for (int k = 0; k < 60; ++k) {
    const int s = size(random);
    const cv::Point centre(std::uniform_int_distribution<int>(0, picture.cols)(random),
                           std::uniform_int_distribution<int>(0, picture.rows)(random));
    const int shade = dark(random);
    cv::ellipse(picture, centre, cv::Size(s / 2, s * 6 / 10), 0, 0, 360, cv::Scalar(shade + 140), cv::FILLED);
    for (int side : {-1, 1})
      cv::circle(picture, centre + cv::Point(side * s / 5, -s / 6), std::max(1, s / 12), cv::Scalar(shade),
                 cv::FILLED);
    cv::ellipse(picture, centre + cv::Point(0, s / 4), cv::Size(std::max(1, s / 6), std::max(1, s / 20)), 0,
                0, 360, cv::Scalar(shade), cv::FILLED);
  }
  return picture;
}

} // namespace

// Our evaluator against OpenCV's own search, window size for window size, on the cascades the engines
// read, on every path: the same raw windows; and the paths give them in the same order, which the
// grouping of the windows into faces can depend on.
TEST(HaarCascade, FindsTheRawWindowsOfOpenCVsSearchAtEverySize) {
  std::vector<Picture> all = pictures();
  ASSERT_FALSE(all.empty());
  all.push_back({"face patterns", facePatterns()});
  for (const char *name : {"haarcascades/haarcascade_frontalface_default.xml",
                           "haarcascades/haarcascade_profileface.xml", "haarcascades/haarcascade_eye.xml"}) {
    cv::FileStorage file(kCascades + name, cv::FileStorage::READ);
    vtlengine::HaarCascade own;
    ASSERT_TRUE(own.read(file.getFirstTopLevelNode())) << name;
    cv::CascadeClassifier reference(kCascades + name);
    ASSERT_FALSE(reference.empty());
    int windows = 0;
    for (const Picture &picture : all) {
      for (double factor = 1.0;; factor *= 1.1) {
        const cv::Size size(cvRound(own.window().width * factor), cvRound(own.window().height * factor));
        if (size.width > picture.grey.cols || size.height > picture.grey.rows)
          break;
        std::vector<cv::Rect> theirs, first;
        reference.detectMultiScale(picture.grey, theirs, 1.1, 0, 0, size, size);
        for (vtlengine::CascadePath path : paths()) {
          own.setPath(path);
          std::vector<cv::Rect> ours;
          own.searchSize(picture.grey, 1.1, size, ours);
          ASSERT_EQ(sorted(ours), sorted(theirs))
              << name << ", " << picture.name << ", size " << size.width << ", " << nameOf(path);
          if (path == vtlengine::CascadePath::Portable)
            first = ours;
          else
            ASSERT_EQ(ours, first) << name << ", " << picture.name << ", size " << size.width << ", "
                                   << nameOf(path);
        }
        windows += static_cast<int>(theirs.size());
      }
    }
    EXPECT_GT(windows, 0) << name << ": the pictures hold windows to compare";
  }
}

// A size's bands of rows may be searched on any threads in any order: the windows of the search on the
// caller alone, in its order, on every path.
TEST(HaarCascade, BandsSearchedApartGiveTheWindowsOfOneSearchInItsOrder) {
  std::vector<Picture> all = pictures();
  ASSERT_FALSE(all.empty());
  all.push_back({"face patterns", facePatterns()});
  const vtlengine::HaarCascade::ChunkRunner backwards = [](int count,
                                                           const std::function<void(int, int)> &body) {
    for (int k = count - 1; k >= 0; --k)
      body(k, k + 1);
  };
  const vtlengine::HaarCascade::ChunkRunner threads = [](int count,
                                                         const std::function<void(int, int)> &body) {
    std::vector<std::thread> running;
    for (int k = 0; k < count; ++k)
      running.emplace_back([&body, k] { body(k, k + 1); });
    for (std::thread &t : running)
      t.join();
  };
  for (const char *name :
       {"haarcascades/haarcascade_frontalface_default.xml", "haarcascades/haarcascade_eye.xml"}) {
    cv::FileStorage file(kCascades + name, cv::FileStorage::READ);
    vtlengine::HaarCascade own;
    ASSERT_TRUE(own.read(file.getFirstTopLevelNode())) << name;
    int windows = 0;
    for (vtlengine::CascadePath path : paths()) {
      own.setPath(path);
      for (const Picture &picture : all) {
        for (double factor = 1.0; factor < 3.0; factor *= 1.1) {
          const cv::Size size(cvRound(own.window().width * factor), cvRound(own.window().height * factor));
          if (size.width > picture.grey.cols || size.height > picture.grey.rows)
            break;
          std::vector<cv::Rect> alone, back, apart;
          own.searchSize(picture.grey, 1.1, size, alone);
          own.searchSize(picture.grey, 1.1, size, back, backwards);
          own.searchSize(picture.grey, 1.1, size, apart, threads);
          ASSERT_EQ(back, alone) << name << ", " << picture.name << ", size " << size.width << ", "
                                 << nameOf(path);
          ASSERT_EQ(apart, alone) << name << ", " << picture.name << ", size " << size.width << ", "
                                  << nameOf(path);
          windows += static_cast<int>(alone.size());
        }
      }
    }
    EXPECT_GT(windows, 0) << name;
  }
}

// OpenCV splits a search into stripes of rows whose count comes from the first size's width, and where
// the stripes stop short of the last row of windows, that row is not searched. Crops that end at the
// bottom of one of the astronaut's eye windows put it into the last row, at heights where the stripes
// reach it and where they do not: the same raw windows, over all sizes from a minimum and size for size.
TEST(HaarCascade, FindsOpenCVsWindowsWhereItsStripesStopShortOfTheLastRow) {
  const std::vector<Picture> all = pictures();
  ASSERT_FALSE(all.empty());
  const std::string name = kCascades + "haarcascades/haarcascade_eye.xml";
  cv::FileStorage file(name, cv::FileStorage::READ);
  vtlengine::HaarCascade own;
  ASSERT_TRUE(own.read(file.getFirstTopLevelNode()));
  cv::CascadeClassifier reference(name);
  ASSERT_FALSE(reference.empty());
  const cv::Mat &portrait = all[0].grey;
  const cv::Rect face(150, 60, 110, 100);
  std::vector<cv::Rect> eyes;
  reference.detectMultiScale(portrait(face), eyes, 1.1, 0, 0, cv::Size(20, 20), cv::Size(20, 20));
  ASSERT_FALSE(eyes.empty());
  const cv::Rect eye = eyes[0] + face.tl();
  for (vtlengine::CascadePath path : paths()) {
    own.setPath(path);
    for (int height = 40; height <= 56; ++height) {
      const cv::Rect piece(face.x, eye.y + eye.height - height, 74, height);
      const cv::Mat crop = portrait(piece);
      std::vector<cv::Rect> ours, theirs;
      own.search(crop, 1.1, cv::Size(20, 20), ours);
      reference.detectMultiScale(crop, theirs, 1.1, 0, 0, cv::Size(20, 20));
      EXPECT_EQ(sorted(ours), sorted(theirs)) << "height " << height << ", " << nameOf(path);
      const cv::Size size(20, 20);
      own.searchSize(crop, 1.1, size, ours);
      reference.detectMultiScale(crop, theirs, 1.1, 0, 0, size, size);
      EXPECT_EQ(sorted(ours), sorted(theirs)) << "height " << height << ", size 20, " << nameOf(path);
    }
  }
}

TEST(HaarCascade, LeavesOtherKindsOfCascadeToOpenCV) {
  for (const char *name :
       {"lbpcascades/lbpcascade_frontalface.xml", "haarcascades/haarcascade_frontalface_alt2.xml",
        "haarcascades/haarcascade_upperbody.xml"}) {
    cv::FileStorage file(kCascades + name, cv::FileStorage::READ);
    ASSERT_TRUE(file.isOpened()) << name;
    vtlengine::HaarCascade own;
    EXPECT_FALSE(own.read(file.getFirstTopLevelNode())) << name;
    EXPECT_FALSE(own.loaded());
  }
  // Searched through OpenCV's classifier, the faces are still detectMultiScale's.
  const std::vector<Picture> all = pictures();
  ASSERT_FALSE(all.empty());
  vtlengine::CascadeCopies lbp;
  ASSERT_TRUE(lbp.load(kCascades + "lbpcascades/lbpcascade_frontalface.xml"));
  EXPECT_EQ(lbp.own(), nullptr);
  std::vector<cv::Rect> ours, theirs;
  ASSERT_TRUE(vtlengine::searchCascade(lbp, all[1].grey, 3, cv::Size(30, 30), false, ours));
  cv::CascadeClassifier(kCascades + "lbpcascades/lbpcascade_frontalface.xml")
      .detectMultiScale(all[1].grey, theirs, 1.1, 3, 0, cv::Size(30, 30));
  EXPECT_EQ(sorted(ours), sorted(theirs));
  EXPECT_FALSE(theirs.empty());
}

// However many processors there are, at most kCascadeSearchers window sizes are searched at once: each
// holds a scaled copy of the picture and its integrals.
TEST(HaarCascade, AFewSizesAreSearchedAtOnce) {
  const std::vector<Picture> all = pictures();
  ASSERT_FALSE(all.empty());
  vtlengine::CascadeCopies frontal;
  ASSERT_TRUE(frontal.load(kCascades + "haarcascades/haarcascade_frontalface_default.xml"));
  ASSERT_NE(frontal.own(), nullptr);
  std::vector<vtlengine::ScaleSearch> searches;
  vtlengine::addScaleSearches(frontal, 0, all[0].grey.size(), cv::Size(24, 24), searches);
  ASSERT_GT(searches.size(), vtlengine::kCascadeSearchers);
  std::atomic<int> running{0}, most{0};
  const auto starts = [&](const vtlengine::ScaleSearch &) {
    const int now = ++running;
    for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {
    }
    return false;
  };
  const auto ends = [&](const vtlengine::ScaleSearch &) { --running; };
  ASSERT_TRUE(vtlengine::runScaleSearches(searches, vtlengine::costOrder(searches, 0), all[0].grey, false,
                                          starts, ends));
  EXPECT_GE(most.load(), 1);
  EXPECT_LE(most.load(), static_cast<int>(vtlengine::kCascadeSearchers));
}

// The whole search, grouped, on the engines' threads and on one: OpenCV's faces.
TEST(HaarCascade, GroupedSearchGivesDetectMultiScalesFaces) {
  const std::vector<Picture> all = pictures();
  ASSERT_FALSE(all.empty());
  vtlengine::CascadeCopies frontal;
  ASSERT_TRUE(frontal.load(kCascades + "haarcascades/haarcascade_frontalface_default.xml"));
  ASSERT_NE(frontal.own(), nullptr);
  cv::CascadeClassifier reference(kCascades + "haarcascades/haarcascade_frontalface_default.xml");
  for (const Picture &picture : all) {
    std::vector<cv::Rect> theirs;
    reference.detectMultiScale(picture.grey, theirs, 1.1, 4, 0, cv::Size(24, 24));
    for (bool single : {false, true}) {
      std::vector<cv::Rect> ours;
      ASSERT_TRUE(vtlengine::searchCascade(frontal, picture.grey, 4, cv::Size(24, 24), single, ours));
      EXPECT_EQ(sorted(ours), sorted(theirs)) << picture.name << (single ? ", one thread" : "");
    }
  }
}

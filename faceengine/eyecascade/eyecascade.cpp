#include "faceengine/eyecascade/eyecascade.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/objdetect.hpp>

#include "faceengine/detector/eyelocation.h"

namespace {

std::atomic<bool> g_reported{false};

// One classifier per thread, loaded on first use; null when the cascade file cannot be read.
cv::CascadeClassifier *threadClassifier() {
  thread_local std::unique_ptr<cv::CascadeClassifier> classifier;
  thread_local bool tried = false;
  if (!tried) {
    tried = true;
    auto c = std::make_unique<cv::CascadeClassifier>();
    bool loaded = false;
    try {
      loaded = c->load(VTL_EYE_CASCADE);
    } catch (const cv::Exception &) {
      loaded = false;
    }
    if (loaded)
      classifier = std::move(c);
    else if (!g_reported.exchange(true))
      std::fprintf(stderr, "Face detector: the eye cascade %s cannot be read; faces get no eyes\n",
                   VTL_EYE_CASCADE);
  }
  return classifier.get();
}

} // namespace

std::int32_t FaceEyeCascade_Search(const std::uint8_t *crop, std::int32_t width, std::int32_t height,
                                   std::int32_t *hits, std::int32_t capacity) {
  cv::CascadeClassifier *classifier = threadClassifier();
  if (!classifier || !crop || width < 20 || height < 20 || capacity <= 0)
    return 0;
  const cv::Mat image(height, width, CV_8UC1, const_cast<std::uint8_t *>(crop), std::size_t(width));
  std::vector<cv::Rect> found;
  try {
    // Every raw window: the detector votes over them itself.
    classifier->detectMultiScale(image, found, 1.1, 0, 0, cv::Size(20, 20));
  } catch (const cv::Exception &) {
    return 0;
  }
  std::int32_t n = 0;
  for (const cv::Rect &r : found) {
    if (n == capacity)
      break;
    hits[3 * n] = r.x;
    hits[3 * n + 1] = r.y;
    hits[3 * n + 2] = r.width;
    ++n;
  }
  return n;
}

void FaceEyeCascade_Install() {
  FaceDetector_SetEyeSearch(&FaceEyeCascade_Search);
}

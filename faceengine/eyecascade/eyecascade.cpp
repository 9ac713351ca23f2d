#include "faceengine/eyecascade/eyecascade.h"

#include <cstdio>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/core/persistence.hpp>

#include "cascade/haarcascade.h"
#include "faceengine/detector/eyelocation.h"

namespace {

// The cascade, read once for the process and shared by every thread; null when the file cannot be
// read as a cascade of upright stumps (OpenCV's eye cascade is one).
const vtlengine::HaarCascade *eyeCascade() {
  static vtlengine::HaarCascade cascade;
  static const bool loaded = [] {
    bool ok = false;
    try {
      cv::FileStorage file(VTL_EYE_CASCADE, cv::FileStorage::READ);
      ok = file.isOpened() && cascade.read(file.getFirstTopLevelNode());
    } catch (const cv::Exception &) {
      ok = false;
    }
    if (!ok)
      std::fprintf(stderr, "Face detector: the eye cascade %s cannot be read; faces get no eyes\n",
                   VTL_EYE_CASCADE);
    return ok;
  }();
  return loaded ? &cascade : nullptr;
}

} // namespace

std::int32_t FaceEyeCascade_Search(const std::uint8_t *crop, std::int32_t width, std::int32_t height,
                                   std::int32_t *hits, std::int32_t capacity) {
  if (!crop || width < 20 || height < 20 || capacity <= 0)
    return 0;
  const vtlengine::HaarCascade *cascade = eyeCascade();
  if (!cascade)
    return 0;
  const cv::Mat image(height, width, CV_8UC1, const_cast<std::uint8_t *>(crop), std::size_t(width));
  // Every raw window of OpenCV's search of the crop from 20 pixels on: the detector votes over them.
  std::vector<cv::Rect> found;
  try {
    cascade->search(image, 1.1, cv::Size(20, 20), found);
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

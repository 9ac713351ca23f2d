#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <opencv2/core/persistence.hpp>
#include <opencv2/objdetect.hpp>

#include "cascade/haarcascade.h"

namespace vtlengine {

// One cascade file. A cascade of upright Haar stumps (the face cascades of opencv-data) is searched by
// our own evaluator, which every thread shares. Any other kind is searched by OpenCV's classifier, in
// copies, one for each thread that searches with it at a time: a classifier keeps the state of its
// last search, so threads cannot share one. The file is parsed once; copies are built from its parsed
// nodes when first needed (a quarter of the time of reading the file again) and kept for the owner's
// life.
class CascadeCopies {
public:
  bool load(const std::string &file);
  bool loaded() const { return m_window.width > 0; }
  cv::Size window() const { return m_window; }
  // Our own evaluator, when it can read the cascade; else null.
  const HaarCascade *own() const { return m_own.loaded() ? &m_own : nullptr; }

  // An idle copy, or a new one; null when the file cannot be read again.
  std::unique_ptr<cv::CascadeClassifier> take();
  void give(std::unique_ptr<cv::CascadeClassifier> copy);

private:
  std::string m_file;
  cv::FileStorage m_parsed; // read under m_lock only: the storage is not known to be safe to share
  bool m_fromParsed = false;
  cv::Size m_window;
  HaarCascade m_own;
  std::mutex m_lock;
  std::vector<std::unique_ptr<cv::CascadeClassifier>> m_idle;
};

// One window size of a cascade search. detectMultiScale steps the window up by the scale factor from
// the cascade's own size and searches every size on its own scaled copy of the image, so the sizes can
// be searched apart and their raw windows grouped afterwards, with the same result.
struct ScaleSearch {
  CascadeCopies *cascade = nullptr;
  int kind = 0; // the caller's: which of its searches this size belongs to
  cv::Size window;
  double cost = 0.0; // the windows to visit, for the order of the queue
  std::vector<cv::Rect> found;
};

constexpr double kCascadeScaleFactor = 1.1;
// How many threads search one queue at a time (and so how many copies a cascade of OpenCV's ever has).
// Two, as on a two-processor machine: each holds a scaled copy and its integrals, and on a larger machine
// more of them would be live beside the photo's other analysis steps.
constexpr std::size_t kCascadeSearchers = 2;

// Appends the window sizes detectMultiScale(image, ..., kCascadeScaleFactor, ..., minSize) visits.
void addScaleSearches(CascadeCopies &cascade, int kind, cv::Size image, cv::Size minSize,
                      std::vector<ScaleSearch> &searches);

// Searches the sizes in the order of `queue` (indices into searches) on at most kCascadeSearchers of the
// engines' threads, or on the caller's alone. `skip` may drop a size not yet started; `done` runs on the
// thread that searched a size, after it. False when a search failed.
bool runScaleSearches(std::vector<ScaleSearch> &searches, const std::vector<std::size_t> &queue,
                      const cv::Mat &grey, bool singleThreaded,
                      const std::function<bool(const ScaleSearch &)> &skip = {},
                      const std::function<void(const ScaleSearch &)> &done = {});

// The sizes of one kind, largest cost first: the order that keeps no large one for the end.
std::vector<std::size_t> costOrder(const std::vector<ScaleSearch> &searches, int kind);

// The faces of one kind, grouped as detectMultiScale groups them for minNeighbours, and the raw
// windows behind each.
std::vector<cv::Rect> groupedFaces(const std::vector<ScaleSearch> &searches, int kind, int minNeighbours,
                                   std::vector<int> &hits);

// detectMultiScale(grey, faces, kCascadeScaleFactor, minNeighbours, 0, minSize) with the window sizes
// searched on the engines' threads; the same faces. False when the search failed.
bool searchCascade(CascadeCopies &cascade, const cv::Mat &grey, int minNeighbours, cv::Size minSize,
                   bool singleThreaded, std::vector<cv::Rect> &faces);

} // namespace vtlengine

#pragma once

#include <functional>
#include <vector>

#include <opencv2/core.hpp>

#include "cascade/haarkernels.h"

namespace vtlengine {

// Which code evaluates the windows. Every path finds the same windows.
enum class CascadePath { Portable, Avx512 };
// The fastest path this processor runs.
CascadePath bestCascadePath();

// A boosted cascade of upright Haar stumps, read from OpenCV's cascade format and searched as OpenCV's
// CascadeClassifier::detectMultiScale searches it: the same scaled copies, integral images, window
// steps and floating-point operations in the same order, so the same raw windows, in row order. The
// windows of a row pass the first stage together, in vectors; the few that pass go on one by one.
// Read once, then searched by any number of threads at once: a search keeps its state to itself.
class HaarCascade {
public:
  // Runs body(begin, end) over [0, count) in chunks, on whichever threads it likes, and returns once every
  // chunk has run. A search split this way finds the same windows in the same order: each chunk is a
  // band of rows searched on its own, and the bands' windows are put together in row order.
  using ChunkRunner = std::function<void(int count, const std::function<void(int, int)> &body)>;

  // False (and nothing loaded) for any other kind of cascade: tilted features, trees, LBP.
  bool read(const cv::FileNode &root);
  bool loaded() const { return !m_stages.empty(); }
  cv::Size window() const { return m_window; }
  // The path its searches take, the fastest by default; a path the processor lacks is not taken. Set it
  // before searching, not while a search runs.
  void setPath(CascadePath path) { m_path = path == CascadePath::Avx512 ? bestCascadePath() : path; }
  CascadePath path() const { return m_path; }

  // The raw windows detectMultiScale(grey, found, scaleFactor, 0, 0, size, size) finds.
  // `run` spreads the bands of rows of each scale over threads; without it the caller searches alone.
  void searchSize(const cv::Mat &grey, double scaleFactor, cv::Size size, std::vector<cv::Rect> &found,
                  const ChunkRunner &run = {}) const;
  // The raw windows detectMultiScale(grey, found, scaleFactor, 0, 0, minSize) finds, scale by scale.
  void search(const cv::Mat &grey, double scaleFactor, cv::Size minSize, std::vector<cv::Rect> &found) const;

private:
  struct Box {
    int x = 0, y = 0, width = 0, height = 0;
    float weight = 0.0f;
  };
  struct Feature {
    Box boxes[3];
  };
  struct Stump {
    int feature = 0;
    float threshold = 0.0f, left = 0.0f, right = 0.0f;
  };
  struct Stage {
    int first = 0, count = 0;
    float threshold = 0.0f;
  };

  struct Scratch;
  StumpTerms termsOf(int stump, const Scratch &scratch) const;
  // How many stripes of rows detectMultiScale splits every scale's search into: from the first scale.
  int stripesOf(const cv::Mat &grey, float firstScale) const;
  void searchScale(const cv::Mat &grey, float scale, int stripes, Scratch &scratch, std::vector<cv::Rect> &found,
                   const ChunkRunner &run) const;

  cv::Size m_window;
  std::vector<Feature> m_features;
  std::vector<Stump> m_stumps;
  std::vector<Stage> m_stages;
  CascadePath m_path = bestCascadePath();
};

} // namespace vtlengine

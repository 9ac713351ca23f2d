#include "engines/cascade/cascadesearch.h"

#include <algorithm>
#include <atomic>

#include "engines/common/parallelfor.h"

namespace vtlengine {

namespace {

constexpr double kGroupEps = 0.2; // detectMultiScale's own grouping

} // namespace

bool CascadeCopies::load(const std::string &file) {
  m_file = file;
  const bool parsed = m_parsed.open(file, cv::FileStorage::READ);
  if (parsed && m_own.read(m_parsed.getFirstTopLevelNode())) {
    // Searched by our own evaluator alone: no classifier to build (it reads the same window size from
    // the same nodes).
    m_window = m_own.window();
    m_parsed.release();
    return true;
  }
  auto first = std::make_unique<cv::CascadeClassifier>();
  // Cascades of the old format are only read by load(), from the file, each time.
  m_fromParsed = parsed && first->read(m_parsed.getFirstTopLevelNode());
  if (!m_fromParsed) {
    m_parsed.release();
    if (!first->load(file)) {
      return false;
    }
  }
  m_window = first->getOriginalWindowSize();
  m_idle.push_back(std::move(first));
  return true;
}

std::unique_ptr<cv::CascadeClassifier> CascadeCopies::take() {
  std::unique_lock<std::mutex> guard(m_lock);
  if (!m_idle.empty()) {
    std::unique_ptr<cv::CascadeClassifier> copy = std::move(m_idle.back());
    m_idle.pop_back();
    return copy;
  }
  auto copy = std::make_unique<cv::CascadeClassifier>();
  if (m_fromParsed) {
    return copy->read(m_parsed.getFirstTopLevelNode()) ? std::move(copy) : nullptr;
  }
  guard.unlock();
  return copy->load(m_file) ? std::move(copy) : nullptr;
}

void CascadeCopies::give(std::unique_ptr<cv::CascadeClassifier> copy) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_idle.push_back(std::move(copy));
}

void addScaleSearches(CascadeCopies &cascade, int kind, cv::Size image, cv::Size minSize,
                      std::vector<ScaleSearch> &searches) {
  const cv::Size original = cascade.window();
  for (double factor = 1.0;; factor *= kCascadeScaleFactor) {
    const cv::Size window(cvRound(original.width * factor), cvRound(original.height * factor));
    if (window.width > image.width || window.height > image.height) {
      break;
    }
    if (window.width < minSize.width || window.height < minSize.height ||
        (!searches.empty() && searches.back().cascade == &cascade && searches.back().window == window)) {
      continue;
    }
    // Windows step two pixels up to twice the cascade's size, one pixel beyond.
    const double step = factor > 2.0 ? 1.0 : 2.0;
    ScaleSearch search;
    search.cascade = &cascade;
    search.kind = kind;
    search.window = window;
    search.cost = (image.width / factor - original.width + 1) * (image.height / factor - original.height + 1) /
                  (step * step);
    searches.push_back(std::move(search));
  }
}

bool runScaleSearches(std::vector<ScaleSearch> &searches, const std::vector<std::size_t> &queue,
                      const cv::Mat &grey, bool singleThreaded,
                      const std::function<bool(const ScaleSearch &)> &skip,
                      const std::function<void(const ScaleSearch &)> &done) {
  std::atomic<bool> failed{false};
  const bool own = std::all_of(queue.begin(), queue.end(),
                               [&](std::size_t k) { return searches[k].cascade->own() != nullptr; });
  std::atomic<std::size_t> next{0};
  // A few searchers work through the queue, whatever the number of processors: each size searched
  // holds images of its own (a scaled copy and its integrals, megabytes for the largest sizes), so one
  // searcher per processor would make the search's memory grow with the machine. Our evaluator is
  // shared; a cascade of OpenCV's is searched with a copy per searcher, held for as long as it
  // searches, so its copies (and the buffers of their last search) stay as few as the searchers.
  // OpenCV spreads each window size's rows over its own threads; our evaluator spreads its bands of rows
  // over the engines' threads that are free, sharing the size's images.
  const HaarCascade::ChunkRunner bands = [singleThreaded](int count, const std::function<void(int, int)> &body) {
    parallelFor(count, 1, singleThreaded, body);
  };
  const int searchers = static_cast<int>(std::min<std::size_t>(queue.size(), kCascadeSearchers));
  parallelFor(searchers, 1, singleThreaded, [&](int, int) {
    CascadeCopies *holding = nullptr;
    std::unique_ptr<cv::CascadeClassifier> copy;
    for (std::size_t k = next.fetch_add(1); k < queue.size(); k = next.fetch_add(1)) {
      ScaleSearch &search = searches[queue[k]];
      if (failed || (skip && skip(search))) {
        continue;
      }
      try {
        if (own) {
          search.cascade->own()->searchSize(grey, kCascadeScaleFactor, search.window, search.found, bands);
        } else {
          if (holding != search.cascade) {
            if (copy != nullptr) {
              holding->give(std::move(copy));
            }
            holding = search.cascade;
            copy = holding->take();
          }
          if (copy == nullptr) {
            failed = true;
            continue;
          }
          // Every raw window of this one size: the grouping comes after all sizes.
          copy->detectMultiScale(grey, search.found, kCascadeScaleFactor, 0, 0, search.window, search.window);
        }
      } catch (const cv::Exception &) {
        failed = true;
      }
      if (done) {
        done(search);
      }
    }
    if (copy != nullptr) {
      holding->give(std::move(copy));
    }
  });
  return !failed;
}

std::vector<std::size_t> costOrder(const std::vector<ScaleSearch> &searches, int kind) {
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < searches.size(); ++i) {
    if (searches[i].kind == kind) {
      order.push_back(i);
    }
  }
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return searches[a].cost > searches[b].cost; });
  return order;
}

std::vector<cv::Rect> groupedFaces(const std::vector<ScaleSearch> &searches, int kind, int minNeighbours,
                                   std::vector<int> &hits) {
  std::vector<cv::Rect> faces;
  for (const ScaleSearch &search : searches) {
    if (search.kind == kind) {
      faces.insert(faces.end(), search.found.begin(), search.found.end());
    }
  }
  cv::groupRectangles(faces, hits, minNeighbours, kGroupEps);
  return faces;
}

bool searchCascade(CascadeCopies &cascade, const cv::Mat &grey, int minNeighbours, cv::Size minSize,
                   bool singleThreaded, std::vector<cv::Rect> &faces) {
  std::vector<ScaleSearch> searches;
  addScaleSearches(cascade, 0, grey.size(), minSize, searches);
  if (!runScaleSearches(searches, costOrder(searches, 0), grey, singleThreaded)) {
    faces.clear();
    return false;
  }
  std::vector<int> hits;
  faces = groupedFaces(searches, 0, minNeighbours, hits);
  return true;
}

} // namespace vtlengine

#include "cascade/haarcascade.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include <opencv2/imgproc.hpp>

namespace vtlengine {

namespace {

// OpenCV lowers every stage threshold by this much as it reads the cascade.
constexpr float kStageEpsilon = 1e-5f;

// detectMultiScale rounds with cvRound: to nearest, ties to even, in the precision of its operands.
inline int roundFloat(float v) { return static_cast<int>(std::lrintf(v)); }
inline int roundDouble(double v) { return static_cast<int>(std::lrint(v)); }

} // namespace

CascadePath bestCascadePath() { return haveAvx512Kernels() ? CascadePath::Avx512 : CascadePath::Portable; }

// One scaled copy's integral images (sums and sums of squares, modulo 2^32 as OpenCV's 32-bit ones)
// laid out for windows `step` pixels apart: column c of a row sits at (c % step) * half + c / step, so
// one corner of consecutive windows is consecutive in memory and a row of windows reads as vectors.
struct HaarCascade::Scratch {
  int step = 1, half = 0, stride = 0;
  std::vector<std::uint32_t> sum, squares;
  std::vector<int> offsets;       // per feature, per box, its four corners
  std::vector<StumpTerms> stumps; // every stump's terms on this layout, in the cascade's order
  std::vector<int> live;          // windows past the first stage: where their top left corner sits
  std::vector<float> liveNorm;
  std::vector<double> total;

  int at(int dx, int dy) const { return dy * stride + (dx % step) * half + dx / step; }
};

namespace {

// Rows of windows (in steps) of a band of the search, and the fewest windows a band takes through a
// stage on its own: the same whatever the threads. Below that a band's vectors would be mostly empty, so
// its windows join the other bands' ones at the stage they reached.
constexpr int kBandSteps = 16;
constexpr std::size_t kBandLeast = 128;

// A band's windows still in the running (where their top left corner sits, and their norms), and the
// stage they go on with.
struct Band {
  std::vector<int> live;
  std::vector<float> liveNorm;
  std::size_t stage = 1;
};

} // namespace

StumpTerms HaarCascade::termsOf(int k, const Scratch &s) const {
  const Stump &stump = m_stumps[static_cast<std::size_t>(k)];
  const Feature &feature = m_features[static_cast<std::size_t>(stump.feature)];
  return {&s.offsets[static_cast<std::size_t>(stump.feature) * 12], feature.boxes[0].weight,
          feature.boxes[1].weight, feature.boxes[2].weight, stump.threshold, stump.left, stump.right};
}

bool HaarCascade::read(const cv::FileNode &root) {
  m_stages.clear();
  m_stumps.clear();
  m_features.clear();
  if (root.empty() || !root.isMap() || static_cast<std::string>(root["stageType"]) != "BOOST" ||
      static_cast<std::string>(root["featureType"]) != "HAAR") {
    return false;
  }
  const cv::Size window(static_cast<int>(root["width"]), static_cast<int>(root["height"]));
  const cv::FileNode params = root["featureParams"];
  if (window.width < 3 || window.height < 3 || params.empty() || static_cast<int>(params["maxCatCount"]) != 0) {
    return false;
  }
  std::vector<Stage> stages;
  std::vector<Stump> stumps;
  for (const cv::FileNode &stageNode : root["stages"]) {
    Stage stage;
    stage.threshold = static_cast<float>(stageNode["stageThreshold"]) - kStageEpsilon;
    stage.first = static_cast<int>(stumps.size());
    for (const cv::FileNode &weak : stageNode["weakClassifiers"]) {
      const cv::FileNode nodes = weak["internalNodes"];
      const cv::FileNode leaves = weak["leafValues"];
      // A stump: one node (left, right, feature, threshold) and two leaves.
      if (nodes.size() != 4 || leaves.size() != 2) {
        return false;
      }
      Stump stump;
      stump.feature = static_cast<int>(nodes[2]);
      stump.threshold = static_cast<float>(nodes[3]);
      stump.left = static_cast<float>(leaves[0]);
      stump.right = static_cast<float>(leaves[1]);
      stumps.push_back(stump);
    }
    stage.count = static_cast<int>(stumps.size()) - stage.first;
    if (stage.count == 0) {
      return false;
    }
    stages.push_back(stage);
  }
  std::vector<Feature> features;
  for (const cv::FileNode &featureNode : root["features"]) {
    if (static_cast<int>(featureNode["tilted"]) != 0) {
      return false;
    }
    Feature feature;
    int count = 0;
    for (const cv::FileNode &boxNode : featureNode["rects"]) {
      if (count == 3 || boxNode.size() != 5) {
        return false;
      }
      Box &box = feature.boxes[count++];
      cv::FileNodeIterator it = boxNode.begin();
      it >> box.x >> box.y >> box.width >> box.height >> box.weight;
      if (box.x < 0 || box.y < 0 || box.width < 0 || box.height < 0 || box.x + box.width > window.width ||
          box.y + box.height > window.height) {
        return false;
      }
    }
    if (count < 2) {
      return false;
    }
    features.push_back(feature);
  }
  for (const Stump &stump : stumps) {
    if (stump.feature < 0 || stump.feature >= static_cast<int>(features.size())) {
      return false;
    }
  }
  if (stages.empty()) {
    return false;
  }
  m_window = window;
  m_stages = std::move(stages);
  m_stumps = std::move(stumps);
  m_features = std::move(features);
  return true;
}

void HaarCascade::searchSize(const cv::Mat &grey, double scaleFactor, cv::Size size,
                             std::vector<cv::Rect> &found, const ChunkRunner &run) const {
  found.clear();
  if (!loaded() || grey.empty() || grey.type() != CV_8UC1 || !(scaleFactor > 1.0) ||
      grey.rows < m_window.height || grey.cols < m_window.width) {
    return;
  }
  // detectMultiScale's own choice of scales: every factor whose window fits the picture, of those
  // the ones whose window is `size`, or else the one nearest to it.
  std::vector<float> all;
  for (double factor = 1.0;; factor *= scaleFactor) {
    if (roundDouble(m_window.width * factor) > grey.cols || roundDouble(m_window.height * factor) > grey.rows) {
      break;
    }
    all.push_back(static_cast<float>(factor));
  }
  auto windowOf = [&](float scale) {
    return cv::Size(roundFloat(m_window.width * scale), roundFloat(m_window.height * scale));
  };
  std::vector<float> scales;
  for (float scale : all) {
    const cv::Size w = windowOf(scale);
    if (w.width > size.width || w.height > size.height) {
      break;
    }
    if (w.width >= size.width && w.height >= size.height) {
      scales.push_back(scale);
    }
  }
  if (scales.empty() && !all.empty()) {
    std::size_t nearest = 0;
    double best = 0.0;
    for (std::size_t i = 0; i < all.size(); ++i) {
      const cv::Size w = windowOf(all[i]);
      const double d = static_cast<double>((size.width - w.width) * (size.width - w.width) +
                                           (size.height - w.height) * (size.height - w.height));
      if (i == 0 || best > d) {
        best = d;
        nearest = i;
      }
    }
    scales.push_back(all[nearest]);
  }
  Scratch scratch;
  const int stripes = stripesOf(grey, scales.front());
  for (float scale : scales) {
    searchScale(grey, scale, stripes, scratch, found, run);
  }
}

int HaarCascade::stripesOf(const cv::Mat &grey, float firstScale) const {
  const int across = roundFloat(grey.cols / firstScale) + 1 - m_window.width;
  return static_cast<int>(std::ceil(std::max(across, 0) / 32.0));
}

void HaarCascade::search(const cv::Mat &grey, double scaleFactor, cv::Size minSize,
                         std::vector<cv::Rect> &found) const {
  found.clear();
  if (!loaded() || grey.empty() || grey.type() != CV_8UC1 || !(scaleFactor > 1.0)) {
    return;
  }
  std::vector<float> scales;
  for (double factor = 1.0;; factor *= scaleFactor) {
    const cv::Size w(roundDouble(m_window.width * factor), roundDouble(m_window.height * factor));
    if (w.width > grey.cols || w.height > grey.rows) {
      break;
    }
    if (w.width >= minSize.width && w.height >= minSize.height) {
      scales.push_back(static_cast<float>(factor));
    }
  }
  if (scales.empty()) {
    return;
  }
  Scratch scratch;
  const int stripes = stripesOf(grey, scales.front());
  for (float scale : scales) {
    searchScale(grey, scale, stripes, scratch, found, {});
  }
}

void HaarCascade::searchScale(const cv::Mat &grey, float scale, int stripes, Scratch &s,
                              std::vector<cv::Rect> &found, const ChunkRunner &run) const {
  if (stripes <= 0) {
    return;
  }
  const cv::Size scaled(roundFloat(grey.cols / scale), roundFloat(grey.rows / scale));
  cv::Mat small(scaled, CV_8UC1);
  cv::resize(grey, small, small.size(), 1.0 / scale, 1.0 / scale, cv::INTER_LINEAR_EXACT);
  const int step = scale >= 2.0f ? 1 : 2;
  const int columns = scaled.width + 1;
  const int rows = scaled.height + 1;
  s.step = step;
  s.half = (columns + step - 1) / step;
  s.stride = s.half * step;
  const std::size_t used = static_cast<std::size_t>(s.stride) * rows;
  // Every place is written below: the vectors only grow, never refilled.
  s.sum.resize(used + kSumPadding);
  s.squares.resize(s.sum.size());
  std::fill(s.sum.begin() + static_cast<std::ptrdiff_t>(used), s.sum.end(), 0u);
  std::fill(s.squares.begin() + static_cast<std::ptrdiff_t>(used), s.squares.end(), 0u);
  // The integrals of sums and of squares (OpenCV's 32-bit ones, modulo 2^32), written straight into
  // their layout: each step's columns side by side (with a step of one, the row as it is), and a
  // place that no column takes (an odd count of columns at a step of two) zero.
  std::fill(s.sum.begin(), s.sum.begin() + s.stride, 0u);
  std::fill(s.squares.begin(), s.squares.begin() + s.stride, 0u);
  for (int y = 1; y < rows; ++y) {
    const unsigned char *pixels = small.ptr<unsigned char>(y - 1);
    std::uint32_t *sumRow = s.sum.data() + static_cast<std::size_t>(y) * s.stride;
    std::uint32_t *squaresRow = s.squares.data() + static_cast<std::size_t>(y) * s.stride;
    const std::uint32_t *sumAbove = sumRow - s.stride;
    const std::uint32_t *squaresAbove = squaresRow - s.stride;
    std::uint32_t rowSum = 0, rowSquares = 0;
    sumRow[0] = 0;
    squaresRow[0] = 0;
    if (step == 1) {
      for (int x = 1; x < columns; ++x) {
        const std::uint32_t v = pixels[x - 1];
        rowSum += v;
        rowSquares += v * v;
        sumRow[x] = sumAbove[x] + rowSum;
        squaresRow[x] = squaresAbove[x] + rowSquares;
      }
    } else {
      for (int x = 1; x < columns; ++x) {
        const std::uint32_t v = pixels[x - 1];
        rowSum += v;
        rowSquares += v * v;
        const int at = (x & 1) * s.half + (x >> 1);
        sumRow[at] = sumAbove[at] + rowSum;
        squaresRow[at] = squaresAbove[at] + rowSquares;
      }
      if (columns % 2 != 0) {
        sumRow[s.stride - 1] = 0;
        squaresRow[s.stride - 1] = 0;
      }
    }
  }
  small.release();
  s.offsets.resize(m_features.size() * 12);
  for (std::size_t f = 0; f < m_features.size(); ++f) {
    for (int b = 0; b < 3; ++b) {
      const Box &box = m_features[f].boxes[b];
      int *o = &s.offsets[f * 12 + static_cast<std::size_t>(b) * 4];
      o[0] = s.at(box.x, box.y);
      o[1] = s.at(box.x + box.width, box.y);
      o[2] = s.at(box.x, box.y + box.height);
      o[3] = s.at(box.x + box.width, box.y + box.height);
    }
  }
  s.stumps.resize(m_stumps.size());
  for (std::size_t k = 0; k < m_stumps.size(); ++k) {
    s.stumps[k] = termsOf(static_cast<int>(k), s);
  }
  // The variance is measured inside a one-pixel margin of the window.
  const int n0 = s.at(1, 1), n1 = s.at(m_window.width - 1, 1), n2 = s.at(1, m_window.height - 1),
            n3 = s.at(m_window.width - 1, m_window.height - 1);
  const double area = static_cast<double>((m_window.width - 2) * (m_window.height - 2));
  const int spanX = std::max(columns - m_window.width, 0);
  const int spanY = std::max(rows - m_window.height, 0);
  const int across = (spanX + step - 1) / step;
  const cv::Size window(roundFloat(m_window.width * scale), roundFloat(m_window.height * scale));
  const cv::Rect picture(0, 0, grey.cols, grey.rows);
  const bool wide = m_path == CascadePath::Avx512;
  // detectMultiScale searches the rows in stripes of whole steps, so many that where the steps do not
  // fill the rows (an odd count at a step of two) the stripes may stop short of the last one.
  const int stripeRows = std::max((spanY / step + stripes - 1) / stripes, 1) * step;
  const int rowEnd = std::min(stripes * stripeRows, spanY);
  const int bandRows = kBandSteps * step;
  const int bandCount = rowEnd > 0 ? (rowEnd + bandRows - 1) / bandRows : 0;
  // A later stage over a list of windows: only those whose sum reaches its threshold stay, in their order.
  auto laterStage = [&](std::size_t si, std::vector<int> &live, std::vector<float> &liveNorm,
                        std::vector<double> &total) {
    const Stage &stage = m_stages[si];
    LaterStage later;
    later.sum = s.sum.data();
    later.live = live.data();
    later.liveNorm = liveNorm.data();
    later.count = live.size();
    later.stumps = s.stumps.data() + stage.first;
    later.stumpCount = stage.count;
    later.threshold = stage.threshold;
    std::size_t kept = 0;
    if (wide) {
      kept = laterStageAvx512(later);
    } else {
      total.resize(later.count);
      later.total = total.data();
      kept = laterStagePortable(later);
    }
    live.resize(kept);
    liveNorm.resize(kept);
  };
  // Each window passes or fails on its own, so bands of rows are searched apart: the first stage, then
  // the later ones while the band holds enough windows to fill its vectors.
  std::vector<Band> bands(static_cast<std::size_t>(bandCount));
  const Stage &first = m_stages[0];
  auto searchBands = [&](int begin, int end) {
    FirstStageRow row;
    row.margin[0] = n0;
    row.margin[1] = n1;
    row.margin[2] = n2;
    row.margin[3] = n3;
    row.area = area;
    row.across = across;
    row.stumps = s.stumps.data() + first.first;
    row.stumpCount = first.count;
    std::vector<float> norm(static_cast<std::size_t>(across));
    std::vector<double> score(static_cast<std::size_t>(across));
    std::vector<unsigned char> usable(static_cast<std::size_t>(across));
    std::vector<double> total;
    row.norm = norm.data();
    row.usable = usable.data();
    row.score = score.data();
    for (int index = begin; index < end; ++index) {
      Band &band = bands[static_cast<std::size_t>(index)];
      const int bandEnd = std::min(rowEnd, (index + 1) * bandRows);
      for (int y = index * bandRows; y < bandEnd; y += step) {
        row.sum = s.sum.data() + static_cast<std::size_t>(y) * s.stride;
        row.squares = s.squares.data() + static_cast<std::size_t>(y) * s.stride;
        // The first stage for every window of the row at once.
        if (wide) {
          firstStageRowAvx512(row);
        } else {
          firstStageRowPortable(row);
        }
        // The windows in detectMultiScale's order: one turned away by the first stage lets the next one
        // be passed over; one whose variance is too small does not.
        for (int j = 0; j < across; ++j) {
          if (!usable[static_cast<std::size_t>(j)]) {
            continue;
          }
          if (score[static_cast<std::size_t>(j)] < first.threshold) {
            ++j;
            continue;
          }
          band.live.push_back(static_cast<int>(static_cast<std::size_t>(y) * s.stride) + j);
          band.liveNorm.push_back(norm[static_cast<std::size_t>(j)]);
        }
      }
      for (; band.stage < m_stages.size() && band.live.size() >= kBandLeast; ++band.stage) {
        laterStage(band.stage, band.live, band.liveNorm, total);
      }
    }
  };
  if (run && bandCount > 1) {
    run(bandCount, searchBands);
  } else {
    searchBands(0, bandCount);
  }
  // The rest stage by stage over the windows of every band that reached it, kept in row order (the wide
  // path reads neighbouring windows together): the windows joining at a stage are merged in.
  s.live.clear();
  s.liveNorm.clear();
  std::vector<int> joined;
  std::vector<float> joinedNorm;
  for (std::size_t si = 1; si <= m_stages.size(); ++si) {
    const std::size_t before = s.live.size();
    for (Band &band : bands) {
      if (band.stage == si) {
        s.live.insert(s.live.end(), band.live.begin(), band.live.end());
        s.liveNorm.insert(s.liveNorm.end(), band.liveNorm.begin(), band.liveNorm.end());
      }
    }
    if (before > 0 && s.live.size() > before) {
      joined.resize(s.live.size());
      joinedNorm.resize(s.live.size());
      std::size_t a = 0, b = before, out = 0;
      while (a < before || b < s.live.size()) {
        const bool fromFirst = b == s.live.size() || (a < before && s.live[a] < s.live[b]);
        const std::size_t from = fromFirst ? a++ : b++;
        joined[out] = s.live[from];
        joinedNorm[out++] = s.liveNorm[from];
      }
      s.live.swap(joined);
      s.liveNorm.swap(joinedNorm);
    }
    if (si < m_stages.size() && !s.live.empty()) {
      laterStage(si, s.live, s.liveNorm, s.total);
    }
  }
  for (int at : s.live) {
    const int y = at / s.stride;
    const int x = (at % s.stride) * step;
    const cv::Rect box = cv::Rect(roundFloat(x * scale), roundFloat(y * scale), window.width, window.height) & picture;
    if (box.area() > 0) {
      found.push_back(box);
    }
  }
}

} // namespace vtlengine

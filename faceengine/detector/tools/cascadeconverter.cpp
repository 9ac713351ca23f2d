#include "faceengine/detector/tools/cascadeconverter.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include <opencv2/core.hpp>

namespace {

struct Rect {
  int x, y, w, h;
  double weight;
};

struct Stump {
  int feature;
  double threshold;
  double left, right;
};

struct Stage {
  double threshold;
  std::vector<Stump> stumps;
};

// Box kinds 9..13 as columns x rows of weights, row by row.
struct KindPattern {
  std::uint8_t kind;
  int columns, rows;
  int weights[4];
};
const KindPattern kPatterns[] = {
    {9, 2, 1, {1, -1}},     {10, 1, 2, {1, -1}},        {11, 3, 1, {1, -2, 1}},
    {12, 1, 3, {1, -2, 1}}, {13, 2, 2, {1, -1, -1, 1}},
};

// The box kind whose weights times c equal the rectangles' weight at every unit pixel.
bool matchKind(const std::vector<Rect> &rects, int window, const KindPattern **kind, int *x0, int *y0,
               int *bw, int *bh, double *c) {
  int left = window, top = window, right = 0, bottom = 0;
  for (const Rect &r : rects) {
    left = std::min(left, r.x);
    top = std::min(top, r.y);
    right = std::max(right, r.x + r.w);
    bottom = std::max(bottom, r.y + r.h);
  }
  for (const KindPattern &p : kPatterns) {
    const int width = right - left, height = bottom - top;
    if (width <= 0 || height <= 0 || width % p.columns || height % p.rows)
      continue;
    const int w = width / p.columns, h = height / p.rows;
    double ratio = 0;
    bool ok = true;
    for (int v = top; v < bottom && ok; ++v)
      for (int u = left; u < right && ok; ++u) {
        double sum = 0;
        for (const Rect &r : rects)
          if (u >= r.x && u < r.x + r.w && v >= r.y && v < r.y + r.h)
            sum += r.weight;
        const int expected = p.weights[((v - top) / h) * p.columns + (u - left) / w];
        if (ratio == 0)
          ratio = sum / expected;
        ok = ratio != 0 && std::fabs(sum - ratio * expected) < 1e-6;
      }
    if (ok) {
      *kind = &p;
      *x0 = left;
      *y0 = top;
      *bw = w;
      *bh = h;
      *c = ratio;
      return true;
    }
  }
  return false;
}

// The record's shift, so that the boundary falls inside the table, and its step table.
void setBoundary(ConvertedRecord *r, double b) {
  int shift = 0;
  while (std::fabs(b) * std::ldexp(1.0, 5 - shift) > 31.0)
    ++shift;
  const int edge = int(std::lround(32.0 + b * std::ldexp(1.0, 5 - shift)));
  r->boundary = b;
  r->shift = std::uint8_t(shift);
  for (int i = 0; i < 64; ++i)
    r->table[std::size_t(i)] = i < edge ? r->low : r->high;
}

// Columns and rows of blocks of box kinds 9..13.
void kindShape(std::uint8_t kind, int *columns, int *rows) {
  for (const KindPattern &p : kPatterns)
    if (p.kind == kind) {
      *columns = p.columns;
      *rows = p.rows;
      return;
    }
  *columns = *rows = 1;
}

// One axis of a box pattern shrunk by f about its centre: the new block size and the pattern's first
// inner edge (the record's coordinate), the pattern kept inside the window.
void shrinkAxis(int at, int block, int blocks, double f, int baseSize, int *newAt, int *newBlock) {
  const double centre = (at - block) + blocks * block / 2.0;
  // Rounded up, the blocks of a pattern as wide as the source window would reach past this one.
  const int size = std::clamp(int(std::lround(block * f)), 1, std::max(1, baseSize / blocks));
  int start = int(std::lround(centre * f - blocks * size / 2.0));
  start = std::clamp(start, 0, std::max(0, baseSize - blocks * size));
  *newAt = start + size;
  *newBlock = size;
}

} // namespace

ConvertedCascade ShrinkCascade(const ConvertedCascade &source, int baseSize) {
  ConvertedCascade out = source;
  out.window = baseSize;
  const double f = double(baseSize) / source.window;
  for (ConvertedRecord &r : out.records) {
    int columns, rows, x, y, w, h;
    kindShape(r.kind, &columns, &rows);
    shrinkAxis(r.x, r.w, columns, f, baseSize, &x, &w);
    shrinkAxis(r.y, r.h, rows, f, baseSize, &y, &h);
    const double area = double(w) * h / (double(r.w) * r.h);
    r.x = std::uint8_t(x);
    r.y = std::uint8_t(y);
    r.w = std::uint8_t(w);
    r.h = std::uint8_t(h);
    setBoundary(&r, r.boundary * area);
  }
  return out;
}

bool CascadeScoreFits(const ConvertedCascade &cascade, std::int32_t records, std::int32_t scoreScale) {
  if (scoreScale < 0)
    return false;
  // Every stage before the last walked is followed by as many records undoing it, so a walk ends at
  // that stage's base plus what its own records add, and its last threshold is at least that base.
  std::int32_t ownStart = 0, own = 0;
  for (const std::int32_t end : cascade.stageEnds) {
    ownStart += own;
    own = end - ownStart;
    if (end == records) {
      std::int64_t margin = 0;
      for (std::int32_t i = ownStart; i < end; ++i) {
        const auto &t = cascade.records[std::size_t(i)].table;
        margin += *std::max_element(t.begin(), t.end());
      }
      return std::uint64_t(margin) * std::uint64_t(scoreScale) < (std::uint64_t(1) << 32);
    }
    ownStart = end;
  }
  // Walks end at a stage's end.
  return false;
}

bool ConvertCascade(const std::string &path, ConvertedCascade *out, std::string *error,
                    std::int32_t maxResponse) {
  cv::FileStorage fs;
  try {
    if (!fs.open(path, cv::FileStorage::READ)) {
      *error = path + ": cannot be read";
      return false;
    }
  } catch (const cv::Exception &e) {
    *error = path + ": " + e.what();
    return false;
  }
  const cv::FileNode root = fs["cascade"];
  if (root.empty() || std::string(root["featureType"]) != "HAAR") {
    *error = path + ": not a HAAR cascade";
    return false;
  }
  const int window = int(root["width"]);
  if ((window != 20 && window != 24) || int(root["height"]) != window) {
    *error = path + ": the window is not 20 x 20 or 24 x 24";
    return false;
  }
  // OpenCV divides a feature by the deviation times the area of the window less a unit border.
  const double normArea = double(window - 2) * (window - 2);
  // A 20-unit window sits one unit inside the 22-unit one; a 24-unit one is shrunk to it afterwards.
  const int inset = window == 20 ? 1 : 0;
  std::vector<std::vector<Rect>> features;
  for (const cv::FileNode &f : root["features"]) {
    if (!f["tilted"].empty() && int(f["tilted"]) != 0) {
      *error = path + ": feature " + std::to_string(features.size()) + " is tilted";
      return false;
    }
    std::vector<Rect> rects;
    for (const cv::FileNode &r : f["rects"]) {
      if (r.size() != 5) {
        *error = path + ": a rectangle is not x y w h weight";
        return false;
      }
      rects.push_back({int(r[0]), int(r[1]), int(r[2]), int(r[3]), double(r[4])});
    }
    features.push_back(rects);
  }
  std::vector<Stage> stages;
  for (const cv::FileNode &s : root["stages"]) {
    Stage stage{double(s["stageThreshold"]), {}};
    for (const cv::FileNode &weak : s["weakClassifiers"]) {
      const cv::FileNode nodes = weak["internalNodes"], leaves = weak["leafValues"];
      if (nodes.size() != 4 || leaves.size() != 2) {
        *error = path + ": stage " + std::to_string(stages.size()) + " holds a tree, not a stump";
        return false;
      }
      const int feature = int(nodes[2]);
      if (feature < 0 || std::size_t(feature) >= features.size()) {
        *error = path + ": a stump names a missing feature";
        return false;
      }
      stage.stumps.push_back({feature, double(nodes[3]), double(leaves[0]), double(leaves[1])});
    }
    if (stage.stumps.empty()) {
      *error = path + ": stage " + std::to_string(stages.size()) + " is empty";
      return false;
    }
    stages.push_back(stage);
  }
  if (stages.empty()) {
    *error = path + ": no stages";
    return false;
  }

  double span = 0;
  for (const Stage &s : stages)
    for (const Stump &t : s.stumps)
      span = std::max(span, std::fabs(t.left - t.right));
  const double k = span > 0 ? maxResponse / span : 1.0;

  // Each stage's own records and, for the first n - 1 stages, their complements.
  ConvertedCascade result;
  result.leafScale = k;
  result.window = window == 20 ? 22 : window;
  result.maxResponse = maxResponse;
  std::int64_t base = 0;
  std::int32_t previous = 0;
  for (std::size_t si = 0; si < stages.size(); ++si) {
    const Stage &stage = stages[si];
    std::vector<ConvertedRecord> own;
    double offsets = 0;
    for (const Stump &t : stage.stumps) {
      const KindPattern *kind = nullptr;
      int x0, y0, bw, bh;
      double c;
      if (!matchKind(features[std::size_t(t.feature)], window, &kind, &x0, &y0, &bw, &bh, &c)) {
        *error = path + ": feature " + std::to_string(t.feature) + " matches no box kind";
        return false;
      }
      // Left of the source's threshold when F / sigma < b (c > 0) or > b (c < 0).
      const double b = normArea * t.threshold / c;
      const double low = c > 0 ? t.left : t.right, high = c > 0 ? t.right : t.left;
      const double offset = std::min(t.left, t.right);
      offsets += offset;
      ConvertedRecord r{};
      r.kind = kind->kind;
      r.x = std::uint8_t(x0 + bw + inset);
      r.y = std::uint8_t(y0 + bh + inset);
      r.w = std::uint8_t(bw);
      r.h = std::uint8_t(bh);
      r.low = std::int16_t(std::lround((low - offset) * k));
      r.high = std::int16_t(std::lround((high - offset) * k));
      setBoundary(&r, b);
      own.push_back(r);
    }
    // The stage passes when its own sum reaches T; each record rejects once T is out of reach.
    std::int64_t T = std::int64_t(std::ceil((stage.threshold - offsets) * k - 1e-9));
    T = std::max<std::int64_t>(T, 0);
    std::int64_t remaining = 0;
    std::vector<std::int64_t> reach(own.size());
    for (std::size_t i = own.size(); i-- > 0;) {
      reach[i] = remaining;
      remaining += *std::max_element(own[i].table.begin(), own[i].table.end());
    }
    for (std::size_t i = 0; i < own.size(); ++i) {
      const std::int64_t t = std::max<std::int64_t>(previous, base + T - reach[i]);
      own[i].threshold = std::int32_t(t);
      previous = own[i].threshold;
      result.records.push_back(own[i]);
    }
    result.stageEnds.push_back(std::int32_t(result.records.size()));
    if (si + 1 == stages.size())
      break;
    for (ConvertedRecord r : own) {
      r.low = std::int16_t(maxResponse - r.low);
      r.high = std::int16_t(maxResponse - r.high);
      setBoundary(&r, r.boundary);
      r.threshold = previous;
      result.records.push_back(r);
    }
    base += std::int64_t(own.size()) * maxResponse;
    if (base > (std::int64_t(1) << 30)) {
      *error = path + ": the cascade is too long";
      return false;
    }
  }
  *out = std::move(result);
  return true;
}

std::string ReadCascadeNotice(const std::string &path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  const auto open = text.find("<!--"), close = text.find("-->");
  const auto storage = text.find("<opencv_storage>");
  if (open == std::string::npos || close == std::string::npos || close < open || close > storage)
    return {};
  return text.substr(open + 4, close - open - 4);
}

namespace {

struct VariantCounts {
  std::int32_t records[2];
};

// The record counts of variants 0 and 1: whole source stages, at least one and at most all of them.
VariantCounts variantCounts(const ConvertedModelSource &m) {
  const std::vector<std::int32_t> &ends = m.cascade->stageEnds;
  auto upTo = [&](std::int32_t stages) {
    const std::size_t n = stages > 0 ? std::min<std::size_t>(std::size_t(stages), ends.size()) : ends.size();
    return ends[n - 1];
  };
  const std::int32_t zero = upTo(m.variantZeroStages);
  return {{zero, m.single ? zero : upTo(m.variantOneStages)}};
}

} // namespace

std::string WriteCascadeSource(const std::vector<ConvertedModelSource> &models, const std::string &notice) {
  std::ostringstream o;
  o << "// Generated by vtl_cascadeconvert from OpenCV's Haar cascades; do not edit.\n//\n";
  std::istringstream lines(notice);
  for (std::string line; std::getline(lines, line);) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r'))
      line.pop_back();
    o << "//" << (line.empty() ? "" : " ") << line << "\n";
  }
  o << "\n#include \"faceengine/detector/cascademodel.h\"\n\nnamespace {\n\n";
  for (const ConvertedModelSource &m : models) {
    const auto &records = m.cascade->records;
    const std::string &owner = m.recordsOf.empty() ? m.name : m.recordsOf;
    const VariantCounts counts = variantCounts(m);
    if (m.recordsOf.empty()) {
      // Records past both variants are never walked.
      const std::size_t written = std::size_t(std::max(counts.records[0], counts.records[1]));
      o << "const std::int16_t " << m.name << "Tables[" << written << "][64] = {\n";
      for (std::size_t i = 0; i < written; ++i) {
        o << "  {";
        for (std::size_t e = 0; e < 64; ++e)
          o << (e ? "," : "") << records[i].table[e];
        o << "},\n";
      }
      o << "};\n\nconst BoxClassifier " << m.name << "Records[" << written << "] = {\n";
      for (std::size_t i = 0; i < written; ++i) {
        const ConvertedRecord &r = records[i];
        o << "  {" << r.threshold << ", " << int(r.kind) << ", " << int(r.x) << ", " << int(r.y) << ", "
          << int(r.w) << ", " << int(r.h) << ", " << int(r.shift) << ", {}, " << m.name << "Tables[" << i
          << "]},\n";
      }
      o << "};\n\n";
    }
    for (int v = 0; v < (m.single ? 1 : 2); ++v)
      o << "const CascadeStage " << m.name << "Stages" << v << "[2] = {{" << owner << "Records, "
        << counts.records[v] << ", 24}, {nullptr, 0, 16}};\n";
    o << "\n";
  }
  o << "} // namespace\n";
  for (const ConvertedModelSource &m : models) {
    const auto &records = m.cascade->records;
    const std::string &owner = m.recordsOf.empty() ? m.name : m.recordsOf;
    const VariantCounts counts = variantCounts(m);
    const auto model = [&](int v) {
      o << "{" << m.name << "Stages" << v << ", 2, 0, "
        << records[std::size_t(counts.records[v]) - 1].threshold << ", " << m.scoreScale << ", "
        << m.strictSpan << ", {}, " << int(m.modelNumber) << ", " << owner << "Tables[0], {}}";
    };
    if (m.single) {
      o << "\nconst CascadeModel " << m.name << " = ";
      model(0);
      o << ";\n";
      continue;
    }
    o << "\nconst CascadeModel " << m.name << "[2] = {\n";
    for (int v = 0; v < 2; ++v) {
      o << "  ";
      model(v);
      o << ",\n";
    }
    o << "};\n";
  }
  return o.str();
}

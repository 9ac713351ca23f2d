#include "engines/redeye/redeyedetector.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include "engines/cascade/cascadesearch.h"
#include "engines/cascade/opencvthreads.h"
#include "engines/common/parallelfor.h"
#include "engines/common/smallcopy.h"
#include "engines/redeye/redeyecorrector.h"

namespace vtlredeye {

namespace {

constexpr int kSearchLongSide = 1200; // red pupils are searched on at most this size
constexpr int kFaceLongSide = 640;    // faces on a smaller copy
constexpr float kCandidateRedness = 0.4f;
constexpr float kCandidateRed = 0.25f;
constexpr float kPupilRedness = 0.5f; // the least mean redness of a pupil
constexpr int kBandRows = 64;         // rows per chunk of the per-pixel loops

// The cascades, read once per process, each when first needed: the face cascade when a picture has
// red pupil-sized patches, the eye cascade when a face is found. OpenCV's detectors are not safe to
// share between threads, so every search holds the lock; the face search's window sizes run on copies
// of their own.
struct Cascades {
  std::mutex lock;
  std::string dir;
  std::once_flag faceOnce, eyeOnce;
  bool faceRead = false, eyeRead = false;
  vtlengine::CascadeCopies face;
  cv::CascadeClassifier eye;

  bool faceReady() {
    std::call_once(faceOnce, [this] {
      faceRead = readSafely([this] { return face.load(dir + "/haarcascade_frontalface_default.xml"); });
    });
    return faceRead;
  }
  bool eyeReady() {
    std::call_once(eyeOnce, [this] { eyeRead = readSafely([this] { return eye.load(dir + "/haarcascade_eye.xml"); }); });
    return eyeRead;
  }
  template <typename Read> static bool readSafely(const Read &read) {
    try {
      return read();
    } catch (const cv::Exception &) {
      return false;
    }
  }
};

Cascades &cascades(const std::string &dir) {
  static Cascades c;
  static std::once_flag once;
  std::call_once(once, [&]() {
    c.dir = dir;
    vtlengine::keepOpenCvOnCallingThreads();
  });
  return c;
}

struct Blob {
  float x = 0, y = 0;     // centre of the bounding box
  float radius = 0;
  int area = 0;
  float fill = 0;         // area over the bounding ellipse
  float aspect = 1;
  float meanRedness = 0;
  float maxRedness = 0;
};

struct Candidates {
  int width = 0, height = 0;
  std::vector<std::uint8_t> mask;
  std::vector<float> redness;
  bool at(int x, int y) const { return mask[static_cast<std::size_t>(y) * width + x] != 0; }
};

Candidates candidateMask(const vtlengine::RgbPlane &plane) {
  Candidates c;
  c.width = plane.width;
  c.height = plane.height;
  c.mask.resize(static_cast<std::size_t>(c.width) * c.height);
  c.redness.resize(c.mask.size());
  // Each pixel on its own: bands of rows on the engines' threads give the same values.
  vtlengine::parallelFor(c.height, kBandRows, false, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      for (int x = 0; x < c.width; ++x) {
        const float *p = plane.pixel(x, y);
        const float q = redness(p[0], p[1], p[2]);
        const std::size_t i = static_cast<std::size_t>(y) * c.width + x;
        c.redness[i] = q;
        c.mask[i] = (q >= kCandidateRedness && p[0] >= kCandidateRed) ? 1 : 0;
      }
    }
  });
  return c;
}

// Connected blobs of candidate pixels inside a rectangle (4-neighbours).
std::vector<Blob> blobsIn(const Candidates &c, cv::Rect box, int maxArea) {
  box &= cv::Rect(0, 0, c.width, c.height);
  std::vector<Blob> blobs;
  if (box.empty()) {
    return blobs;
  }
  std::vector<std::uint8_t> seen(static_cast<std::size_t>(box.width) * box.height, 0);
  std::vector<cv::Point> stack;
  for (int y = box.y; y < box.br().y; ++y) {
    for (int x = box.x; x < box.br().x; ++x) {
      const std::size_t li = static_cast<std::size_t>(y - box.y) * box.width + (x - box.x);
      if (seen[li] || !c.at(x, y)) {
        continue;
      }
      int area = 0, minX = x, maxX = x, minY = y, maxY = y;
      double redSum = 0;
      float redMax = 0;
      bool tooBig = false;
      stack.clear();
      stack.emplace_back(x, y);
      seen[li] = 1;
      while (!stack.empty()) {
        const cv::Point p = stack.back();
        stack.pop_back();
        ++area;
        const float red = c.redness[static_cast<std::size_t>(p.y) * c.width + p.x];
        redSum += red;
        redMax = std::max(redMax, red);
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
        if (area > maxArea) {
          tooBig = true;
        }
        const cv::Point next[4] = {{p.x + 1, p.y}, {p.x - 1, p.y}, {p.x, p.y + 1}, {p.x, p.y - 1}};
        for (const cv::Point &n : next) {
          if (!box.contains(n) || !c.at(n.x, n.y)) {
            continue;
          }
          const std::size_t ni = static_cast<std::size_t>(n.y - box.y) * box.width + (n.x - box.x);
          if (!seen[ni]) {
            seen[ni] = 1;
            stack.push_back(n);
          }
        }
      }
      if (tooBig) {
        continue;
      }
      Blob b;
      const float w = static_cast<float>(maxX - minX + 1), h = static_cast<float>(maxY - minY + 1);
      b.x = 0.5f * (minX + maxX);
      b.y = 0.5f * (minY + maxY);
      b.radius = 0.5f * std::max(w, h);
      b.area = area;
      b.fill = static_cast<float>(area) / (0.785398f * w * h);
      b.aspect = w / h;
      b.meanRedness = static_cast<float>(redSum / area);
      b.maxRedness = redMax;
      blobs.push_back(b);
    }
  }
  return blobs;
}

// Whether some 4-connected patch of candidates holds at least four pixels, one of them red enough for a
// pupil. Every pupil either search can accept is such a patch or a part of one, so without one both
// answer nothing and the face search can be spared.
bool anyPupilSizedPatch(const Candidates &c) {
  const std::vector<Blob> patches =
      blobsIn(c, cv::Rect(0, 0, c.width, c.height), std::numeric_limits<int>::max());
  return std::any_of(patches.begin(), patches.end(),
                     [](const Blob &b) { return b.area >= 4 && b.maxRedness >= kPupilRedness; });
}

bool isRound(const Blob &b) {
  return b.area >= 4 && b.aspect >= 0.55f && b.aspect <= 1.8f && b.fill >= 0.55f && b.meanRedness >= kPupilRedness;
}

// The ring around a pupil (1.6 to 2.6 radii) holds almost no pupil red: an eye, not a red area.
bool ringIsNotRed(const Candidates &c, const Blob &b) {
  int total = 0, red = 0;
  const float r0 = 1.6f * b.radius + 1.0f, r1 = 2.6f * b.radius + 2.0f;
  for (int y = static_cast<int>(b.y - r1); y <= static_cast<int>(b.y + r1); ++y) {
    for (int x = static_cast<int>(b.x - r1); x <= static_cast<int>(b.x + r1); ++x) {
      const float d = std::hypot(x - b.x, y - b.y);
      if (d < r0 || d > r1) {
        continue;
      }
      if (x < 0 || y < 0 || x >= c.width || y >= c.height) {
        return false; // an eye is not cut by the picture's edge
      }
      ++total;
      red += c.at(x, y) ? 1 : 0; // as red as a pupil; a brown iris is not
    }
  }
  return total > 0 && red * 10 <= total;
}

Pupil toPupil(const Blob &b) {
  Pupil p;
  p.x = b.x;
  p.y = b.y;
  p.radius = b.radius * 1.15f + 0.5f; // cover the blob's fringe
  return p;
}

std::vector<cv::Rect> eyeBoxes(const vtlengine::RgbPlane &plane, Cascades &cas) {
  std::vector<cv::Rect> boxes;
  cv::Mat grey(plane.height, plane.width, CV_8UC1);
  vtlengine::parallelFor(plane.height, kBandRows, false, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      auto *row = grey.ptr<unsigned char>(y);
      for (int x = 0; x < plane.width; ++x) {
        const float *p = plane.pixel(x, y);
        row[x] = static_cast<unsigned char>(
            std::clamp(0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2], 0.0f, 1.0f) * 255.0f + 0.5f);
      }
    }
  });
  const int longSide = std::max(plane.width, plane.height);
  const double faceScale = longSide > kFaceLongSide ? static_cast<double>(kFaceLongSide) / longSide : 1.0;
  cv::Mat small;
  if (faceScale < 1.0) {
    cv::resize(grey, small, cv::Size(), faceScale, faceScale, cv::INTER_AREA);
  } else {
    small = grey;
  }
  cv::equalizeHist(small, small);
  std::vector<cv::Rect> faces;
  std::lock_guard<std::mutex> guard(cas.lock);
  if (!vtlengine::searchCascade(cas.face, small, 4, cv::Size(24, 24), false, faces)) {
    return {};
  }
  // Without the eye cascade, no face counts.
  if (!faces.empty() && !cas.eyeReady()) {
    return {};
  }
  for (const cv::Rect &f : faces) {
    const cv::Rect face(static_cast<int>(f.x / faceScale), static_cast<int>(f.y / faceScale),
                        static_cast<int>(f.width / faceScale), static_cast<int>(f.height / faceScale));
    const cv::Rect upper = cv::Rect(face.x, face.y + face.height / 8, face.width, face.height / 2) &
                           cv::Rect(0, 0, grey.cols, grey.rows);
    std::vector<cv::Rect> eyes;
    if (!upper.empty()) {
      const int minEye = std::max(8, face.width / 10);
      cas.eye.detectMultiScale(grey(upper), eyes, 1.1, 3, 0, cv::Size(minEye, minEye));
    }
    for (cv::Rect e : eyes) {
      e.x += upper.x;
      e.y += upper.y;
      boxes.push_back(e);
    }
    // Where the eye detector sees no eye (a red pupil can hide it), the eyes' usual places.
    if (eyes.size() < 2) {
      const int size = std::max(4, face.width / 4);
      for (float across : {0.31f, 0.69f}) {
        const int cx = face.x + static_cast<int>(face.width * across);
        const int cy = face.y + static_cast<int>(face.height * 0.40f);
        boxes.emplace_back(cx - size / 2, cy - size / 2, size, size);
      }
    }
  }
  if (faces.empty()) {
    boxes.clear();
  }
  return boxes;
}

std::vector<Pupil> inEyes(const Candidates &c, const std::vector<cv::Rect> &eyes) {
  std::vector<Pupil> pupils;
  for (const cv::Rect &eye : eyes) {
    const int maxArea = eye.width * eye.height / 3;
    const Blob *best = nullptr;
    std::vector<Blob> blobs = blobsIn(c, eye, maxArea);
    for (const Blob &b : blobs) {
      if (!isRound(b) || b.radius > 0.35f * eye.width) {
        continue;
      }
      if (best == nullptr || b.area * b.meanRedness > best->area * best->meanRedness) {
        best = &b;
      }
    }
    if (best == nullptr) {
      continue;
    }
    const Pupil p = toPupil(*best);
    // Eye boxes of one face can overlap: keep one pupil per place.
    const bool known = std::any_of(pupils.begin(), pupils.end(), [&](const Pupil &q) {
      return std::hypot(q.x - p.x, q.y - p.y) < std::max(q.radius, p.radius);
    });
    if (!known) {
      pupils.push_back(p);
    }
  }
  return pupils;
}

// Between two eyes lies the bridge of the nose: most of the middle of the line joining two pupils is
// skin-like (red above green above blue, neither grey nor saturated red), which two red berries or buttons
// on leaves, sky or cloth do not have.
bool skinBetween(const vtlengine::RgbPlane &plane, const Blob &a, const Blob &b) {
  constexpr int kSamples = 16;
  int skin = 0;
  for (int i = 0; i < kSamples; ++i) {
    const float t = 0.35f + 0.3f * (static_cast<float>(i) + 0.5f) / kSamples;
    const int x = static_cast<int>(std::lround(a.x + t * (b.x - a.x)));
    const int y = static_cast<int>(std::lround(a.y + t * (b.y - a.y)));
    if (x < 0 || y < 0 || x >= plane.width || y >= plane.height) {
      continue;
    }
    const float *p = plane.pixel(x, y);
    const float q = redness(p[0], p[1], p[2]);
    if (p[0] >= 0.1f && p[0] >= p[1] && p[1] >= 0.8f * p[2] && q >= 0.04f && q <= 0.65f) {
      ++skin;
    }
  }
  return 2 * skin >= kSamples;
}

std::vector<Pupil> pairsAnywhere(const vtlengine::RgbPlane &plane, const Candidates &c) {
  const int longSide = std::max(c.width, c.height);
  const float maxRadius = 0.03f * longSide + 2.0f;
  std::vector<Blob> blobs;
  for (const Blob &b : blobsIn(c, cv::Rect(0, 0, c.width, c.height), static_cast<int>(4 * maxRadius * maxRadius))) {
    if (isRound(b) && b.meanRedness >= 0.55f && b.radius >= 1.5f && b.radius <= maxRadius && ringIsNotRed(c, b)) {
      blobs.push_back(b);
    }
  }
  std::vector<Pupil> pupils;
  std::vector<bool> used(blobs.size(), false);
  for (std::size_t i = 0; i < blobs.size(); ++i) {
    if (used[i]) {
      continue;
    }
    int partner = -1;
    int partners = 0;
    float bestScore = 0;
    for (std::size_t j = 0; j < blobs.size(); ++j) {
      if (j == i || used[j]) {
        continue;
      }
      const Blob &a = blobs[i], &b = blobs[j];
      const float ratio = std::max(a.radius, b.radius) / std::min(a.radius, b.radius);
      const float mean = 0.5f * (a.radius + b.radius);
      const float dx = std::fabs(a.x - b.x), dy = std::fabs(a.y - b.y);
      const float d = std::hypot(dx, dy);
      if (ratio > 1.6f || d < 5.0f * mean || d > 24.0f * mean || dy > 0.35f * d) {
        continue;
      }
      ++partners;
      const float score = 1.0f / ratio + (1.0f - dy / d);
      if (score > bestScore) {
        bestScore = score;
        partner = static_cast<int>(j);
      }
    }
    // Only an unambiguous pair: a third blob that would pair as well makes the guess unsafe.
    if (partner >= 0 && partners == 1 && skinBetween(plane, blobs[i], blobs[static_cast<std::size_t>(partner)])) {
      used[i] = used[static_cast<std::size_t>(partner)] = true;
      pupils.push_back(toPupil(blobs[i]));
      pupils.push_back(toPupil(blobs[static_cast<std::size_t>(partner)]));
    }
  }
  return pupils;
}

} // namespace

std::vector<Pupil> findRedPupils(const vtlengine::ImageView &image, const std::string &cascadeDir) {
  std::vector<Pupil> none;
  if (image.width < 8 || image.height < 8) {
    return none;
  }
  const vtlengine::RgbPlane plane = vtlengine::makeSmallCopy(image, kSearchLongSide, false);
  if (plane.width <= 0 || plane.height <= 0) {
    return none;
  }
  const float toImage = static_cast<float>(image.width) / static_cast<float>(plane.width);
  const Candidates candidates = candidateMask(plane);
  Cascades &cas = cascades(cascadeDir);
  std::vector<Pupil> pupils;
  bool faceFound = false;
  if (anyPupilSizedPatch(candidates) && cas.faceReady()) {
    try {
      const std::vector<cv::Rect> eyes = eyeBoxes(plane, cas);
      faceFound = !eyes.empty();
      pupils = inEyes(candidates, eyes);
    } catch (const cv::Exception &) {
      pupils.clear();
    }
  }
  if (!faceFound) {
    pupils = pairsAnywhere(plane, candidates);
  }
  return toImage == 1.0f ? pupils : scaled(pupils, toImage);
}

} // namespace vtlredeye

/*
 * Finds faces in a float RGB image with OpenCV cascades and estimates where their eyes are. A
 * search makes a small grey copy, looks for frontal faces, turns to profile faces only if there
 * are none, and then looks for eyes inside each face, largest face first. The rectangles stay in
 * the coordinates of the small copy, whose size goes into each record. The cascades are loaded on
 * the first search and shared between finders of the same folder, so one lock guards the finder,
 * another the shared table and a third the eye classifier.
 */
#include "engines/correction/facefinder.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include "engines/cascade/cascadesearch.h"
#include "engines/cascade/opencvthreads.h"

namespace vtlengine {

namespace {

constexpr int kDetectionLongSide = 640;
constexpr int kMinNeighbours = 4;
enum SearchKind { kFrontal, kProfile };

// Expects colours in 0..1; values outside are clamped. Adding 0.5 before the cast rounds to
// nearest, so 0.5 becomes 128. Long sides above 640 are scaled down, for example 4000 x 3000 by
// 0.16 to 640 x 480, and smaller images keep their size.
cv::Mat greyCopy(const RgbPlane &image) {
  cv::Mat grey(image.height, image.width, CV_8UC1);
  for (int y = 0; y < image.height; ++y) {
    auto *row = grey.ptr<unsigned char>(y);
    for (int x = 0; x < image.width; ++x) {
      const float *p = image.pixel(x, y);
      const float v = 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
      row[x] = static_cast<unsigned char>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
    }
  }
  const int longSide = std::max(image.width, image.height);
  if (longSide > kDetectionLongSide) {
    const double scale = static_cast<double>(kDetectionLongSide) / longSide;
    cv::Mat small;
    cv::resize(grey, small, cv::Size(), scale, scale, cv::INTER_AREA);
    return small;
  }
  return grey;
}

void setRect(std::int32_t *out, const cv::Rect &r) {
  out[0] = r.x;
  out[1] = r.y;
  out[2] = r.width;
  out[3] = r.height;
}

// Where the eyes of an upright face sit when the detector cannot see them.
cv::Rect typicalEye(const cv::Rect &face, bool left) {
  // For a face 60 x 60 at the origin, size is 13 and the left eye's centre is (18, 22), which
  // gives a rectangle at (12, 16). The minimum of 1 keeps the area above zero.
  const int size = std::max(1, static_cast<int>(face.width * 0.22));
  const int cx = face.x + static_cast<int>(face.width * (left ? 0.31 : 0.69));
  const int cy = face.y + static_cast<int>(face.height * 0.38);
  return cv::Rect(cx - size / 2, cy - size / 2, size, size);
}

} // namespace

// One set serves several finders at once, so the eye lock has to live here: a finder's own lock
// would not keep another finder off the same classifier.
struct FaceFinder::Cascades {
  CascadeCopies frontal;
  CascadeCopies profile;
  std::mutex eyeLock; // the eye classifier keeps the state of its last search
  cv::CascadeClassifier eye;
};

namespace {

// Every finder of a process reads its cascades once per folder and shares them while any finder
// holds them: each open photo has its own engine, and a set of cascades with its search copies is
// tens of megabytes.
std::mutex g_sharedLock;
// Weak pointers let a set be freed when its last finder goes; the entry then locks to null and the
// next finder loads the set again.
std::map<std::string, std::weak_ptr<FaceFinder::Cascades>> &sharedCascades() {
  static std::map<std::string, std::weak_ptr<FaceFinder::Cascades>> shared;
  return shared;
}

} // namespace

FaceFinder::FaceFinder(std::string cascadeDir) : m_cascadeDir(std::move(cascadeDir)) {
  keepOpenCvOnCallingThreads();
}

FaceFinder::~FaceFinder() = default;

// Must be called with m_lock held, as find does, because m_loadTried and m_cascades have no other
// guard. A failed load is remembered too: later calls return false without touching the disk.
bool FaceFinder::loadOnce() {
  if (!m_loadTried) {
    m_loadTried = true;
    // Held through the whole load, so two finders starting together on one folder do not both read
    // it.
    std::lock_guard<std::mutex> shared(g_sharedLock);
    if (auto known = sharedCascades()[m_cascadeDir].lock()) {
      m_cascades = std::move(known);
      return true;
    }
    auto c = std::make_shared<Cascades>();
    auto present = [this](const char *name) { return std::ifstream(m_cascadeDir + "/" + name).good(); };
    if (!present("haarcascade_frontalface_default.xml") || !present("haarcascade_eye.xml")) {
      return false;
    }
    try {
      const bool ok = c->frontal.load(m_cascadeDir + "/haarcascade_frontalface_default.xml") &&
                      c->eye.load(m_cascadeDir + "/haarcascade_eye.xml");
      // The profile detector is a help, not a need.
      if (present("haarcascade_profileface.xml")) {
        // The result is not checked here; find asks profile.loaded() before using it.
        c->profile.load(m_cascadeDir + "/haarcascade_profileface.xml");
      }
      if (ok) {
        sharedCascades()[m_cascadeDir] = c;
        m_cascades = std::move(c);
      }
    } catch (const cv::Exception &) {
      m_cascades.reset();
    }
  }
  return m_cascades != nullptr;
}

std::vector<VTL_FAE_FACE> FaceFinder::find(const RgbPlane &image, bool singleThreaded) {
  std::vector<VTL_FAE_FACE> result;
  std::lock_guard<std::mutex> guard(m_lock);
  if (image.width < 24 || image.height < 24 || !loadOnce()) {
    return result;
  }
  try {
    cv::Mat grey = greyCopy(image);
    cv::equalizeHist(grey, grey);
    const int shortSide = std::min(grey.cols, grey.rows);
    // A copy 640 x 480 gives 30 pixels; a short side below 320 gives the floor of 20.
    const int minFace = std::max(20, shortSide / 16);
    // Profile faces count only where no frontal face is found, so their search waits for the frontal
    // one's answer and runs only when it found none.
    std::vector<ScaleSearch> frontal;
    addScaleSearches(m_cascades->frontal, kFrontal, grey.size(), cv::Size(minFace, minFace), frontal);
    // A search that reports failure ends the call with an empty list.
    if (!runScaleSearches(frontal, costOrder(frontal, kFrontal), grey, singleThreaded)) {
      return result;
    }
    std::vector<int> hits;
    std::vector<cv::Rect> faces = groupedFaces(frontal, kFrontal, kMinNeighbours, hits);
    std::vector<int> profileView(faces.size(), 0);
    if (faces.empty() && m_cascades->profile.loaded()) {
      std::vector<ScaleSearch> side;
      addScaleSearches(m_cascades->profile, kProfile, grey.size(), cv::Size(minFace, minFace), side);
      if (!runScaleSearches(side, costOrder(side, kProfile), grey, singleThreaded)) {
        return result;
      }
      faces = groupedFaces(side, kProfile, kMinNeighbours, hits);
      profileView.assign(faces.size(), 1);
    }
    std::vector<std::size_t> order(faces.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
      order[i] = i;
    }
    // Indices are sorted instead of the faces, so that hits and profileView still match by index.
    // Faces of equal area keep their order.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return faces[a].area() > faces[b].area(); });
    for (std::size_t index : order) {
      const cv::Rect &face = faces[index];
      VTL_FAE_FACE record{};
      setRect(record.face, face);
      record.measureWidth = grey.cols;
      record.measureHeight = grey.rows;
      record.profileView = profileView[index];
      // 4 hits give 72; 8 give 104, which is held at 100.
      record.faceScore = std::clamp(40 + 8 * hits[index], 0, 100);
      // Eyes: the upper half of the face, the largest candidate on each side.
      const cv::Rect band(face.x, face.y + face.height / 6, face.width, face.height / 2);
      const cv::Rect roi = band & cv::Rect(0, 0, grey.cols, grey.rows);
      std::vector<cv::Rect> eyes;
      if (roi.width >= 12 && roi.height >= 6) {
        const int minEye = std::max(5, face.width / 10);
        std::lock_guard<std::mutex> eyeGuard(m_cascades->eyeLock);
        m_cascades->eye.detectMultiScale(grey(roi), eyes, 1.1, 3, 0, cv::Size(minEye, minEye),
                                         cv::Size(face.width / 2, face.width / 2));
      }
      cv::Rect left, right;
      for (cv::Rect e : eyes) {
        // Detections are relative to roi, so they are moved to the coordinates of the grey copy
        // before being compared with the face's centre.
        e.x += roi.x;
        e.y += roi.y;
        const bool isLeft = e.x + e.width / 2 < face.x + face.width / 2;
        cv::Rect &slot = isLeft ? left : right;
        if (e.area() > slot.area()) {
          slot = e;
        }
      }
      const int found = (left.area() > 0 ? 1 : 0) + (right.area() > 0 ? 1 : 0);
      record.eyeScore = found == 2 ? 90 : (found == 1 ? 50 : 10);
      // The records are filled even without a detection; eyeScore tells how many of the two eyes
      // were really seen.
      setRect(record.leftEye, left.area() > 0 ? left : typicalEye(face, true));
      setRect(record.rightEye, right.area() > 0 ? right : typicalEye(face, false));
      result.push_back(record);
    }
  } catch (const cv::Exception &) {
    // Drops faces already recorded, so an OpenCV error never leaves a partial list.
    result.clear();
  }
  return result;
}

} // namespace vtlengine

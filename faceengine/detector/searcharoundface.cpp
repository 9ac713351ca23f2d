#include "faceengine/detector/searcharoundface.h"

#include <climits>

#include "faceengine/detector/addface.h"
#include "faceengine/detector/facedetector.h"
#include "faceengine/detector/windowevaluation.h"
#include "faceengine/kit/facestatus.h"

namespace {

constexpr std::int32_t kThreshold = 350;
constexpr std::int32_t kMaxRings = 99;
// The rings: the main model on a contrast of the window's own, at the caller's roll and pose (the
// pre-check model lets too much through for a sum over a whole square).
constexpr std::int32_t kRingMode = WindowMainModel | WindowNewNormaliser | WindowKeepPose;
// The best window once more, then its four neighbours.
constexpr std::int32_t kBestMode = 7;
constexpr std::int32_t kNeighbourMode = 19;

std::int32_t maxOf(std::int32_t a, std::int32_t b) {
  return a > b ? a : b;
}
std::int32_t minOf(std::int32_t a, std::int32_t b) {
  return a < b ? a : b;
}
std::int32_t absOf(std::int32_t v) {
  return v < 0 ? -v : v;
}

// One tried size: window side, base window, the roll its models allow, Q10 scale.
struct Size {
  std::int32_t side, base, roll, scale;
};

void useSize(FaceDetector *d, const Size &s, std::int32_t pose) {
  d->baseSize = s.base;
  d->scanAngle = s.roll;
  d->scanPose = pose;
  d->candidateThreshold = kThreshold;
  d->scanScale = s.scale;
  const std::int64_t r = (std::int64_t(1) << 30) / (std::int64_t(s.scale) * s.scale);
  d->areaNormaliser = r > 1 ? std::int32_t(r) : 1;
  FaceDetector_VarianceShifts((s.scale * s.base) >> 10, d->squareShift, &d->varianceShiftA,
                              &d->varianceShiftB);
}

struct Window {
  std::int32_t score;
  DetectorRegion box;
  std::int32_t size;
};

struct Sum {
  std::int64_t score;
  std::int32_t hits;
};

// Window positions (the evaluation's coordinates), inclusive.
struct Square {
  std::int32_t x0, y0, x1, y1;
};

// Visits the positions of the square on rings of growing radius around (cx, cy), spacing apart, from
// ring first on, until visit answers false, the rings pass the square or 99 are done.
template <typename Visit>
void walkRings(const Square &sq, std::int32_t cx, std::int32_t cy, std::int32_t spacing, std::int32_t first,
               Visit visit) {
  const std::int64_t reach = maxOf(maxOf(cx - sq.x0, sq.x1 - cx), maxOf(cy - sq.y0, sq.y1 - cy));
  for (std::int32_t r = first; r < kMaxRings && std::int64_t(r) * spacing <= reach; ++r) {
    for (std::int32_t j = -r; j <= r; ++j) {
      const std::int32_t y = cy + j * spacing;
      if (y < sq.y0 || y > sq.y1)
        continue;
      // Inside the ring's top and bottom rows only its two ends.
      const std::int32_t stride = j == -r || j == r ? 1 : 2 * r;
      for (std::int32_t i = -r; i <= r; i += stride) {
        const std::int32_t x = cx + i * spacing;
        if (x >= sq.x0 && x <= sq.x1 && !visit(x, y, r))
          return;
      }
    }
  }
}

struct Search {
  FaceDetector *d;
  Window best{0, DetectorRegion{}, -1};

  // The rings of one size around (cx, cy): the first positive window restarts them around itself one
  // pixel apart; the positive windows' scores are summed and the best of all sizes kept.
  Sum rings(const Square &sq, std::int32_t cx, std::int32_t cy, std::int32_t spacing, std::int32_t size,
            std::int32_t side) {
    Sum sum{0, 0};
    auto score = [&](std::int32_t x, std::int32_t y) {
      const std::int32_t v = FaceDetector_EvaluateWindow(d, x, y, kRingMode);
      if (v <= 0)
        return false;
      sum.score += v;
      ++sum.hits;
      if (v > best.score)
        best = Window{v, DetectorRegion{x, y, side, side}, size};
      return true;
    };
    std::int32_t hitX = 0, hitY = 0, hitRing = -1;
    walkRings(sq, cx, cy, spacing, 0, [&](std::int32_t x, std::int32_t y, std::int32_t r) {
      if (!score(x, y))
        return true;
      hitX = x;
      hitY = y;
      hitRing = r;
      return false;
    });
    if (hitRing < 0)
      return sum;
    walkRings(sq, hitX, hitY, 1, 1, [&](std::int32_t x, std::int32_t y, std::int32_t) {
      // The coarse rings inside the first hit's were all rejected: no need to look again.
      const std::int32_t dx = x - cx, dy = y - cy;
      if (dx % spacing == 0 && dy % spacing == 0 && maxOf(absOf(dx), absOf(dy)) / spacing < hitRing)
        return true;
      score(x, y);
      return true;
    });
    return sum;
  }

  // Checks the best window once more and its four neighbours a scale unit away, the strongest of them
  // giving the face's box, and adds the face: 1 when it was added.
  std::int32_t add(const Size &size, std::int32_t pose, Sum sum) {
    useSize(d, size, pose);
    const std::int32_t unit = maxOf(1, (size.scale + 513) >> 10);
    DetectorRegion box = best.box;
    std::int32_t strongest = 0;
    auto check = [&](std::int32_t x, std::int32_t y, std::int32_t mode) {
      const std::int32_t v = FaceDetector_EvaluateWindow(d, x, y, mode);
      if (v <= 0)
        return;
      sum.score += v;
      ++sum.hits;
      if (v > strongest) {
        strongest = v;
        box = DetectorRegion{x, y, size.side, size.side};
      }
    };
    const std::int32_t x = best.box.x, y = best.box.y;
    check(x, y, kBestMode);
    check(x - unit, y, kNeighbourMode);
    check(x + unit, y, kNeighbourMode);
    check(x, y - unit, kNeighbourMode);
    check(x, y + unit, kNeighbourMode);
    const std::int32_t total = std::int32_t(sum.score < INT_MAX ? sum.score : INT_MAX);
    if (FaceDetector_AddFace(d, &box, total, total / 4, 1, sum.hits) != FaceStatus_Ok)
      return 0;
    ++d->facesAdded;
    return 1;
  }
};

struct SavedState {
  std::int32_t baseSize, scanAngle, scanPose, scanScale, areaNormaliser, varianceShiftA, varianceShiftB,
      candidateThreshold, lastNormaliser;
};

} // namespace

std::int32_t FaceDetector_AroundFaceThreshold(std::int32_t flag) {
  return flag ? (kThreshold * 683) >> 10 : kThreshold;
}

std::int32_t FaceDetector_SearchAroundFace(FaceDetector *d, const DetectorRegion &box, std::int32_t roll,
                                           std::int32_t pose, std::int32_t minStep, std::int32_t flag) {
  if (box.width != box.height || box.width <= 0)
    return 0;
  const SavedState saved{d->baseSize,       d->scanAngle,          d->scanPose,
                         d->scanScale,      d->areaNormaliser,     d->varianceShiftA,
                         d->varianceShiftB, d->candidateThreshold, d->lastNormaliser};
  const std::int32_t w = box.width;
  const std::int32_t sides[3] = {w, (w * 1229 + 512) >> 10, (w * 853 + 512) >> 10};
  const std::int32_t cx = box.x + w / 2, cy = box.y + box.height / 2;
  const DetectorRegion &region = d->scanRegion;
  const bool upright = roll == 0 || roll == 90 || roll == 180 || roll == -90;
  Search search{d};
  Size sizes[3]{};
  Sum larger{0, 0};
  std::int32_t added = 0;
  bool decided = false;
  for (std::int32_t i = 0; i < 3 && !decided; ++i) {
    const std::int32_t s = sides[i];
    const std::int32_t base = s < 22 ? 14 : 22;
    if (base == 14 && s <= 13)
      continue;
    // The small window's models know the quarter turns only.
    sizes[i] = Size{s, base, base == 14 && !upright ? 0 : roll, s * 1024 / base + 1};
    useSize(d, sizes[i], pose);
    // Window corners within a quarter of the side of centring on the box, the window inside the
    // search rectangle.
    const std::int32_t mx = cx - s / 2, my = cy - s / 2, q = s / 4;
    const Square sq{maxOf(mx - q, region.x + 1), maxOf(my - q, region.y + 1),
                    minOf(mx + q, region.x + region.width - s), minOf(my + q, region.y + region.height - s)};
    if (sq.x0 > sq.x1 || sq.y0 > sq.y1)
      continue;
    const std::int32_t spacing = maxOf(1, maxOf(minStep, (s * 49 + 512) >> 10));
    const Sum sum = search.rings(sq, mx, my, spacing, i, s);
    if (sum.score > larger.score)
      larger = sum;
    if (sum.score >= kThreshold && search.best.size == i) {
      added = search.add(sizes[i], pose, sum);
      decided = true;
    }
  }
  // No size made it alone: the best window of them all, when the strongest sum is enough.
  if (!decided && search.best.size >= 0 && search.best.score > 1 &&
      larger.score >= FaceDetector_AroundFaceThreshold(flag))
    added = search.add(sizes[search.best.size], pose, larger);
  d->baseSize = saved.baseSize;
  d->scanAngle = saved.scanAngle;
  d->scanPose = saved.scanPose;
  d->scanScale = saved.scanScale;
  d->areaNormaliser = saved.areaNormaliser;
  d->varianceShiftA = saved.varianceShiftA;
  d->varianceShiftB = saved.varianceShiftB;
  d->candidateThreshold = saved.candidateThreshold;
  d->lastNormaliser = saved.lastNormaliser;
  return added;
}

#include "faceengine/detector/eyewindowsearch.h"

#include <algorithm>
#include <cstring>

#include "faceengine/detector/cascadeplan.h"
#include "faceengine/detector/facedetector.h"
#include "faceengine/detector/integralimages.h"
#include "faceengine/detector/lightingcurves.h"
#include "faceengine/detector/windowevaluation.h"
#include "faceengine/kit/faceallocator.h"

namespace {

constexpr std::int32_t kEyeBase = 14;
// Q10 scale of a window of one pixel per unit of the 14-unit eye window: 1024 x 1024 / 14.
constexpr std::int32_t kEyeScaleUnit = 74898;
constexpr std::int32_t kMaxRings = 99;
constexpr std::int32_t kMaxMap = 42;
// A position's summed score that makes it a candidate.
constexpr std::int32_t kCandidateThreshold = 100;

// The candidates of one face, in a block of the detector's allocator that grows as they come.
struct CandidateList {
  explicit CandidateList(FaceAllocator *a) : allocator(a) {}
  ~CandidateList() { Beauty_Free(allocator, items); }
  CandidateList(const CandidateList &) = delete;
  CandidateList &operator=(const CandidateList &) = delete;

  void add(const EyeCandidate &c) {
    if (failed)
      return;
    if (count == capacity) {
      const std::int32_t grown = capacity ? 2 * capacity : 64;
      auto *bigger = static_cast<EyeCandidate *>(
          Beauty_Alloc(allocator, Beauty_AllocSize(std::uint64_t(grown), sizeof(EyeCandidate))));
      if (!bigger) {
        failed = true;
        return;
      }
      if (count)
        std::memcpy(bigger, items, std::size_t(count) * sizeof(EyeCandidate));
      Beauty_Free(allocator, items);
      items = bigger;
      capacity = grown;
    }
    items[count++] = c;
  }

  FaceAllocator *allocator;
  EyeCandidate *items = nullptr;
  std::int32_t count = 0, capacity = 0;
  bool failed = false;
};

// What the search replaces of the detector's scan state.
struct SavedScan {
  DetectorPlane workingImage, integral, squaredIntegral;
  DetectorRegion scanRegion;
  std::int32_t squareShift, scanScale, scanAngle, scanPose, orientationIndex, baseSize, areaNormaliser,
      varianceShiftA, varianceShiftB, candidateThreshold;

  explicit SavedScan(const FaceDetector *d)
      : workingImage(d->workingImage), integral(d->integral), squaredIntegral(d->squaredIntegral),
        scanRegion(d->scanRegion), squareShift(d->squareShift), scanScale(d->scanScale),
        scanAngle(d->scanAngle), scanPose(d->scanPose), orientationIndex(d->orientationIndex),
        baseSize(d->baseSize), areaNormaliser(d->areaNormaliser), varianceShiftA(d->varianceShiftA),
        varianceShiftB(d->varianceShiftB), candidateThreshold(d->candidateThreshold) {}

  void restore(FaceDetector *d) const {
    d->workingImage = workingImage;
    d->integral = integral;
    d->squaredIntegral = squaredIntegral;
    d->scanRegion = scanRegion;
    d->squareShift = squareShift;
    d->scanScale = scanScale;
    d->scanAngle = scanAngle;
    d->scanPose = scanPose;
    d->orientationIndex = orientationIndex;
    d->baseSize = baseSize;
    d->areaNormaliser = areaNormaliser;
    d->varianceShiftA = varianceShiftA;
    d->varianceShiftB = varianceShiftB;
    d->candidateThreshold = candidateThreshold;
  }
};

// One half of the crop: the window corners it tries, the limit of their centres and the centre its
// rings grow from.
struct Half {
  std::int32_t left, right, top, bottom;
  std::int32_t x0, y0;
};

struct Pass {
  std::int32_t side, step, halfStep;
};

// The window corners of one half, ring by ring from its centre outwards: each ring's top and bottom
// rows whole, its inner rows at their two ends; calls visit(x, y) until it asks to stop.
template <typename Visit> void walkRings(const Half &h, std::int32_t step, Visit visit) {
  for (std::int32_t ring = 0; ring < kMaxRings; ++ring) {
    const std::int32_t r = ring * step;
    const std::int32_t x0 = h.x0 - r, x1 = h.x0 + r, y0 = h.y0 - r, y1 = h.y0 + r;
    for (std::int32_t y = y0; y <= y1; y += step) {
      const bool whole = y == y0 || y == y1;
      for (std::int32_t x = x0; x <= x1; x += whole ? step : x1 - x0)
        if (!visit(x, y))
          return;
    }
    if (x0 <= h.left && x1 >= h.right && y0 <= h.top && y1 >= h.bottom)
      return;
  }
}

// Searches one half at one window size; the half's running sum carries over between the passes.
void searchHalf(FaceDetector *d, const Half &h, const Pass &p, std::int32_t width, std::int32_t height,
                std::int32_t stopLevel, std::int64_t *running, CandidateList *candidates) {
  const std::int32_t k = p.side;
  const std::int32_t noseX = width / 2, noseY = (width * 614 + 512) >> 10;
  const std::int32_t noseRadius = (width * 189 + 512) >> 10;
  walkRings(h, p.step, [&](std::int32_t x, std::int32_t y) {
    if (stopLevel > 0 && *running > stopLevel)
      return false;
    if (x < std::max(1, h.left) || y < std::max(1, h.top) || x > width - 1 || y > height - 1)
      return true;
    const std::int32_t cx = x + k / 2, cy = y + k / 2;
    if (cx > h.right || cy > h.bottom)
      return true;
    const std::int64_t nx = cx - noseX, ny = cy - noseY;
    if (nx * nx + ny * ny <= std::int64_t(noseRadius) * noseRadius)
      return true;
    const std::int32_t centre = FaceDetector_EvaluateEyeWindow(d, x, y);
    if (centre < 1)
      return true;
    std::int32_t total = centre, best = centre, bestX = x, bestY = y;
    const std::int32_t s = p.halfStep;
    const std::int32_t around[4][2] = {{x - s, y - s}, {x + s, y - s}, {x - s, y + s}, {x + s, y + s}};
    for (const auto &n : around) {
      const std::int32_t score = FaceDetector_EvaluateEyeWindow(d, n[0], n[1]);
      if (score <= 0)
        continue;
      total += score;
      if (score > best) {
        best = score;
        bestX = n[0];
        bestY = n[1];
      }
    }
    *running += total;
    if (total >= d->candidateThreshold)
      candidates->add({bestX, bestY, k, total});
    return true;
  });
}

// The box of the eye at a crop point, from the candidates whose window holds it.
DetectorRegion boxAt(const EyeCandidate *candidates, std::int32_t count, std::int32_t px, std::int32_t py) {
  std::int64_t sumX = 0, sumY = 0;
  std::int32_t n = 0, side = 0, best = -1;
  for (std::int32_t i = 0; i < count; ++i) {
    const EyeCandidate &c = candidates[i];
    if (px < c.x || py < c.y || px > c.x + c.side || py > c.y + c.side)
      continue;
    sumX += 2 * c.x + c.side;
    sumY += 2 * c.y + c.side;
    ++n;
    if (c.score > best) {
      best = c.score;
      side = c.side;
    }
  }
  if (n == 0)
    return {};
  const auto corner = [&](std::int64_t sum) {
    return std::max<std::int32_t>(0, std::int32_t((sum / n - side) / 2));
  };
  return {corner(sumX), corner(sumY), side, side};
}

// The centre of the best box of the map (first in row order on ties, positive sums only), leaving out
// boxes whose centre lies within minDistance of an excluded point.
bool bestBox(const std::int64_t *sums, std::int32_t mw, std::int32_t mh, std::int32_t B, bool exclude,
             std::int32_t ex, std::int32_t ey, std::int32_t minDistance, std::int32_t *outX,
             std::int32_t *outY) {
  std::int64_t best = 0;
  bool found = false;
  for (std::int32_t y = 0; y + B < mh; ++y)
    for (std::int32_t x = 0; x + B < mw; ++x) {
      const std::int64_t s = sums[(y + B) * (mw + 1) + x + B] - sums[y * (mw + 1) + x + B] -
                             sums[(y + B) * (mw + 1) + x] + sums[y * (mw + 1) + x];
      const std::int32_t cx = x + B / 2, cy = y + B / 2;
      if (exclude) {
        const std::int64_t dx = cx - ex, dy = cy - ey;
        if (dx * dx + dy * dy <= std::int64_t(minDistance) * minDistance)
          continue;
      }
      if (s > best) {
        best = s;
        found = true;
        *outX = cx;
        *outY = cy;
      }
    }
  return found;
}

} // namespace

bool FaceDetector_VoteEyes(FaceDetector *d, const EyeCandidate *candidates, std::int32_t count,
                           std::int32_t width, std::int32_t height, DetectorRegion *first,
                           DetectorRegion *second) {
  *first = *second = DetectorRegion{};
  const std::int32_t longer = std::max(width, height);
  if (longer <= 0)
    return true;
  const std::int32_t M = std::min(longer, kMaxMap);
  const std::int32_t r = M * 1024 / longer;
  const std::int32_t mw = (width * r + 512) >> 10, mh = (height * r + 512) >> 10;
  auto *sums = static_cast<std::int64_t *>(
      Beauty_Alloc(d->allocator, Beauty_AllocSize(std::uint64_t(mw + 1) * std::uint64_t(mh + 1), 8)));
  if (!sums)
    return false;
  std::fill(sums, sums + (mw + 1) * (mh + 1), 0);
  const std::int32_t B = std::max((std::max(mw, mh) + 4) >> 3, 3);
  // Votes first go into the cells (row y + 1, column x + 1), then become the map's integral in place.
  for (std::int32_t i = 0; i < count; ++i) {
    const EyeCandidate &c = candidates[i];
    const std::int32_t side = std::min(B, c.side);
    const std::int32_t cx = ((2 * c.x + c.side) * r + 1024) >> 11, cy = ((2 * c.y + c.side) * r + 1024) >> 11;
    for (std::int32_t y = std::max(0, cy - side / 2); y < std::min(mh, cy - side / 2 + side); ++y)
      for (std::int32_t x = std::max(0, cx - side / 2); x < std::min(mw, cx - side / 2 + side); ++x)
        sums[(y + 1) * (mw + 1) + x + 1] += c.score;
  }
  for (std::int32_t y = 1; y <= mh; ++y)
    for (std::int32_t x = 1; x <= mw; ++x)
      sums[y * (mw + 1) + x] +=
          sums[(y - 1) * (mw + 1) + x] + sums[y * (mw + 1) + x - 1] - sums[(y - 1) * (mw + 1) + x - 1];
  const std::int32_t back = longer * 1024 / M;
  std::int32_t ax = 0, ay = 0, bx = 0, by = 0;
  if (bestBox(sums, mw, mh, B, false, 0, 0, 0, &ax, &ay)) {
    *first = boxAt(candidates, count, (ax * back + 512) >> 10, (ay * back + 512) >> 10);
    // The second eye lies more than a quarter of the crop's width from the first: a face box holds its
    // eyes about a third of its width apart, and the roll takes eyes no closer than a quarter.
    if (bestBox(sums, mw, mh, B, true, ax, ay, (M * 256 + 512) >> 10, &bx, &by))
      *second = boxAt(candidates, count, (bx * back + 512) >> 10, (by * back + 512) >> 10);
  }
  Beauty_Free(d->allocator, sums);
  return true;
}

bool FaceDetector_SearchEyeWindows(FaceDetector *d, const std::uint8_t *crop, std::int32_t width,
                                   std::int32_t height, std::int32_t eyeSize, bool eyeEarlyStop,
                                   DetectorRegion *first, DetectorRegion *second) {
  *first = *second = DetectorRegion{};
  if (!d->models || !d->models->eye || width < 2 || height < 2)
    return true;
  FaceAllocator *a = d->allocator;
  const std::uint32_t bytes = Beauty_AllocSize(std::uint64_t(width) * std::uint64_t(height), 4);
  auto *sums = static_cast<std::uint32_t *>(Beauty_Alloc(a, bytes));
  auto *squares = static_cast<std::uint32_t *>(Beauty_Alloc(a, bytes));
  CandidateList candidates(a);
  bool ok = sums && squares;
  if (ok) {
    const SavedScan saved(d);
    const bool tracking = d->options & FaceDetectorOption_Tracking;
    d->squareShift = FaceDetector_SquareShift(std::uint32_t(width) * std::uint32_t(height));
    FaceDetector_BuildIntegralImages(width, crop, width, sums, squares, d->squareShift,
                                     FaceDetector_LightingCurve(d->imageStats.lightingMode), 0, 0, width,
                                     height);
    DetectorPlane picture{};
    picture.width = width;
    picture.height = height;
    picture.data = const_cast<std::uint8_t *>(crop);
    d->workingImage = picture;
    d->integral = picture;
    d->integral.data = reinterpret_cast<std::uint8_t *>(sums);
    d->squaredIntegral = picture;
    d->squaredIntegral.data = reinterpret_cast<std::uint8_t *>(squares);
    d->scanRegion = DetectorRegion{0, 0, width, height};
    d->scanAngle = 0;
    d->scanPose = 0;
    d->baseSize = kEyeBase;
    d->candidateThreshold = kCandidateThreshold;
    // The plans remember the last windows they walked by where their sums lie; this crop's sums may
    // lie where another face's did.
    if (d->plans) {
      d->plans->resumePlan = nullptr;
      d->plans->rejectOrigin = nullptr;
      d->plans->rejectCount = 0;
    }

    // Eyes a tenth larger, as large, and a tenth and a fifth smaller than expected; still pictures try
    // the smallest too.
    const std::int32_t e = eyeSize, smaller = (e * 931 + 512) >> 10;
    const std::int32_t sizes[4] = {(e * 1126 + 512) >> 10, e, smaller, (smaller * 931 + 512) >> 10};
    const bool wide = width > height;
    const Half halves[2] = {
        wide ? Half{1, width / 2, 1, height - 1, (width / 2 + 1) / 2, height / 2}
             : Half{1, width - 1, 1, height / 2, width / 2, (height / 2 + 1) / 2},
        wide ? Half{width / 2, width - 1, 1, height - 1, (width - 1 + width / 2) / 2, height / 2}
             : Half{1, width - 1, height / 2, height - 1, width / 2, (height - 1 + height / 2) / 2},
    };
    // Still pictures stop later.
    const std::int32_t stopLevel = !eyeEarlyStop ? 0 : tracking ? 400 : 1600;
    std::int64_t running[2] = {0, 0};
    for (std::int32_t pass = 0; pass < (tracking ? 3 : 4); ++pass) {
      const std::int32_t scale = (sizes[pass] * kEyeScaleUnit + 512) >> 10;
      const std::int32_t k = (scale * kEyeBase + 512) >> 10;
      if (k < kEyeBase)
        continue;
      d->scanScale = scale;
      d->areaNormaliser =
          std::max<std::int32_t>(1, std::int32_t((std::int64_t(1) << 30) / (std::int64_t(scale) * scale)));
      FaceDetector_VarianceShifts(k, d->squareShift, &d->varianceShiftA, &d->varianceShiftB);
      const std::int32_t step = std::max((k * (tracking ? 123 : 61) + 512) >> 10, 1);
      const Pass p{k, step, std::max(step / 2, 1)};
      for (int i = 0; i < 2; ++i)
        searchHalf(d, halves[i], p, width, height, stopLevel, &running[i], &candidates);
    }
    saved.restore(d);
    ok = !candidates.failed &&
         FaceDetector_VoteEyes(d, candidates.items, candidates.count, width, height, first, second);
  }
  Beauty_Free(a, sums);
  Beauty_Free(a, squares);
  if (!ok)
    *first = *second = DetectorRegion{};
  return ok;
}

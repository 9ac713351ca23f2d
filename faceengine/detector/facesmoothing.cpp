/*
 * Turns each tracked face's raw box into a steadier reported box and estimates its motion from the
 * shift of the raw box's centre. A box near the reported one enters a ring of ten whose mean pulls
 * the report along, while a distant one empties the ring and moves the report directly or by eased
 * steps. Motion is updated after the report, so a jump uses the motion of the previous call. The
 * function is meant to run once per frame, since each call shifts the raw box into lastRawRect and
 * may add to the ring.
 */
#include "faceengine/detector/facesmoothing.h"

#include <cstdlib>

#include "faceengine/detector/facedetector.h"

namespace {

enum : std::uint32_t { SearchRawBoxes = 0x10 };

// Every edge of r within t / 1024 of the reference's width (x edges) or height (y edges).
bool within(const DetectorRegion &r, const DetectorRegion &reference, std::int32_t t) {
  // The tolerance is rounded down and inclusive: a width of 100 with t 307 allows 29 pixels. The
  // 64-bit product keeps large boxes from overflowing.
  const std::int64_t tx = std::int64_t(reference.width) * t / 1024;
  const std::int64_t ty = std::int64_t(reference.height) * t / 1024;
  return std::llabs(std::int64_t(r.x) - reference.x) <= tx &&
         std::llabs(std::int64_t(r.x + r.width) - (reference.x + reference.width)) <= tx &&
         std::llabs(std::int64_t(r.y) - reference.y) <= ty &&
         std::llabs(std::int64_t(r.y + r.height) - (reference.y + reference.height)) <= ty;
}

DetectorRegion moved(const DetectorRegion &r, std::int32_t dx, std::int32_t dy) {
  return DetectorRegion{r.x + dx, r.y + dy, r.width, r.height};
}

bool inside(const DetectorRegion &r, std::int32_t width, std::int32_t height) {
  return r.x >= 0 && r.y >= 0 && r.x + r.width <= width && r.y + r.height <= height;
}

// Corner at least 0; a size reaching past the edge becomes edge - corner - 1, or 0.
void clip(DetectorRegion *r, std::int32_t width, std::int32_t height) {
  r->x = r->x < 0 ? 0 : r->x;
  r->y = r->y < 0 ? 0 : r->y;
  if (r->x + r->width > width)
    r->width = width - r->x - 1 > 0 ? width - r->x - 1 : 0;
  if (r->y + r->height > height)
    r->height = height - r->y - 1 > 0 ? height - r->y - 1 : 0;
}

// The rounded mean of the last min(count, 10) boxes of the history.
DetectorRegion historyMean(const FaceNode &f) {
  // The count must be above 0, because the mean divides by it; the caller asks only from the third
  // box on.
  const std::int32_t n = f.historyCount < 10 ? f.historyCount : 10;
  std::int64_t sum[4] = {};
  for (std::int32_t k = 1; k <= n; ++k) {
    // Walks back from the newest entry; adding 10 keeps the index from going negative when
    // historyNext is smaller than k.
    const DetectorRegion &r = f.positionHistory[(f.historyNext - k + 10) % 10];
    sum[0] += r.x;
    sum[1] += r.y;
    sum[2] += r.width;
    sum[3] += r.height;
  }
  auto mean = [n](std::int64_t v) { return std::int32_t((2 * v + n) / (2 * n)); };
  return DetectorRegion{mean(sum[0]), mean(sum[1]), mean(sum[2]), mean(sum[3])};
}

// Each edge moves only w / 1024 of the way from the old box to the new one.
DetectorRegion easedEdges(const DetectorRegion &from, const DetectorRegion &to, std::int32_t w) {
  // Easing edges instead of corner and size moves both sides alike. From x 100 to x 200 at width
  // 100, a weight of 512 gives edges 150 and 250, so the width stays 100.
  auto ease = [w](std::int64_t a, std::int64_t b) { return std::int32_t(a + (b - a) * w / 1024); };
  const std::int32_t left = ease(from.x, to.x), top = ease(from.y, to.y);
  const std::int32_t right = ease(from.x + from.width, to.x + to.width);
  const std::int32_t bottom = ease(from.y + from.height, to.y + to.height);
  return DetectorRegion{left, top, right - left > 0 ? right - left : 0, bottom - top > 0 ? bottom - top : 0};
}

// Stronger smoothing takes a smaller step: about 80, 70, 60 or 50 percent of the way. The caller
// handles 0 itself by jumping straight to the target.
std::int32_t easing(std::uint32_t smoothing) {
  return smoothing < 10 ? 819 : smoothing < 20 ? 717 : smoothing < 30 ? 614 : 512;
}

} // namespace

std::int32_t FaceDetector_SmoothTrackedFaces(FaceDetector *d, std::int32_t width, std::int32_t height) {
  const std::int32_t longest = width > height ? width : height;
  // The tolerances grow with the longer image side up to 320 pixels. From there on t1 is 307, t3
  // 153 and t4 30, or about 30, 15 and 3 percent of the box; at 160 pixels they are 153, 76 and
  // 15.
  const std::int32_t S = (longest < 320 ? longest : 320) * 307;
  const std::int32_t t1 = S / 320, t3 = S / 640, t4 = S / 3200;
  std::int32_t fast = 0;
  for (FaceNode *f = d->faces.first; f; f = f->next) {
    const DetectorRegion R = f->trackRect;
    // Copied before lastRawRect is overwritten, since the motion below needs the box of the
    // previous call.
    const DetectorRegion P = f->lastRawRect;
    f->missedNow = f->missedFrames != 0;
    f->lastRawRect = R;
    if ((d->effort.searchFlags & SearchRawBoxes) && f->missedFrames == 0) {
      f->reportedRect = R;
    } else if (within(R, f->reportedRect, t1)) {
      f->positionHistory[f->historyNext] = R;
      f->historyNext = (f->historyNext + 1) % 10;
      ++f->historyCount;
      // With fewer than three boxes the mean says little, so the report keeps its former value.
      if (f->historyCount > 2) {
        f->historyMeanRect = historyMean(*f);
        const DetectorRegion &m = f->historyMeanRect;
        if (within(R, m, t4)) {
          f->reportedRect = m;
          f->historyMeanRect = DetectorRegion{};
        } else {
          // Goes half of the way to the mean, so the report closes in over several frames without
          // a visible step.
          DetectorRegion &r = f->reportedRect;
          r = DetectorRegion{(r.x + m.x + 1) / 2, (r.y + m.y + 1) / 2, (r.width + m.width + 1) / 2,
                             (r.height + m.height + 1) / 2};
        }
      }
    } else {
      // The face jumped: the raw box at once, ahead by the predicted motion when that stays inside.
      const DetectorRegion ahead = moved(R, f->predictedMotion[0], f->predictedMotion[1]);
      const DetectorRegion target = inside(ahead, width, height) ? ahead : R;
      // Resetting the count alone empties the ring. If historyNext is 7, the next three boxes fill
      // slots 7, 8 and 9, and the mean reads back over just those.
      f->historyCount = 0;
      const std::uint32_t smoothing = d->effort.activeSmoothing;
      f->reportedRect = smoothing ? easedEdges(f->reportedRect, target, easing(smoothing)) : target;
    }
    clip(&f->reportedRect, width, height);

    // A very young face or one missed more than once gives no dependable shift between two raw
    // boxes, so its motion starts again from zero.
    if (f->age < 2 || f->missedFrames > 1) {
      f->predictedMotion[0] = f->predictedMotion[1] = 0;
      f->predictedRect = DetectorRegion{};
    } else {
      std::int32_t dx = (R.x + R.width / 2) - (P.x + P.width / 2);
      std::int32_t dy = (R.y + R.height / 2) - (P.y + P.height / 2);
      // Averages with the former motion to damp jitter: 4 followed by a shift of 10 gives 7. A
      // former motion of 0 is left out, so the first shift counts in full.
      if (f->predictedMotion[0] != 0)
        dx = (dx + f->predictedMotion[0]) / 2;
      if (f->predictedMotion[1] != 0)
        dy = (dy + f->predictedMotion[1]) / 2;
      f->predictedMotion[0] = dx;
      f->predictedMotion[1] = dy;
      f->motionX = R.width > 0 ? std::abs(dx) * 1024 / R.width : 0;
      f->motionY = R.height > 0 ? std::abs(dy) * 1024 / R.height : 0;
      // Below about 5 percent of the box per frame the face counts as still and gets no predicted
      // box.
      if (f->motionX <= 50 && f->motionY <= 50) {
        f->predictedRect = DetectorRegion{};
      } else {
        const DetectorRegion &m = f->historyMeanRect;
        const bool steady = m.width > 0 && m.height > 0 && within(R, m, t3);
        // A raw box close to the history mean suggests that part of the shift is noise, so only
        // half of it is applied, and such a face does not set the fast result.
        DetectorRegion p = steady ? moved(R, dx / 2, dy / 2) : moved(R, dx, dy);
        if (!steady && (f->motionX > 102 || f->motionY > 102))
          fast = 1;
        p.x = p.x < 0 ? 0 : p.x;
        p.y = p.y < 0 ? 0 : p.y;
        p.width = p.x + p.width > width ? width - p.x : p.width;
        p.height = p.y + p.height > height ? height - p.y : p.height;
        f->predictedRect = p.width > 0 && p.height > 0 ? p : DetectorRegion{};
      }
    }
    DetectorRegion &r = f->reportedRect;
    // Squares by the shorter side after clipping; shrinking from a fixed corner cannot push the
    // box back over the edge.
    if (f->missedFrames == 0 && r.width != r.height)
      r.width = r.height = r.width < r.height ? r.width : r.height;
  }
  return fast;
}

/*
 * Divides a full window search over the frames of a tracking cycle and lists the smaller searches
 * to try round a face already followed. For the full search the windows of each scale pair are
 * counted, the counts give the frame its starting place and budget, and pairs are scanned from
 * there until the budget, the face limit or an error ends the frame. No position is stored between
 * frames: it is worked out from the counts and the cycle frame. Base size, roll, pose and
 * threshold are handed on through the detector and stay changed afterwards; only the step is put
 * back.
 */
#include "faceengine/detector/trackingsearch.h"

#include <climits>
#include <initializer_list>

#include "faceengine/detector/facedetector.h"
#include "faceengine/detector/windowscan.h"
#include "faceengine/kit/faceallocator.h"
#include "faceengine/kit/facestatus.h"

namespace {

std::int32_t maxOf(std::int32_t a, std::int32_t b) {
  return a > b ? a : b;
}

// Expects rolls in the form the angle ring uses, above -180 and up to 180: -90 counts as a quarter
// turn, 270 does not.
bool quarterTurn(std::int32_t roll) {
  return roll == 0 || roll == 90 || roll == 180 || roll == -90;
}

std::int32_t absOf(std::int32_t v) {
  return v < 0 ? -v : v;
}

// The allowed angles in their order round the circle (the per-angle list).
constexpr std::int16_t kAngleCircle[16] = {0,   30,   45,   60,   90,  120, 135, 150,
                                           180, -150, -135, -120, -90, -60, -45, -30};

// Snapping first lets a roll between the listed ones be found; index 0, upright, is the fallback.
std::int32_t circleIndex(std::int32_t roll) {
  const std::int32_t snapped = FaceDetector_NearestAllowedAngle(roll);
  for (std::int32_t i = 0; i < 16; ++i)
    if (kAngleCircle[i] == snapped)
      return i;
  return 0;
}

bool poseAllowed(std::uint32_t options, std::int32_t pose) {
  // Each option bars both signs of its pose; frontal passes whatever the options are.
  if (pose == 45 || pose == -45)
    return !(options & FaceDetectorOption_NoHalfProfile);
  if (pose == 90 || pose == -90)
    return !(options & FaceDetectorOption_NoProfile);
  return true;
}

// The windows one scale pair offers at the given step over its rectangle, the search region shifted
// by the grid phase where the pair's margin is below the step.
std::int32_t pairWindows(const FaceDetector *d, std::int32_t k, std::int32_t step, DetectorRegion *rect) {
  *rect = d->scanRegion;
  // The pairs of base 22 come first in scales, those of base 14 after them. A pair takes two
  // entries and the first is the Q10 scale, so 2048 with base 22 gives a side of 44.
  const std::int32_t base = k < d->scaleCount22 / 2 ? 22 : 14;
  const std::int32_t h = (base * d->scales[2 * k] + 512) >> 10;
  if ((d->options & FaceDetectorOption_SizeRange) && d->sizeLow <= d->sizeHigh &&
      (h < d->sizeLow || h > d->sizeHigh))
    return 0;
  const FaceDetectorSkinStats &stats = d->imageStats;
  // In lighting modes 1 and 2 the small windows are left out: up to 30 pixels when the median luma
  // is below 10, otherwise up to 10.
  if ((stats.lightingMode == 1 || stats.lightingMode == 2) && h <= (stats.lumaMedian >= 10 ? 10 : 30))
    return 0;
  // The margin is about a twentieth of the side and at least 2: side 100 gives (4900 + 512) >> 10
  // = 5.
  const std::int32_t m = maxOf(2, (h * 49 + 512) >> 10);
  std::int32_t ox = 0, oy = 0;
  FaceDetector_GridPhaseOffset(step, m, d->coarseStep, d->gridPhase, &ox, &oy);
  // The origin moves in and the size shrinks by the same amount, so the far edges stay where they
  // were.
  rect->x += ox;
  rect->width -= ox;
  rect->y += oy;
  rect->height -= oy;
  // Positions lie the larger of step and margin apart. A 320 x 240 rectangle with side 100, margin
  // 5 and step 2 leaves 207 x 127, hence 41 * 25 = 1025 windows.
  const std::int32_t q = maxOf(step, m);
  const std::int32_t dx = rect->width - h - 2 * m - 3, dy = rect->height - h - 2 * m - 3;
  return dx > 0 && dy > 0 ? (dx / q) * (dy / q) : 0;
}

} // namespace

// out needs room for four angles. Adding 15 or 14 goes one or two places back without a negative
// index, so roll 0 gives 30, -30, 45, -45.
void FaceDetector_AlternativeAngles(std::int32_t roll, std::int16_t *out) {
  const std::int32_t i = circleIndex(roll);
  out[0] = kAngleCircle[(i + 1) % 16];
  out[1] = kAngleCircle[(i + 15) % 16];
  out[2] = kAngleCircle[(i + 2) % 16];
  out[3] = kAngleCircle[(i + 14) % 16];
}

// With both angles 0, pose 45, no pose barred and a fine step of 2, the list is (0, 0), (0, 45),
// (0, 90), (-30, 0), (30, 0), (0, -45), (0, -90), the two neighbours with step 5 and the rest with
// 2.
std::int32_t FaceDetector_LocalSearchOrder(const FaceDetector *d, const FaceNode *f,
                                           FaceDetectorLocalSearch *out) {
  std::int32_t n = 0;
  auto add = [&](std::int32_t roll, std::int32_t pose, std::int32_t step) {
    // The step is not compared: a roll and pose already listed keep their earlier place and step,
    // so the order of the calls below sets the priority.
    for (std::int32_t i = 0; i < n; ++i)
      if (out[i].roll == roll && out[i].pose == pose)
        return;
    if (n < FaceDetectorMaxLocalSearches)
      out[n++] = FaceDetectorLocalSearch{roll, pose, step};
  };
  const std::uint32_t options = d->options;
  const std::int32_t step = d->fineStep;
  const std::int32_t own = FaceDetector_NearestAllowedAngle(f->detectAngle);
  // A young frontal face whose eyes turned it a little keeps the roll that found it.
  const bool keepsDetection =
      f->detectPose == 0 && f->age < 2 && f->stateWord > 5 && absOf(f->faceAngle - f->detectAngle) <= 20;
  add(FaceDetector_NearestAllowedAngle(keepsDetection ? f->detectAngle : f->faceAngle), 0, step);
  add(own, 0, step);
  const std::int32_t pose = f->detectPose;
  if (pose != 0) {
    if (poseAllowed(options, pose))
      add(own, pose, step);
    // The paired pose belongs to the other profile kind, so it is tried here only when neither
    // kind is barred. If just one is, the last loop still adds what is allowed.
    if (!(options & (FaceDetectorOption_NoHalfProfile | FaceDetectorOption_NoProfile))) {
      const std::int32_t paired = pose == 45 ? 90 : pose == 90 ? 45 : pose == -45 ? -90 : -45;
      add(own, paired, step);
    }
  }
  const std::int32_t i = circleIndex(own);
  const std::int32_t wide = maxOf(5, 2 * step);
  // A neighbour keeps the face's pose only at a quarter turn, as poses other than frontal are
  // evaluated at upright orientations only; from 60 the neighbour 90 keeps it and 45 is searched
  // frontal.
  for (const std::int32_t next : {kAngleCircle[(i + 15) % 16], kAngleCircle[(i + 1) % 16]})
    add(next, quarterTurn(next) && poseAllowed(options, pose) ? pose : 0, wide);
  for (const std::int32_t other : {45, -45, 90, -90})
    if (poseAllowed(options, other))
      add(own, other, step);
  return n;
}

void FaceDetector_GridPhaseOffset(std::int32_t step, std::int32_t margin, std::int32_t coarseStep,
                                  std::int32_t phase, std::int32_t *dx, std::int32_t *dy) {
  *dx = *dy = 0;
  // A margin that reaches the step already sets the grid spacing, so there is nothing to shift.
  if (margin <= 0 || margin >= step)
    return;
  const std::int32_t v = 1024 * coarseStep / margin;
  // Coarse step over margin, rounded up. With both steps 8 and margin 2, n is 4, and phase 5 gives
  // column 1 and row 1, an offset of (2, 2); after 16 phases the pattern repeats.
  const std::int32_t n = maxOf(1, (v >> 10) + ((v & 1023) ? 1 : 0));
  *dx = (phase % n) * step / n;
  *dy = ((phase / n) % n) * step / n;
}

// For 900 windows, a cycle of 4 and unit 50, the divisor is 350 and the budget 257, so frame 3
// starts at window 771 and has 129 left to scan.
FaceDetectorSlice FaceDetector_FrameSlice(const std::int32_t *counts, std::int32_t pairs,
                                          std::int32_t cycleLength, std::int32_t unit, std::int32_t frame) {
  const std::int32_t length = maxOf(1, cycleLength);
  // A one-frame cycle counts in whole frames (unit 1), so that its frame takes every window.
  const std::int64_t hundredths = std::int64_t(length) * 100 - (length > 1 ? unit : 1);
  std::int64_t total = 0;
  for (std::int32_t k = 0; k < pairs; ++k)
    total += counts[k];
  // With nothing to scan the slice starts past the last pair, which keeps the caller's loop from
  // running.
  if (hundredths <= 0 || total <= 0)
    return FaceDetectorSlice{pairs, 0, 0};
  FaceDetectorSlice slice{};
  // A cycle longer than its windows still scans each of them once.
  slice.budget = total * 100 / hundredths;
  slice.budget = slice.budget > 0 ? slice.budget : 1;
  std::int64_t skip = slice.budget * maxOf(0, frame);
  std::int32_t k = 0;
  // Pairs without windows are stepped over too, even when nothing is left to skip, so a slice
  // inside the list starts on a pair that has windows.
  while (k < pairs && skip >= counts[k])
    skip -= counts[k++];
  slice.pair = k;
  slice.skip = k < pairs ? skip : 0;
  return slice;
}

std::int32_t FaceDetector_ScanScalesBudgeted(FaceDetector *d, std::int32_t roll, std::int32_t pose) {
  const std::int32_t pairs = d->scaleCount / 2;
  // Per pair its window count and its rectangle.
  const std::uint32_t record = sizeof(std::int32_t) + sizeof(DetectorRegion);
  // One block holds the counts followed by the rectangles, so the single free of counts releases
  // both.
  auto *counts = static_cast<std::int32_t *>(
      pairs > 0 ? Beauty_Alloc(d->allocator, std::uint32_t(pairs) * record) : nullptr);
  // A stop asked for by the progress callback takes precedence over the memory error.
  if (pairs > 0 && !counts)
    return d->progress(d->progressData, 1, 1) ? FaceStatus_DetectorFailed : FaceStatus_OutOfMemory;
  auto *rects = reinterpret_cast<DetectorRegion *>(counts + pairs);
  const std::int32_t savedStep = d->currentStep;
  // The step has to be set before counting, because the counts and the scan must agree on the
  // grid.
  d->currentStep = d->faces.first ? d->coarseStep : 2;
  for (std::int32_t k = 0; k < pairs; ++k)
    counts[k] = pairWindows(d, k, d->currentStep, &rects[k]);
  const FaceDetectorSlice slice =
      FaceDetector_FrameSlice(counts, pairs, d->cycleLength, d->effort.cycleShare, d->cycleFrame);
  std::int32_t k = slice.pair;
  std::int64_t skip = slice.skip;
  std::int64_t budget = slice.budget;
  std::int32_t result = 0;
  for (; k < pairs && budget > 0 && result == 0; ++k) {
    d->baseSize = k < d->scaleCount22 / 2 ? 22 : 14;
    // Base 14 is scanned only at quarter turns; any other roll becomes 0 for it. Roll and pose are
    // set again for each pair because evaluating a window can rewrite both on the detector.
    d->scanAngle = d->baseSize == 14 && !quarterTurn(roll) ? 0 : roll;
    d->scanPose = pose;
    d->candidateThreshold = 350;
    DetectorRegion rect = rects[k];
    // A pair left out by size or lighting still has its full rectangle, so it is emptied here.
    if (counts[k] == 0)
      rect.width = rect.height = 0;
    result = FaceDetector_ScanScale(d, d->scales[2 * k], d->scales[2 * k + 1], &rect,
                                    std::int32_t(budget < INT_MAX ? budget : INT_MAX), std::int32_t(skip));
    // Skipped windows cost nothing: with 500 windows, 200 of them skipped, a budget of 400 keeps
    // 100 for the next pair.
    budget -= counts[k] - skip;
    skip = 0;
    // Leaving by break, not return, still restores the step and frees the block. A limit of 0 or
    // less means no limit.
    if (d->config.faceListLimit > 0 && d->facesAdded >= d->config.faceListLimit)
      break;
  }
  d->currentStep = savedStep;
  Beauty_Free(d->allocator, counts);
  if (result != 0)
    return result;
  return d->progress(d->progressData, 1, 1) ? FaceStatus_DetectorFailed : 0;
}

/*
 * Slides a square window over a rectangle of the picture, one pair of scales at a time, and hands
 * windows that score high enough to the face records. The outer loop picks base size and scales;
 * for each pair the step sizes, an optional skin bitmap and both scale states are set up before
 * the row and column walk starts. At each window the roll and pose entries are tried in turn
 * through a pre-check, a main check and shifted probes whose scores add up. Scale, angle, pose and
 * contrast travel to the evaluator through fields of the shared detector, so they must be set
 * before each evaluation. Found faces feed back into the walk, which jumps over windows they
 * already cover.
 */
#include "faceengine/detector/windowscan.h"

#include <climits>
#include <cstring>

#include "faceengine/detector/addface.h"
#include "faceengine/detector/cascademodel.h"
#include "faceengine/detector/facedetector.h"
#include "faceengine/detector/turnedwindows.h"
#include "faceengine/detector/windowevaluation.h"
#include "faceengine/kit/faceallocator.h"
#include "faceengine/kit/facestatus.h"

namespace {

// Caps the per-scan tables of rolls, poses and live flags; setEntry works out later entries from
// the detector each time instead.
enum : int { ScanMaxEntries = 32 };

// The order settles ties, because the search keeps the first of equal distances: 15 becomes 0
// rather than 30, and 75 becomes 90 rather than 60.
constexpr std::int32_t kAngleOrder[] = {0,  90, 180, -90, 45,   -45,  135, -135,
                                        30, 60, 120, 150, -150, -120, -60, -30};

// Everything the evaluator needs for one scale, computed once so that candidate can switch between
// the two scales with four assignments.
struct ScaleState {
  std::int32_t scale;
  std::int32_t reciprocal;
  std::int32_t shiftA;
  std::int32_t shiftB;
};

ScaleState scaleState(const FaceDetector *d, std::int32_t scale) {
  const std::int64_t square = std::int64_t(scale) * scale;
  // Scales carry 10 fractional bits, so this is 1024 divided by the squared scale factor: scale
  // 1024 gives 1024, scale 2048 gives 256. A zero scale skips the division, and the next line
  // keeps the result at 1 or more for very large scales.
  const std::int64_t r = square ? (std::int64_t(1) << 30) / square : 1;
  ScaleState state{scale, r > 1 ? std::int32_t(r) : 1, 0, 0};
  FaceDetector_VarianceShifts((scale * d->baseSize) >> 10, d->squareShift, &state.shiftA, &state.shiftB);
  return state;
}

void apply(FaceDetector *d, const ScaleState &state) {
  d->scanScale = state.scale;
  d->areaNormaliser = state.reciprocal;
  d->varianceShiftA = state.shiftA;
  d->varianceShiftB = state.shiftB;
}

// Skin-class sum of a square of the half-size skin map, from its integral; -1 when it leaves the map.
std::int64_t skinSum(const FaceDetector *d, std::int32_t hx, std::int32_t hy, std::int32_t side) {
  // Bounds are tested on the map, before any read of the integral. An empty square also counts as
  // outside.
  if (hx < 0 || hy < 0 || hx + side > d->skinMap.width || hy + side > d->skinMap.height || side <= 0)
    return -1;
  const auto *sums = reinterpret_cast<const std::uint32_t *>(d->skinIntegral.data);
  const std::int32_t stride = d->skinIntegral.width;
  auto at = [&](std::int32_t x, std::int32_t y) -> std::int64_t {
    // The integral includes its own row and column, so the corners to subtract lie one step
    // outside the square; at the left and top border they fall at -1 and count as zero.
    return x < 0 || y < 0 ? 0 : sums[std::ptrdiff_t(y) * stride + x];
  };
  const std::int32_t x1 = hx + side - 1, y1 = hy + side - 1;
  return at(x1, y1) - at(hx - 1, y1) - at(x1, hy - 1) + at(hx - 1, hy - 1);
}

// The working state of one ScanScale call. ScanScale fills the geometry, prepareEntries the entry
// tables, and run then walks the grid; roll and pose always belong to the entry last set.
struct Scan {
  FaceDetector *d;
  std::int32_t mainMode;
  // W and WB are the window sides at the two scales, g is the margin kept free for the shifted
  // probes, and q is the grid step, never smaller than g.
  std::int32_t W, WB, g, q, threshold;
  std::int32_t firstCol, lastCol, firstRow, lastRow;
  std::int32_t startCol, startRow;
  std::int32_t colStep, rowStep;
  std::int32_t dA, dB, overlapLimit;
  std::int32_t refineStep;
  std::int32_t largestSide;
  ScaleState stateA, stateB;
  std::uint8_t *bitmap;
  std::int32_t bitmapRowBytes, bitmapRows, gridFactor;
  std::int32_t roll, pose;
  std::int32_t entries;
  // Positive main-model answers at the current window, summed over its entries and refinement and
  // passed on with the face. It is reset per window, not per entry.
  std::int32_t hits;
  // The entries' rolls and poses for this scan, and whether any model can answer them.
  std::int16_t rolls[ScanMaxEntries], poses[ScanMaxEntries];
  bool live[ScanMaxEntries];
  // Where the stored window contrast was last computed in this scan (col INT_MIN: nowhere).
  std::int32_t normaliserCol, normaliserRow;

  // Steps may be finer than the grid of the bitmap, so a position is rounded to its nearest cell.
  // With q = 3 the factor is 341, and an offset of 4 gives (1364 + 512) >> 10 = 1. Positions off
  // the bitmap count as having no skin.
  bool bit(std::int32_t col, std::int32_t row) const {
    const std::int32_t gr = ((row - startRow) * gridFactor + 512) >> 10;
    const std::int32_t gc = ((col - startCol) * gridFactor + 512) >> 10;
    if (gr < 0 || gc < 0 || gr >= bitmapRows || gc >= bitmapRowBytes * 8)
      return false;
    return bitmap[std::ptrdiff_t(gr) * bitmapRowBytes + (gc >> 3)] & (1u << (gc & 7));
  }

  // Does the vertical part of the overlap test once per row, so that excluded can pass over most
  // irrelevant faces cheaply. It must run before the columns of a row; refine reuses the same
  // marks for its slightly lower rows.
  void markFaces(std::int32_t row) {
    for (FaceNode *f = d->faces.first; f; f = f->next) {
      const DetectorRegion &b = f->trackRect;
      const std::int32_t top = b.y > row ? b.y : row;
      const std::int32_t bottom = row + W < b.y + b.height - 1 ? row + W : b.y + b.height - 1;
      // A non-frontal face blocks only windows up to about 0.6 of its width: at width 100 the
      // limit is 60, so a window of side 61 may still be searched over it.
      const bool narrowProfile = f->detectPose != 0 && ((b.width * 614 + 512) >> 10) < W;
      f->rowMark = f->age <= 1 && top < bottom && !narrowProfile;
    }
  }

  // True when a found face covers too much of the window; target is where the scan may go on.
  bool excluded(std::int32_t col, std::int32_t row, std::int32_t *target) const {
    for (const FaceNode *f = d->faces.first; f; f = f->next) {
      if (!f->rowMark)
        continue;
      const DetectorRegion &b = f->trackRect;
      const std::int32_t right = b.x + b.width - 1;
      const std::int32_t ox = (right < col + W ? right : col + W) - (b.x > col ? b.x : col);
      if (ox < 1)
        continue;
      const std::int32_t oy = (row + W < b.y + b.height ? row + W : b.y + b.height) - (b.y > row ? b.y : row);
      // The variable right is the last column of the face, not one past it, so a face ending
      // inside the window needs one more column in its overlap width. The limit is about a fifth
      // of the window area: 500 pixels for a side of 50.
      if (oy > 0 && std::int64_t(oy) * (ox + (right < col + W ? 1 : 0)) > overlapLimit) {
        *target = right - colStep;
        return true;
      }
    }
    return false;
  }

  // The column reached by whole column steps toward target, at most the last column.
  std::int32_t advance(std::int32_t col, std::int32_t target) const {
    // Moving by whole steps keeps the column on the step lattice. The result can equal the
    // starting column when the target is already reached, which run has to handle.
    while (col < target && col < lastCol)
      col += colStep;
    return col > lastCol ? lastCol : col;
  }

  std::int32_t evaluate(std::int32_t x, std::int32_t y, std::int32_t mode) {
    return FaceDetector_EvaluateWindow(d, x, y, mode);
  }

  enum Outcome { Rejected, Flat, Scored };

  // Pre-check, main check and probes of the current entry at (col, row): the summed score in sum.
  Outcome candidate(std::int32_t col, std::int32_t row, DetectorRegion *box, std::int32_t *sum) {
    apply(d, stateA);
    d->scanAngle = roll;
    d->scanPose = pose;
    // The contrast of a window does not depend on the entry; the next entries at it reuse it.
    const bool known = col == normaliserCol && row == normaliserRow;
    // Without the main-model bit this is the cheap gate. Value 10 contains the new-normaliser bit
    // and value 8 does not, so a later entry at the same window skips the contrast computation.
    // Scale A must be applied first, since the previous candidate may have left scale B in place.
    const std::int32_t pre = evaluate(col, row, known ? 8 : 10);
    normaliserCol = col;
    normaliserRow = row;
    if (pre <= 0)
      return pre == WindowFlat ? Flat : Rejected;
    // In a normal scan mainMode lacks the new-normaliser bit, so this check and the four diagonal
    // probes work with the contrast from the pre-check; a tracking scan recomputes it for each
    // window.
    const std::int32_t first = evaluate(col, row, mainMode);
    if (first <= 0)
      return Rejected;
    *box = DetectorRegion{col, row, W, W};
    std::int32_t best = first;
    std::int32_t N = first;
    ++hits;
    // Each positive probe adds to the sum and the hit count, but the box moves only to a strictly
    // better single score. Rejected probes cost nothing, so a candidate with few agreeing
    // neighbours simply ends with a low sum.
    auto probe = [&](std::int32_t x, std::int32_t y, std::int32_t mode, std::int32_t side) {
      const std::int32_t s = evaluate(x, y, mode);
      if (s <= 0)
        return;
      N += s;
      ++hits;
      if (s > best) {
        best = s;
        *box = DetectorRegion{x, y, side, side};
      }
    };
    probe(col - dA, row - dA, mainMode, W);
    probe(col + dA, row - dA, mainMode, W);
    probe(col - dA, row + dA, mainMode, W);
    probe(col + dA, row + dA, mainMode, W);
    // The window side changes with the scale, so the contrast has to be renewed: the first probe
    // uses mode 11 for that, and it must come before the four shifted ones.
    apply(d, stateB);
    // The centre is frozen here because the probes below may move box; all five are meant to
    // surround the best window found at scale A.
    const std::int32_t cx = box->x, cy = box->y;
    probe(cx, cy, 11, WB);
    probe(cx, cy - dB, mainMode, WB);
    probe(cx - dB, cy, mainMode, WB);
    probe(cx + dB, cy, mainMode, WB);
    probe(cx, cy + dB, mainMode, WB);
    *sum = FaceDetector_SmallImageBoost(N, largestSide);
    return Scored;
  }

  enum Step { Next, Added, Finished };

  // Hands a candidate to the face records; Finished with result set ends the scan.
  Step add(const DetectorRegion &box, std::int32_t sum, std::int32_t *result) {
    // Adding a face may evaluate windows of its own.
    normaliserCol = INT_MIN;
    // Any answer other than success or no-face ends the scan with that code. No-face still returns
    // Added, so the walk moves past the box just as if a face had been recorded.
    const std::int32_t r = FaceDetector_AddFace(d, &box, sum, 0, 0, hits);
    if (r == FaceStatus_Ok) {
      ++d->facesAdded;
      // Reaching the configured limit is a normal end, hence result 0; a limit of zero or less
      // means unlimited.
      if (d->config.faceListLimit > 0 && d->facesAdded >= d->config.faceListLimit) {
        *result = 0;
        return Finished;
      }
    } else if (r != FaceStatus_NoFace) {
      *result = r;
      return Finished;
    }
    return Added;
  }

  // A finer scan of one grid step around (col, row) for the current entry; any rejected window ends it.
  Step refine(std::int32_t col, std::int32_t row, DetectorRegion *box, std::int32_t *result) {
    // Called when a window scored but its sum stayed below the threshold. The first position is
    // skipped as already evaluated, and the search stops at the first window that reaches the
    // threshold. It relies on roll and pose still being those of the calling entry.
    for (std::int32_t y = row; y < row + q; y += refineStep) {
      for (std::int32_t x = col; x < col + q; x += refineStep) {
        if (x == col && y == row)
          continue;
        std::int32_t target;
        if (excluded(x, y, &target))
          return Next;
        std::int32_t sum = 0;
        if (candidate(x, y, box, &sum) != Scored)
          return Next;
        if (sum >= threshold)
          return add(*box, sum, result);
      }
    }
    return Next;
  }

  // Must run before entryFits and candidate, which read roll and pose. The hint can turn a roll to
  // an angle no model covers, so the sum is snapped to an allowed one.
  void setEntry(std::int32_t i) {
    if (i < ScanMaxEntries) {
      roll = rolls[i];
      pose = poses[i];
      return;
    }
    std::int32_t r = d->entryRolls[i];
    if (d->options & FaceDetectorOption_AddRollHint)
      r = FaceDetector_NearestAllowedAngle(r + d->rollHint);
    roll = r;
    pose = d->entryPoses[i];
  }

  bool entryFits(std::int32_t i) const {
    if (i < ScanMaxEntries && !live[i])
      return false;
    // With the base size of 14 only upright or quarter-turned frontal entries are searched.
    if (d->baseSize != 14)
      return true;
    return (roll == 0 || roll == 90 || roll == 180 || roll == -90) && pose == 0;
  }

  // False only when every model the pre-check could pick for the entry is missing, so that the
  // entry would answer -101 at every window.
  bool modelReachable() const {
    const bool upright = roll == 0 || roll == 90 || roll == 180 || roll == -90;
    if (pose == 0 && upright && d->baseSize == 22)
      return true;
    const std::int32_t o = FaceDetector_OrientationIndex(roll);
    if (o >= 24)
      return false;
    const std::int32_t slot = FaceDetector_CascadeSlot(o, 0, d->baseSize);
    const auto &tables = d->models->slots;
    // A tilted kind turns each window it walks: as an entry of its own it would cost a scan of the
    // turned picture per angle, so it serves the windows that the upright entries' roll check sends
    // there.
    if (pose == 0)
      return tables[CascadePoseFrontal][slot] && !FaceDetector_IsTurnedKind(tables[CascadePoseFrontal][slot]);
    // Half and profile poses need just one of the two tables, the plain or the mirrored one, to be
    // worth scanning. A pose outside these groups is kept, so the flag never drops an entry it
    // cannot judge.
    if (pose == 45 || pose == -45)
      return tables[CascadePoseHalf][slot] || tables[CascadePoseHalfMirrored][slot];
    if (pose == 90 || pose == -90)
      return tables[CascadePoseProfile][slot] || tables[CascadePoseProfileMirrored][slot];
    return true;
  }

  // Reads the caller's angle and pose in a tracking scan, so it has to run before the first
  // candidate overwrites those detector fields.
  void prepareEntries() {
    normaliserCol = INT_MIN;
    normaliserRow = INT_MIN;
    if (d->options & FaceDetectorOption_Tracking) {
      // A tracking scan searches the one roll and pose its caller set.
      entries = 1;
      rolls[0] = std::int16_t(roll = d->scanAngle);
      poses[0] = std::int16_t(pose = d->scanPose);
      live[0] = modelReachable();
      return;
    }
    entries = d->entryCount;
    const std::int32_t n = d->entryCount < ScanMaxEntries ? d->entryCount : ScanMaxEntries;
    for (std::int32_t i = 0; i < n; ++i) {
      std::int32_t r = d->entryRolls[i];
      if (d->options & FaceDetectorOption_AddRollHint)
        r = FaceDetector_NearestAllowedAngle(r + d->rollHint);
      rolls[i] = std::int16_t(r);
      poses[i] = d->entryPoses[i];
      roll = r;
      pose = poses[i];
      live[i] = modelReachable();
    }
  }

  // Walks the rows from top to bottom. The start column applies to the first row only; later rows
  // begin at firstCol.
  std::int32_t run(std::int64_t endIndex, std::int32_t cols) {
    std::int32_t result = 0;
    bool firstPass = true;
    for (std::int32_t row = startRow; row <= lastRow; row += rowStep) {
      markFaces(row);
      std::int32_t col = firstPass ? startCol : firstCol;
      firstPass = false;
      while (col <= lastCol) {
        if (endIndex >= 0) {
          // Positions are turned back into a grid index so that a budget counts grid cells even
          // when the steps are finer. With q = 3 and cols = 10, a row offset of 6 and a column
          // offset of 4 give 2 * 10 + 1 = 21. A negative endIndex means no limit.
          const std::int64_t index = std::int64_t((row - firstRow) / q) * cols + (col - firstCol) / q;
          if (index >= endIndex)
            return 0;
        }
        if (bitmap && !bit(col, row)) {
          col += colStep;
          continue;
        }
        std::int32_t target;
        if (excluded(col, row, &target)) {
          const std::int32_t next = advance(col, target);
          // No progress is possible, so the row ends here; continuing would test the same column
          // forever.
          if (next <= col)
            break;
          col = next;
          continue;
        }
        hits = 0;
        std::int32_t nextCol = col + colStep;
        for (std::int32_t i = 0; i < entries; ++i) {
          setEntry(i);
          if (!entryFits(i))
            continue;
          DetectorRegion box{};
          std::int32_t sum = 0;
          const Outcome outcome = candidate(col, row, &box, &sum);
          // The contrast is the same for every entry at this window, so the remaining ones would
          // fail in the same way.
          if (outcome == Flat)
            break;
          if (outcome == Rejected)
            continue;
          Step step;
          if (sum < threshold) {
            step = refine(col, row, &box, &result);
            if (step == Next) {
              // The scan resumes on the grid one step past the refinement's start.
              nextCol = col + ((q + colStep - 1) / colStep) * colStep;
              break;
            }
          } else {
            step = add(box, sum, &result);
          }
          if (step == Finished)
            return result;
          // Jumps to near the right edge of the accepted box. The remaining entries are then tried
          // at this new column, and the walk continues one step after it.
          col = advance(col, box.x + box.width - q - 1);
          nextCol = col + colStep;
        }
        col = nextCol;
      }
    }
    return 0;
  }
};

} // namespace

// Windows of side 22 and up need 350; smaller ones need less, and the reduction stops growing at
// side 12. There the threshold is 175 when tracking and 280 otherwise, while side 21 without
// tracking gives 292.
std::int32_t FaceDetector_ScanThreshold(std::int32_t side, bool tracking) {
  if (side > 21)
    return 350;
  const std::int32_t l = ((66 - (side > 12 ? side : 12)) * 512) / 27;
  return tracking ? ((1024 - (((l + 1) * 512) >> 10)) * 350 + 512) >> 10
                  : ((1024 - ((l * 205 + 512) >> 10)) * 350 + 512) >> 10;
}

std::int32_t FaceDetector_SmallImageBoost(std::int32_t sum, std::int32_t largestSide) {
  if (largestSide > 119)
    return sum;
  // The factor grows with the side: at 60 it is 1536 / 1024, so a sum of 200 becomes 300. The
  // 64-bit product prevents overflow for large sums.
  return std::int32_t((std::int64_t(sum) * (1024 + largestSide * 1024 / 120) + 512) >> 10);
}

std::int32_t FaceDetector_NearestAllowedAngle(std::int32_t angle) {
  // The remainder keeps the sign of the angle, so both corrections are needed to land in -180 to
  // 180: 350 becomes -10.
  std::int32_t a = angle % 360;
  if (a > 180)
    a -= 360;
  if (a <= -180)
    a += 360;
  std::int32_t best = 0, bestDistance = INT_MAX;
  for (std::int32_t candidate : kAngleOrder) {
    std::int32_t distance = a - candidate;
    distance = distance < 0 ? -distance : distance;
    // Distances are measured the short way round: -170 is 350 from 180 by subtraction but really
    // 10, so it maps to 180.
    distance = distance > 180 ? 360 - distance : distance;
    if (distance < bestDistance) {
      best = candidate;
      bestDistance = distance;
    }
  }
  return best;
}

std::int32_t FaceDetector_ScanScale(FaceDetector *d, std::int32_t scaleA, std::int32_t scaleB,
                                    const DetectorRegion *rect, std::int32_t budget, std::int32_t skip) {
  if (rect->width <= 0 || rect->height <= 0)
    return 0;
  const bool tracking = d->options & FaceDetectorOption_Tracking;
  Scan scan{};
  scan.d = d;
  scan.mainMode = tracking ? 11 : 9;
  d->rollRefinement = tracking ? d->imageStats.lightingMode == 0 : 1;
  const std::int32_t base = d->baseSize;
  scan.W = (scaleA * base) >> 10;
  scan.WB = (scaleB * base) >> 10;
  const std::int32_t margin = (scan.W * 49 + 512) >> 10;
  scan.g = margin > 2 ? margin : 2;
  scan.threshold = FaceDetector_ScanThreshold(scan.W, tracking);

  const FaceDetectorSkinStats &stats = d->imageStats;
  const bool guided = stats.skinEnabled && (stats.skinMode == 1 || stats.skinMode == 2);
  std::int32_t step = d->currentStep, fine = d->fineStep;
  const std::int32_t coarse = d->coarseStep;
  const std::int32_t sensitivity = d->config.effort;
  const std::int32_t coarse15 = (coarse * 1536 + 512) >> 10;
  // Negative effort coarsens the steps, up to 1.5 times the coarse step. With coarse 8 the upper
  // end is 12, so a guided scan at -60 uses 10 for both steps. Between -39 and -1 a guided scan
  // moves only the fine step toward the coarse one. Zero or more leaves the detector's steps
  // unchanged.
  if (sensitivity < 0) {
    if (guided) {
      if (sensitivity < -79) {
        fine = step = coarse15;
      } else if (sensitivity <= -41) {
        step = coarse + (sensitivity + 40) * (coarse15 - coarse) / -40;
        fine = step;
      } else if (sensitivity == -40) {
        fine = coarse;
      } else {
        fine += (coarse - fine) * sensitivity / -40;
      }
    } else {
      step = sensitivity < -79 ? coarse15 : coarse + (coarse15 - coarse) * sensitivity / -80;
    }
  }

  // The margin on all sides keeps the shifted scale A probes inside the rectangle.
  scan.firstCol = rect->x + scan.g + 1;
  scan.lastCol = rect->x + rect->width - 1 - scan.W - scan.g;
  scan.firstRow = rect->y + scan.g + 1;
  scan.lastRow = rect->y + rect->height - 1 - scan.W - scan.g;
  scan.q = step > scan.g ? step : scan.g;
  if (scan.lastCol - scan.firstCol - 1 <= 0 || scan.lastRow - scan.firstRow - 1 <= 0)
    return 0;
  const std::int32_t cols = (scan.lastCol - scan.firstCol - 1) / scan.q;
  const std::int32_t rows = (scan.lastRow - scan.firstRow - 1) / scan.q;
  // Besides ending tiny scans early, this protects the division and remainder by cols below.
  if (cols == 0 || rows == 0)
    return 0;
  // Splits the skip count into a grid position: with 10 columns, 23 means row 2, column 3.
  scan.startCol = scan.firstCol + scan.q * (skip % cols);
  scan.startRow = scan.firstRow + scan.q * (skip / cols);
  if (scan.startRow > scan.lastRow || scan.startCol > scan.lastCol)
    return 0;
  const std::int64_t windows = std::int64_t(cols) * rows;
  // The sum is formed in 64 bits because callers pass INT_MAX as budget; a budget reaching the end
  // of the grid turns into no limit.
  const std::int64_t endIndex = std::int64_t(skip) + budget < windows ? std::int64_t(skip) + budget : -1;

  scan.refineStep = (scaleA + 512) >> 10;
  scan.refineStep = scan.refineStep > 0 ? scan.refineStep : 1;
  scan.colStep = scan.rowStep = scan.q;
  if (guided) {
    const std::int32_t u =
        tracking ? std::int32_t(stats.skinRatio) : std::int32_t(stats.skinRatio) / stats.skinMode;
    const std::int32_t s1 = (scaleA + 512) >> 10;
    const std::int32_t m = fine > s1 ? fine : s1;
    // Blends between the finest step s1 and the grid step q by the skin ratio, so little skin
    // means a denser walk. With s1 = 2, q = 10 and u = 512 the column step is 6; rows use three
    // quarters of u and get 5. Neither drops below m.
    const std::int32_t colStep = s1 + ((u * (scan.q - s1) + 512) >> 10);
    const std::int32_t rowStep = s1 + ((((u * 768 + 512) >> 10) * (scan.q - s1) + 512) >> 10);
    scan.colStep = colStep > m ? colStep : m;
    scan.rowStep = rowStep > m ? rowStep : m;
    scan.gridFactor = 1024 / scan.q;
    scan.bitmapRows = (((scan.lastRow - scan.startRow) * scan.gridFactor + 512) >> 10) + 1;
    const std::int32_t gridColumns = (((scan.lastCol - scan.startCol) * scan.gridFactor + 512) >> 10) + 1;
    scan.bitmapRowBytes = (gridColumns + 7) / 8;
    const std::uint32_t bytes = std::uint32_t(scan.bitmapRows) * std::uint32_t(scan.bitmapRowBytes);
    scan.bitmap = static_cast<std::uint8_t *>(Beauty_Alloc(d->allocator, bytes));
    if (!scan.bitmap)
      return FaceStatus_OutOfMemory;
    std::memset(scan.bitmap, 0, bytes);
    const std::int32_t half = (scaleA * base) >> 11;
    // The skin map has half the picture's resolution, so both side and position are halved. The
    // needed sum is the window's area there times the threshold, taken as a fraction of 65536.
    const std::int64_t need = std::int64_t(half) * half * stats.activeThreshold / 65536;
    for (std::int32_t gr = 0; gr < scan.bitmapRows; ++gr) {
      for (std::int32_t gc = 0; gc < gridColumns; ++gc) {
        const std::int32_t x = scan.startCol + gc * scan.q, y = scan.startRow + gr * scan.q;
        const std::int64_t sum = skinSum(d, (x - 1) / 2, (y - 1) / 2, half);
        // The first test drops windows that leave the skin map, which skinSum reports as -1.
        if (sum >= 0 && sum >= need)
          scan.bitmap[std::ptrdiff_t(gr) * scan.bitmapRowBytes + (gc >> 3)] |= std::uint8_t(1u << (gc & 7));
      }
    }
  }

  scan.stateA = scaleState(d, scaleA);
  scan.stateB = scaleState(d, scaleB);
  scan.dA = scan.g >> 1;
  const std::int32_t dB = (scan.WB * 49 + 512) >> 11;
  scan.dB = dB > 1 ? dB : 1;
  scan.overlapLimit = std::int32_t((std::int64_t(scan.W) * scan.W * 205 + 512) >> 10);
  scan.largestSide = d->imageWidth > d->imageHeight ? d->imageWidth : d->imageHeight;

  // Each candidate overwrites angle and pose, so they are saved here and put back after the scan.
  // The scale fields are not restored and keep the values applied last.
  const std::int32_t savedAngle = d->scanAngle, savedPose = d->scanPose;
  scan.prepareEntries();
  const std::int32_t result = scan.run(endIndex, cols);
  d->scanAngle = savedAngle;
  d->scanPose = savedPose;
  // Every way out of run comes back through here, so the bitmap is released after errors and early
  // ends too.
  Beauty_Free(d->allocator, scan.bitmap);
  return result;
}

// The scale list holds pairs, those for base size 22 first and those for 14 after them; an odd
// last scale is ignored.
std::int32_t FaceDetector_ScanAllScales(FaceDetector *d) {
  const std::int32_t pairs = d->scaleCount / 2;
  const std::int32_t pairs22 = d->scaleCount22 / 2;
  const FaceDetectorSkinStats &stats = d->imageStats;
  for (std::int32_t k = 0; k < pairs; ++k) {
    d->baseSize = k < pairs22 ? 22 : 14;
    d->scanAngle = 0;
    d->scanPose = 0;
    d->candidateThreshold = 350;
    const std::int32_t scaleA = d->scales[2 * k], scaleB = d->scales[2 * k + 1];
    DetectorRegion rect = d->scanRegion;
    const std::int32_t window = (d->baseSize * scaleA + 512) >> 10;
    // In these two lighting modes small windows are dropped by emptying the rectangle, which makes
    // ScanScale return 0 at once. The pair still reaches the progress call, so its share of the
    // work is reported.
    if ((stats.lightingMode == 1 || stats.lightingMode == 2) && window <= (stats.lumaMedian >= 10 ? 10 : 30))
      rect.width = rect.height = 0;
    const std::int32_t result = FaceDetector_ScanScale(d, scaleA, scaleB, &rect, INT_MAX, 0);
    if (result != 0)
      return result;
    if (d->progress(d->progressData, 1, d->pairWork[k]))
      return FaceStatus_DetectorFailed;
    if (d->config.faceListLimit > 0 && d->facesAdded >= d->config.faceListLimit)
      return 0;
  }
  return 0;
}

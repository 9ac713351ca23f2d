/*
 * Fills in the six inner lip landmarks, 62 to 67, and then adjusts the outer lips. For each
 * prepared face Beauty_PrepareFaceRegions tries the curves of the analysed mouth record first,
 * then the opening measured between the outer lips, and lets splines through the lip corners place
 * whatever is still zero. A zero coordinate serves as the mark for a point not yet placed, so the
 * steps can hand over a partly filled set. The outer lips come last because the inner points are
 * derived from them.
 */
#include "faceengine/analysis/innerlips.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "faceengine/analysis/analysisstages.h"
#include "faceengine/analysis/cubicspline.h"
#include "faceengine/analysis/facepreparation.h"
#include "faceengine/analysis/lipopening.h"
#include "faceengine/analysis/mouthanalysis.h"
#include "faceengine/analysis/mouthregion.h"
#include "faceengine/analysis/outerlips.h"
#include "faceengine/analysis/outerlipsnarrow.h"
#include "faceengine/kit/rectgeometry.h"

namespace {

// Outer lip pairs and the inner points that belong to them.
constexpr std::int32_t kPairs[3][2] = {{33, 42}, {35, 41}, {37, 40}};

// Landmarks 32 and 38 are the ends of both lip splines. If they are farther apart in x than in y,
// positions run along x; otherwise, a tie included, x and y swap roles throughout.
bool lyingAcross(const VTL_POINT *p) {
  return std::abs(p[32].y - p[38].y) < std::abs(p[32].x - p[38].x);
}

bool hasBoth(const BeautyFace &face) {
  return face.eyeBox1.width != 0 && face.eyeBox1.height != 0 && face.eyeBox2.width != 0 &&
         face.eyeBox2.height != 0;
}

// Divides by the grid step with rounding instead of truncation: 101 at a step of 3 gives 34, not
// 33.
std::int32_t toGrid(std::int32_t v, std::int32_t step) {
  return static_cast<std::int32_t>(Beauty_RoundShift(static_cast<std::int64_t>(v) * 1024 / step, 10));
}

// Sorts n knots by a and carries b along; both arrays count from 1. Equal positions are first
// pushed apart, since a spline divides by the distance between neighbouring knots. The pass
// repeats because a push can create a new tie: 5, 5, 6 becomes 5, 6, 6 and then 5, 6, 7.
void orderKnots(std::int64_t *a, std::int64_t *b, std::int32_t n) {
  for (bool changed = true; changed;) {
    changed = false;
    for (std::int32_t j = 1; j <= n - 1; ++j)
      for (std::int32_t i = j + 1; i <= n; ++i)
        if (a[i] == a[j]) {
          a[i] = a[j] + 1;
          changed = true;
        }
  }
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (std::int32_t i = 1; i < n; ++i)
      if (a[i] > a[i + 1]) {
        std::swap(a[i], a[i + 1]);
        std::swap(b[i], b[i + 1]);
        swapped = true;
      }
  }
}

// The measured opening curves of one face (image coordinates, mw points each) into the inner lip points.
// false when any step finds nothing; the corner splines then place them.
bool measuredPoints(BeautyLibrary *library, const BeautyFace &scaled, const BeautyFaceAnalysis &entry,
                    VTL_POINT *landmarks) {
  const BeautyImage &image = library->bound.region.image;
  FaceAllocator *allocator = library->allocator;
  const std::int32_t width = static_cast<std::int32_t>(image.width), height = static_cast<std::int32_t>(image.height);
  // The grid of the face's mouth record, so that its columns are the record's columns.
  BeautyMouthGrid grid{};
  if (!Beauty_MouthGridOfRecord(scaled, entry.mouth, width, height, &grid))
    return false;
  const std::int32_t d = grid.step, angle = grid.angle;
  const BeautyPoint centre = grid.mouthCentre;
  const std::int32_t mw = grid.mouthSize.x, mh = grid.mouthSize.y;
  const std::int32_t *gridCentre = grid.centre, *gridSize = grid.size;
  const std::int32_t gridFace = toGrid(scaled.rect.width, d);
  if (mw < 1 || gridSize[0] < 1 || gridSize[1] < 1)
    return false;
  // Both planes are owned here and released on the failure path too, as either may have been
  // allocated by then.
  std::uint8_t *luma = nullptr, *chroma = nullptr;
  if (Beauty_AnalyseMouthRegion(&library->allocator, &image, gridCentre, gridSize, angle, d, &luma, &chroma) !=
      FaceStatus_Ok) {
    Beauty_Free(allocator, luma);
    Beauty_Free(allocator, chroma);
    return false;
  }
  const std::int32_t w = gridSize[0], h = gridSize[1];
  // One block holds four runs: the upper and lower curve at grid width w, then both again at mouth
  // width mw.
  auto *ints = static_cast<std::int32_t *>(
      Beauty_Alloc(allocator, Beauty_AllocSize(2 * std::uint64_t(w) + 2 * std::uint64_t(mw), 4)));
  auto *curves = static_cast<BeautyPoint *>(Beauty_Alloc(allocator, Beauty_AllocSize(2 * std::uint64_t(mw), 8)));
  auto *mask = static_cast<std::uint8_t *>(Beauty_Alloc(allocator, Beauty_AllocSize(w, h)));
  // Stays in place when one of the three allocations fails, so the search is skipped and the
  // shared clean-up below still runs.
  FaceEngineStatus status = FaceStatus_OutOfMemory;
  if (ints && curves && mask)
    status = Beauty_FindMouthOpening(&library->allocator, &gridFace, gridSize, luma, chroma, &entry.mouth, mask,
                                     ints, ints + w);
  Beauty_Free(allocator, mask);
  Beauty_Free(allocator, luma);
  Beauty_Free(allocator, chroma);
  if (status == FaceStatus_Ok) {
    std::int32_t *upper = ints, *lower = ints + w, *upperM = lower + w, *lowerM = upperM + mw;
    // Curve rows are counted in grid steps and have to become pixels before the columns are
    // stretched from w to mw; at a step of 2, row 7 becomes 14.
    for (std::int32_t i = 0; i < 2 * w; ++i)
      ints[i] *= d;
    Beauty_ResampleIntArray(upper, w, upperM, mw);
    Beauty_ResampleIntArray(lower, w, lowerM, mw);
    BeautyPoint *upperCurve = curves, *lowerCurve = curves + mw;
    for (std::int32_t i = 0; i < mw; ++i) {
      // Column i and its row are offsets from the upper left of the levelled mouth box. With
      // centre (200, 300), a box of 80 by 40 and row 14, the first point is (160, 294). Turning by
      // -angle afterwards brings the curve back onto the tilted mouth in the image.
      upperCurve[i] = {centre.x - mw / 2 + i, centre.y - mh / 2 + upperM[i]};
      lowerCurve[i] = {centre.x - mw / 2 + i, centre.y - mh / 2 + lowerM[i]};
    }
    Beauty_RotatePointsAbout(upperCurve, mw, centre, -angle, upperCurve);
    Beauty_RotatePointsAbout(lowerCurve, mw, centre, -angle, lowerCurve);
    // Each outer pair yields one upper point (62 to 64) and one lower point (65 to 67). A point
    // that is not placed stays zero for the splines, so success here does not mean that all six
    // are set.
    for (int k = 0; k < 3; ++k)
      Beauty_InnerLipPointPair(landmarks, kPairs[k][0], kPairs[k][1], mw, upperCurve, lowerCurve,
                               &landmarks[62 + k], &landmarks[65 + k]);
  }
  Beauty_Free(allocator, ints);
  Beauty_Free(allocator, curves);
  return status == FaceStatus_Ok;
}

// Fills the inner points still unset from the splines through the knots; -3 when a spline fails.
FaceEngineStatus splinePoints(BeautyLibrary *library, VTL_POINT *p) {
  const bool across = lyingAcross(p);
  BeautyPoint knots[2][5];
  std::int32_t counts[2] = {0, 0};
  // Each side has the two lip corners as end knots and up to three placed inner points between
  // them, so 2 to 5 knots. When nothing was placed, both sides have the same two knots and the
  // upper and lower points coincide, as on closed lips.
  for (int side = 0; side < 2; ++side) {
    knots[side][counts[side]++] = {p[32].x, p[32].y};
    for (int k = 0; k < 3; ++k) {
      const VTL_POINT &q = p[62 + 3 * side + k];
      if (q.x != 0 && q.y != 0)
        knots[side][counts[side]++] = {q.x, q.y};
    }
    knots[side][counts[side]++] = {p[38].x, p[38].y};
  }
  // Six slots for at most five knots, because the spline arrays count from 1.
  std::int64_t xs[2][6], ys[2][6], y2[2][6];
  // Both splines are set up before the first point is written, so a failure returns with the
  // landmarks unchanged.
  for (int side = 0; side < 2; ++side) {
    if (across)
      Beauty_SplineKnotsByX(knots[side], xs[side], ys[side], counts[side]);
    else
      Beauty_SplineKnotsByY(knots[side], xs[side], ys[side], counts[side]);
    const std::int64_t *abscissas = across ? xs[side] : ys[side];
    const std::int64_t *values = across ? ys[side] : xs[side];
    const FaceEngineStatus status = Beauty_SplineInit(&library->allocator, abscissas, values, counts[side], y2[side]);
    if (status != FaceStatus_Ok)
      return status;
  }
  for (int side = 0; side < 2; ++side) {
    const std::int64_t *abscissas = across ? xs[side] : ys[side];
    const std::int64_t *values = across ? ys[side] : xs[side];
    for (int k = 0; k < 3; ++k) {
      VTL_POINT &q = p[62 + 3 * side + k];
      if (q.x != 0)
        continue;
      const VTL_POINT &a = p[kPairs[k][0]], &b = p[kPairs[k][1]];
      if (across) {
        // The point sits at the middle of its outer pair along the mouth; the spline supplies the
        // other coordinate, which starts at the pair's middle.
        const std::int64_t x = (a.x + b.x) / 2;
        std::int64_t y = (a.y + b.y) / 2;
        Beauty_SplineEval(abscissas, values, y2[side], counts[side], x, &y);
        q = {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
      } else {
        const std::int64_t y = (a.y + b.y) / 2;
        std::int64_t x = (a.x + b.x) / 2;
        Beauty_SplineEval(abscissas, values, y2[side], counts[side], y, &x);
        q = {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
      }
    }
  }
  return FaceStatus_Ok;
}

// Answers two questions for Beauty_PrepareFaceRegions: whether an earlier call has already filled
// the inner lip, and whether a measuring step has placed anything. One non-zero coordinate is
// enough to end it.
bool unset(const VTL_POINT *p) {
  for (int k = 62; k <= 67; ++k)
    if (p[k].x != 0 || p[k].y != 0)
      return false;
  return true;
}

} // namespace

void Beauty_InnerLipPointPair(VTL_POINT *landmarks, std::int32_t upperIndex, std::int32_t lowerIndex, std::int32_t n,
                              const BeautyPoint *upperCurve, const BeautyPoint *lowerCurve, VTL_POINT *upperOut,
                              VTL_POINT *lowerOut) {
  if (!landmarks || !upperOut || !lowerOut)
    return;
  const VTL_POINT a = landmarks[upperIndex], b = landmarks[lowerIndex];
  // A zero coordinate marks a landmark that was not located, so the pair is left to the splines.
  if (a.x == 0 || a.y == 0 || b.x == 0 || b.y == 0)
    return;
  const bool across = lyingAcross(landmarks);
  // Across: the mean y of the curve points near the pair's middle x; else the roles swap.
  const std::int32_t middle = across ? (a.x + b.x) / 2 : (a.y + b.y) / 2;
  // A tenth of the pair's gap. For (100, 200) and (104, 260) the middle is 102 and the tolerance
  // 6, so curve points at x 97 to 107 are averaged. A gap below 10 gives 0, and with the strict
  // comparison no point matches.
  const std::int32_t tolerance = across ? std::abs(a.y - b.y) / 10 : std::abs(a.x - b.x) / 10;
  const std::int32_t low = across ? std::min(a.y, b.y) : std::min(a.x, b.x);
  const std::int32_t high = across ? std::max(a.y, b.y) : std::max(a.x, b.x);
  auto mean = [&](const BeautyPoint *curve) {
    std::int64_t sum = 0, count = 0;
    for (std::int32_t i = 0; curve && i < n; ++i) {
      const std::int32_t along = across ? curve[i].x : curve[i].y;
      if (std::abs(along - middle) < tolerance) {
        sum += across ? curve[i].y : curve[i].x;
        ++count;
      }
    }
    return count == 0 ? std::int32_t(0) : static_cast<std::int32_t>(sum / count);
  };
  const std::int32_t u = mean(upperCurve), l = mean(lowerCurve);
  // A mean counts when it lies strictly between the two outer points; in the example, 225 gives
  // (102, 225). Otherwise the output keeps its old value. This also drops the 0 of an empty mean
  // as long as the outer coordinates are positive.
  auto place = [&](std::int32_t v, VTL_POINT *out) {
    if (v > low && v < high)
      *out = across ? VTL_POINT{middle, v} : VTL_POINT{v, middle};
  };
  place(u, upperOut);
  place(l, lowerOut);
}

// Needs n + 1 slots in xs and ys, as slot 0 is not written. The points are copied, so the
// tie-breaking in orderKnots does not alter the landmarks.
std::int32_t Beauty_SplineKnotsByX(const BeautyPoint *points, std::int64_t *xs, std::int64_t *ys, std::int32_t n) {
  for (std::int32_t i = 1; i <= n; ++i) {
    xs[i] = points[i - 1].x;
    ys[i] = points[i - 1].y;
  }
  orderKnots(xs, ys, n);
  return n;
}

// The counterpart for a mouth running down the image: y is made distinct and sorted, and x
// follows.
std::int32_t Beauty_SplineKnotsByY(const BeautyPoint *points, std::int64_t *xs, std::int64_t *ys, std::int32_t n) {
  for (std::int32_t i = 1; i <= n; ++i) {
    xs[i] = points[i - 1].x;
    ys[i] = points[i - 1].y;
  }
  orderKnots(ys, xs, n);
  return n;
}

void Beauty_RotatePointsAbout(const BeautyPoint *src, std::int32_t n, BeautyPoint centre, std::int32_t angle,
                              BeautyPoint *dst) {
  // measuredPoints passes the same array as source and target, which works because each step
  // touches a single index.
  for (std::int32_t i = 0; i < n; ++i)
    Beauty_RotatePoint(src[i], centre, &dst[i], angle);
}

FaceEngineStatus Beauty_PrepareFaceRegions(BeautyLibrary *library, BeautyFaceWork *records, std::int32_t count,
                                           std::uint32_t scaleX, std::uint32_t scaleY) {
  if (!library || !records || count <= 0)
    return FaceStatus_NothingFound;
  FaceEngineStatus result = FaceStatus_NothingFound;
  const BeautyImage &image = library->bound.region.image;
  const BeautyFaceAnalysis *cache = Beauty_AnalysisCache(library);
  for (std::int32_t i = 0; i < count; ++i) {
    BeautyFaceWork &work = records[i];
    VTL_POINT *p = work.face.landmarks;
    // Without room for the inner lip there is nowhere to write it.
    if (!work.prepared || !p || work.face.landmarkCount < BeautyLandmarksWithInnerLip)
      continue;
    // May stay null when the face has no cache entry; the test for measurable checks it before
    // reading the mouth record.
    const BeautyFaceAnalysis *entry = nullptr;
    for (std::int32_t k = 0; cache && k < library->cacheCount && !entry; ++k)
      if (cache[k].faceId == work.face.id)
        entry = &cache[k];
    // The outer lips widen on every call: the landmarks come back as located for every beautify call.
    if (!unset(p)) {
      Beauty_WidenOuterLips(&library->allocator, &image, p);
      Beauty_NarrowUpperLip(&library->allocator, &image, p);
      result = FaceStatus_Ok;
      continue;
    }
    const BeautyFace scaled =
        Beauty_ScaledFaceCopy(work.face, static_cast<std::int32_t>(scaleX), static_cast<std::int32_t>(scaleY));
    // The mouth record is usable when its analysis is done, both lips and the mouth line are
    // present and the corners are in order. The face must also be active and have two non-empty
    // eye boxes that fit the image. If any of this is missing, the face still gets its points from
    // the steps below.
    const bool measurable =
        Beauty_IntersectRects(&scaled.rect, &scaled.eyeBox1, &scaled.eyeBox2, static_cast<std::int32_t>(image.width),
                              static_cast<std::int32_t>(image.height)) &&
        Beauty_ImageIsValid(&image) && entry && entry->mouth.done == 1 && entry->mouth.upperLip &&
        entry->mouth.lowerLip && entry->mouth.mouthLine && entry->mouth.leftCorner < entry->mouth.rightCorner &&
        work.active && hasBoth(scaled);
    // The result is not needed: the test of the points below shows whether anything was placed.
    if (measurable)
      measuredPoints(library, scaled, *entry, p);
    // Without the mouth lines, the opening between the outer lips keeps open lips apart.
    if (unset(p))
      Beauty_MeasureLipOpening(&library->allocator, &image, p);
    const FaceEngineStatus status = splinePoints(library, p);
    // A failed spline ends the whole call: faces before this one keep their new landmarks, and
    // later ones are not processed.
    if (status != FaceStatus_Ok)
      return status;
    // After the inner lips, which are measured between the outer points as located.
    Beauty_WidenOuterLips(&library->allocator, &image, p);
    Beauty_NarrowUpperLip(&library->allocator, &image, p);
    result = FaceStatus_Ok;
  }
  return result;
}

/*
 * Scores one square window of the picture, at the scale, roll and pose held in the detector, from
 * the integrals of its luma and squared luma. A window is first checked against the scan region,
 * then measured for contrast, and may then have its pose side or roll corrected; only after that
 * are the orientation, the evaluator geometry and the model chosen, because they depend on the
 * corrected values. The cascade then runs through a prepared plan if there is one, or directly.
 * Contrast and corrected angles stay on the detector, so the result of a call can depend on the
 * calls before it.
 */
#include "faceengine/detector/windowevaluation.h"

#include <cmath>

#include "faceengine/detector/cascadeplan.h"
#include "faceengine/detector/facedetector.h"
#include "faceengine/detector/turnedwindows.h"

namespace {

constexpr int None = -1;

// Evaluator geometry of each orientation index for pose 0.
constexpr int kFrontalSets[24] = {
    EvaluatorIdentity,   None, EvaluatorMirroredX,      EvaluatorMirroredX,  EvaluatorRotated90,  None,
    EvaluatorRotated90,  None, EvaluatorAntiTransposed, EvaluatorRotated180, EvaluatorRotated180, None,
    EvaluatorRotated180, None, EvaluatorMirroredY,      EvaluatorRotated270, EvaluatorRotated270, None,
    EvaluatorRotated270, None, EvaluatorTransposed,     EvaluatorIdentity,   EvaluatorIdentity,   None,
};

// For the other poses, at 2 o (+1 when the pose is negative); only the upright orientations exist.
int poseSet(int orientation, bool negative) {
  // Only the orientation indices of rolls 0, 90, 180 and 270 have a geometry here; a negative pose
  // takes the mirrored counterpart.
  switch (orientation) {
  case 0:
    return negative ? EvaluatorMirroredX : EvaluatorIdentity;
  case 6:
    return negative ? EvaluatorAntiTransposed : EvaluatorRotated90;
  case 12:
    return negative ? EvaluatorMirroredY : EvaluatorRotated180;
  case 18:
    return negative ? EvaluatorTransposed : EvaluatorRotated270;
  default:
    return None;
  }
}

// A view of an integral whose origin is the entry one up and one left of the window's first pixel,
// so offsets 0 to side span the whole window without a special case at its edge.
struct Window {
  const std::uint32_t *origin;
  std::int32_t stride;
  std::int32_t box(std::int32_t x0, std::int32_t x1, std::int32_t y0, std::int32_t y1) const {
    // The corners are combined unsigned, so an integral that wrapped past 2^32 still gives the
    // right difference as long as the box's own sum fits in 31 bits.
    return std::int32_t(origin[y1 * stride + x1] - origin[y1 * stride + x0] - origin[y0 * stride + x1] +
                        origin[y0 * stride + x0]);
  }
  // Upper left and lower right quarters about (cx, cy) minus the other two: positive when that
  // diagonal is the brighter one.
  std::int32_t quad(std::int32_t cx, std::int32_t cy, std::int32_t hx, std::int32_t hy) const {
    return box(cx - hx, cx, cy - hy, cy) + box(cx, cx + hx, cy, cy + hy) - box(cx, cx + hx, cy - hy, cy) -
           box(cx - hx, cx, cy, cy + hy);
  }
  // In the strip of width h that ends at x, the part above cy minus the part below it.
  std::int32_t col(std::int32_t x, std::int32_t cy, std::int32_t hy, std::int32_t h) const {
    return box(x - h, x, cy - hy, cy) - box(x - h, x, cy, cy + hy);
  }
  // In the strip of height h that ends at y, the part left of cx minus the part right of it.
  std::int32_t row(std::int32_t cx, std::int32_t y, std::int32_t hx, std::int32_t h) const {
    return box(cx - hx, cx, y - h, y) - box(cx, cx + hx, y - h, y);
  }
  // Whole band minus three times its middle third; passes when not negative.
  bool band(std::int32_t x0, std::int32_t x1, std::int32_t y0, std::int32_t y1, std::int32_t mx0,
            std::int32_t mx1, std::int32_t my0, std::int32_t my1) const {
    // This holds when the middle third is no brighter on average than the whole band.
    return box(x0, x1, y0, y1) - 3 * box(mx0, mx1, my0, my1) >= 0;
  }
};

bool insideRegion(const FaceDetector *d, std::int32_t x, std::int32_t y, std::int32_t side) {
  const DetectorRegion &r = d->scanRegion;
  // The bounds are strict because a box also reads the entry at x + side: in a region of width 100
  // from 0, side 22 allows x up to 77, and the last entry read is 99.
  return x >= r.x && y >= r.y && x < r.x + r.width - side && y < r.y + r.height - side;
}

// The integer square root, as FaceDetector_ISqrt gives it, from the rounded double root: below 2^32
// a root that is no integer lies further below the next one than half its last place, so the
// rounding never reaches it.
std::uint32_t exactRoot(std::uint32_t v) {
  return std::uint32_t(std::sqrt(double(v)));
}

// 1024 / standard deviation of the window, or -1 when its contrast is out of range.
std::int32_t normaliser(const FaceDetector *d, const Window &sums, const Window &squares, std::int32_t side) {
  const std::uint32_t A = std::uint32_t(side) * std::uint32_t(side);
  const std::uint32_t S = std::uint32_t(sums.box(0, side, 0, side));
  const std::uint32_t Q = std::uint32_t(squares.box(0, side, 0, side));
  const std::uint32_t m = S >> 10;
  // This is area times the sum of squares minus the squared sum, all over 2^20, which equals (area
  // * deviation / 1024) squared. The product is shifted in two parts, before and after the
  // multiplication, to limit its size.
  const std::uint32_t v = (((Q >> d->varianceShiftA) * (A >> 2)) >> d->varianceShiftB) - m * m;
  // Both sides grow with the squared area, so this sets one least deviation for every window size;
  // a contrast shift of 14 asks for more than 8. Passing it also means v is above 0, so the
  // division below has a root of at least 1.
  const std::uint64_t limit = (std::uint64_t(A) * A) >> d->imageStats.contrastShift;
  if (!(std::uint64_t(v) > limit))
    return -1;
  // Side 100 with deviation 16 gives v of about 24414, root 156 and 10000 / 156 = 64, which is
  // 1024 / 16. Requiring at least 14 turns away deviations above roughly 73.
  const std::uint32_t g = A / exactRoot(v);
  return g >= 14 ? std::int32_t(g) : -1;
}

// Decides the side of a profile pose and may refine an upright roll, from fixed box differences.
void refinePoseAndRoll(FaceDetector *d, const Window &w, std::int32_t side) {
  const std::int32_t s = d->scanScale;
  // The offsets are in units of the 22-unit base window, scaled to pixels, with 11 as its centre;
  // the function therefore suits base 22 only.
  auto dk = [s](std::int32_t k) { return (s * k) >> 10; };
  const std::int32_t h = s >> 10;
  const std::int32_t angle = d->scanAngle;
  const std::int32_t d4 = dk(4), d6 = dk(6), d8 = dk(8), d9 = dk(9), d11 = dk(11), d17 = dk(17), d18 = dk(18),
                     d20 = dk(20);
  const std::int32_t pose = d->scanPose;
  if (pose == 45 || pose == -45) {
    std::int32_t T = 0;
    // A half turn leaves the diagonal contrast as it is, so 0 and 180 share one formula. A quarter
    // turn swaps the diagonals and the two half sizes, hence the minus sign below.
    if (angle == 0 || angle == 180)
      T = w.quad(d11, d11, d4, d8);
    else if (angle == 90 || angle == -90)
      T = -w.quad(d11, d11, d8, d4);
    const bool known = angle == 0 || angle == 180 || angle == 90 || angle == -90;
    // The incoming sign is not used: the contrast alone picks the side, and a tie or a roll that
    // is no quarter turn gives 45.
    d->scanPose = known && T < 0 ? -45 : 45;
    return;
  }
  if (pose == 90 || pose == -90) {
    std::int32_t T = 0;
    bool known = true;
    // The strip follows the edge that is the top of the face: the top edge at 0, right at 90,
    // bottom at 180 and left at -90. The signs keep the same half of the face positive.
    if (angle == 0)
      T = w.row(d11, h, d8, h);
    else if (angle == -90)
      T = -w.col(h, d11, d8, h);
    else if (angle == 90)
      T = w.col(side, d11, d8, h);
    else if (angle == 180)
      T = -w.row(d11, side, d8, h);
    else
      known = false;
    // Here a tie or another roll falls to -90, unlike the half profile, which falls to its
    // positive side.
    d->scanPose = known && T > 0 ? 90 : -90;
    return;
  }
  // Roll is refined for frontal windows only, and below 31 pixels only when the detector asks for
  // it.
  if (pose != 0 || !(d->rollRefinement || side >= 31))
    return;
  if (angle == 0 || angle == 180) {
    // The band lies across the upper part of an upright face, rows 2 to 6 in base units, or rows
    // 16 to 20 when it is upside down. If its middle third is brighter than the band's average,
    // the roll stays as it is.
    const std::int32_t top = angle == 0 ? d6 : d20;
    if (!w.band(d9 - d4, d9 + 2 * d4, top - d4, top, d9, d9 + d4, top - d4, top))
      return;
    const std::int32_t X = angle == 0 ? w.quad(d11, d4, d8, d4) : w.quad(d11, d18, d8, d4);
    const std::int32_t A = w.col(d17, d11, d4, h);
    const std::int32_t B = w.col(d6, d11, d4, h);
    // The strips at columns 17 and 6 must show opposite contrasts and the diagonal must agree with
    // them; only then does the roll move by 30 degrees, from 0 to -30 or 30, from 180 to 150 or
    // -150.
    if (A > 0 && B < 0 && X > 0)
      d->scanAngle = angle == 0 ? -30 : 150;
    else if (B > 0 && A < 0 && X < 0)
      d->scanAngle = angle == 0 ? 30 : -150;
  } else if (angle == 90 || angle == -90) {
    // The same test with rows and columns exchanged: the band is now columns 16 to 20 at 90 and 2
    // to 6 at -90, and the result lies 30 degrees to either side.
    const std::int32_t left = angle == 90 ? d20 : d6;
    if (!w.band(left - d4, left, d9 - d4, d9 + 2 * d4, left - d4, left, d9, d9 + d4))
      return;
    if (angle == 90) {
      const std::int32_t X = w.quad(d18, d11, d4, d8);
      const std::int32_t A = w.row(d11, d17, d4, h);
      const std::int32_t B = w.row(d11, d6, d4, h);
      if (B > 0 && A < 0 && X < 0)
        d->scanAngle = 60;
      else if (A > 0 && B < 0 && X > 0)
        d->scanAngle = 120;
    } else {
      const std::int32_t X = w.quad(d4, d11, d4, d8);
      const std::int32_t A = w.row(d11, d6, d4, h);
      const std::int32_t B = w.row(d11, d17, d4, h);
      if (A > 0 && B < 0 && X < 0)
        d->scanAngle = -120;
      else if (B > 0 && A < 0 && X > 0)
        d->scanAngle = -60;
    }
  }
}

const EvaluatorSet *setFor(std::int32_t orientation, std::int32_t pose) {
  // Angles of 353 degrees and more round past the last orientation; no model serves them.
  if (orientation >= 24)
    return nullptr;
  // A null result means that no geometry exists for this orientation and pose; both callers report
  // it as WindowOutside.
  const int index = pose == 0 ? kFrontalSets[orientation] : poseSet(orientation, pose < 0);
  return index == None ? nullptr : &FaceDetector_EvaluatorSets[index];
}

} // namespace

std::int32_t FaceDetector_OrientationIndex(std::int32_t angle) {
  // The scan's angles lie within a turn of 0.
  std::int32_t a = angle >= 0 && angle < 360 ? angle : angle < 0 && angle > -360 ? angle + 360 : angle % 360;
  // The remainder keeps the sign of a negative angle: -400 gives -40 and then 320.
  if (a < 0)
    a += 360;
  // Steps of 16 degrees would drift from the multiples of 15, so one is added from 240 on: 90
  // gives 6, 180 gives 12, 240 gives 16 and 270 gives 18. The sixteen allowed rolls land on the
  // entries of kFrontalSets that are not None.
  return ((a + 15) >> 4) + (a > 239 ? 1 : 0);
}

void FaceDetector_VarianceShifts(std::int32_t side, std::int32_t squareShift, std::int32_t *first,
                                 std::int32_t *second) {
  // The two shifts add up to 18 - squareShift, so moving bits from one to the other changes
  // precision but not scale. With squareShift 0, side 22 gives 0 and 18, side 100 gives 10 and 8.
  const std::uint32_t area = std::uint32_t(side) * std::uint32_t(side);
  std::int32_t bits = 0;
  for (std::uint32_t v = area; v; v >>= 1)
    ++bits;
  const std::int32_t G = 18 - squareShift;
  // The early shift grows with the area to hold the product in 32 bits: at side 100 the largest
  // sum of squares, 650250000, becomes 635009, and times 2500 it stays below 2^32.
  std::int32_t shift = 2 * bits - 18;
  shift = shift < 0 ? 0 : shift;
  *first = shift < G ? shift : G;
  *second = G - *first;
}

std::int32_t FaceDetector_EvaluateWindow(FaceDetector *d, std::int32_t x, std::int32_t y,
                                         std::int32_t flags) {
  const std::int32_t side = (d->scanScale * d->baseSize) >> 10;
  // The integrals are read from one entry up and left of the window, so it is this shifted corner
  // that has to lie in the region.
  const std::int32_t xs = x - 1, ys = y - 1;
  if (!insideRegion(d, xs, ys, side))
    return WindowOutside;
  const std::int32_t stride = d->integral.width;
  const std::ptrdiff_t at = std::ptrdiff_t(ys) * stride + xs;
  const Window sums{reinterpret_cast<const std::uint32_t *>(d->integral.data) + at, stride};
  const Window squares{reinterpret_cast<const std::uint32_t *>(d->squaredIntegral.data) + at, stride};
  // Without this flag the contrast of an earlier call is used again, so the caller must have
  // measured this same window before; a stored -1 also makes later calls return WindowFlat.
  if (flags & WindowNewNormaliser)
    d->lastNormaliser = normaliser(d, sums, squares, side);
  if (d->lastNormaliser < 0)
    return WindowFlat;
  if (!(flags & (WindowMainModel | WindowKeepPose)) && d->baseSize == 22)
    refinePoseAndRoll(d, sums, side);

  // This has to follow the refinement, which may have changed scanAngle and scanPose; the pose is
  // read again below for the same reason.
  const std::int32_t o = FaceDetector_OrientationIndex(d->scanAngle);
  d->orientationIndex = o;
  const EvaluatorSet *set = setFor(o, d->scanPose);
  const std::int32_t pose = d->scanPose;
  const int table = pose == 90    ? CascadePoseProfile
                    : pose == -90 ? CascadePoseProfileMirrored
                    : pose == 45  ? CascadePoseHalf
                    : pose == -45 ? CascadePoseHalfMirrored
                                  : CascadePoseFrontal;
  const CascadeModel *model =
      set ? d->models->slots[table][FaceDetector_CascadeSlot(o, flags & WindowMainModel, d->baseSize)]
          : nullptr;
  if (!model || !set)
    return WindowOutside;
  // The tilted kinds walk the upright tables over the window turned upright, with the upright
  // window's contrast, from windows of 31 pixels on, where the roll check that sends windows there is
  // sure enough to pay for the turn; tracking keeps to the models of its own angles.
  if (FaceDetector_IsTurnedKind(model))
    return (d->options & FaceDetectorOption_Tracking) || side < TurnedWindowMinSide
               ? WindowOutside
               : FaceDetector_EvaluateTurnedWindow(d, x, y, side, model);
  // Whole pixels per base unit, rounded down: a scale of 2560 gives 2.
  const std::int32_t unit = d->scanScale >> 10;
  const WindowContext context{sums.origin,
                              stride,
                              d->scanScale,
                              d->scanAngle,
                              unit,
                              unit * stride,
                              d->baseSize,
                              d->lastNormaliser,
                              d->areaNormaliser,
                              d->tolerance,
                              set};
  // Without a plan the same context goes to the direct evaluation, so a missing plan does not fail
  // the window.
  if (CascadePlan *plan = FaceDetector_FindPlan(&d->plans, d->allocator, &context, model))
    return FaceDetector_WalkPlan(d->plans, plan, &context, model);
  return FaceDetector_EvaluateCascade(&context, model);
}

// Scores a window with the eye model at the detector's present roll and pose, without refining
// either. It writes orientationIndex, and its contrast stays local so that lastNormaliser still
// belongs to the last face window measured.
std::int32_t FaceDetector_EvaluateEyeWindow(FaceDetector *d, std::int32_t x, std::int32_t y) {
  const std::int32_t side = (d->scanScale * d->baseSize) >> 10;
  const std::int32_t xs = x - 1, ys = y - 1;
  if (!insideRegion(d, xs, ys, side))
    return WindowOutside;
  const std::int32_t stride = d->integral.width;
  const std::ptrdiff_t at = std::ptrdiff_t(ys) * stride + xs;
  const Window sums{reinterpret_cast<const std::uint32_t *>(d->integral.data) + at, stride};
  const Window squares{reinterpret_cast<const std::uint32_t *>(d->squaredIntegral.data) + at, stride};
  const std::int32_t g = normaliser(d, sums, squares, side);
  if (g < 0)
    return WindowFlat;
  const std::int32_t o = FaceDetector_OrientationIndex(d->scanAngle);
  d->orientationIndex = o;
  const EvaluatorSet *set = setFor(o, d->scanPose);
  // One eye model serves every orientation; the evaluator set alone adapts it to the roll.
  const CascadeModel *model = d->models->eye;
  if (!model || !set)
    return WindowOutside;
  const std::int32_t unit = d->scanScale >> 10;
  // The tolerance is fixed at 0 here, whereas face windows take the detector's.
  const WindowContext context{
      sums.origin,       stride, d->scanScale, d->scanAngle, unit, unit * stride, d->baseSize, g,
      d->areaNormaliser, 0,      set};
  if (CascadePlan *plan = FaceDetector_FindPlan(&d->plans, d->allocator, &context, model))
    return FaceDetector_WalkPlan(d->plans, plan, &context, model);
  return FaceDetector_EvaluateCascade(&context, model);
}

/*
 * Moves the mesh nodes that lie on the lower part of each face sideways, away from the line midway
 * between the eyes. Each node is rotated into an upright face frame, shifted there by the product
 * of a side weight, a profile across the face and a curve down it, and rotated back. Faces are
 * handled in turn on the same arrays, so where two overlap the later one starts from nodes already
 * moved. The library's verticalReach collects the largest vertical move over the faces.
 */
#include "faceengine/shape/slimdisplacement.h"

#include <algorithm>
#include <cstdlib>

#include "faceengine/kit/fixedpoint.h"
#include "faceengine/kit/mathtables.h"
#include "faceengine/kit/rectgeometry.h"
#include "faceengine/shape/slimframe.h"

namespace {

const std::int32_t kVerticalControl[16] = {0, 61, 123, 184, 246, 358, 492, 645, 768, 840, 891, 942, 983, 1004, 1014, 1024};
const std::int32_t kProfileControl[17] = {0, 102, 184, 256, 358, 512, 666, 799, 881, 973, 1024, 942, 870, 758, 481, 256, 0};

// |sin| of 5 k degrees in percent, rounded half up.
const std::int32_t kSinPercent[37] = {0,  9,  17, 26, 34, 42, 50, 57, 64, 71, 77, 82, 87, 91, 94, 97, 98, 100, 100,
                                      100, 98, 97, 94, 91, 87, 82, 77, 71, 64, 57, 50, 42, 34, 26, 17, 9,  0};

// Uses |sin(360 - a)| = |sin a| for the second half turn, so k must lie in 0..72; k = 54 reads
// entry 18.
std::int32_t sinPercent(int k) {
  return kSinPercent[k <= 36 ? k : 72 - k];
}

BeautyPoint boxCentre(const BeautyRect &b) {
  return {b.x + b.width / 2, b.y + b.height / 2};
}

// The corners must run round the quadrilateral in order. The edge p[0] to p[3] is taken against
// that order, hence its opposite sign; a point on an edge gives 0 and is outside.
bool strictlyInside(const BeautyPoint *p, std::int64_t n, std::int64_t o) {
  auto side = [n, o](BeautyPoint a, BeautyPoint b) {
    return std::int64_t(b.y - a.y) * (n - a.x) - std::int64_t(b.x - a.x) * (o - a.y);
  };
  return side(p[0], p[1]) < 0 && side(p[0], p[3]) > 0 && side(p[2], p[3]) < 0 && side(p[1], p[2]) < 0;
}

// Weight and v count 1024 as one, profile is in 1/1024 pixel, and the result is rounded to whole
// pixels: 1024, 10240 and 512 give 5.
std::int32_t shift(std::int32_t weight, std::int32_t profile, std::int32_t v) {
  return static_cast<std::int32_t>(((((std::int64_t(weight) * profile) >> 10) * v >> 19) + 1) >> 1);
}

// Frees the three buffers on each return from displaceFace; copying is deleted because two owners
// would free them twice.
struct Profiles {
  explicit Profiles(FaceAllocator *a) : allocator(a) {}
  ~Profiles() {
    Beauty_Free(allocator, left);
    Beauty_Free(allocator, right);
    Beauty_Free(allocator, curve);
  }
  Profiles(const Profiles &) = delete;
  Profiles &operator=(const Profiles &) = delete;
  FaceAllocator *allocator;
  std::int32_t *left = nullptr;
  std::int32_t *right = nullptr;
  std::int32_t *curve = nullptr;
};

// One face's displacement; false when its buffers cannot be had (no later face is displaced then).
bool displaceFace(BeautyLibrary *library, const BeautyFaceWork &record, std::int32_t *meshX, std::int32_t *meshY,
                  std::int32_t nodes) {
  BeautySlimFace face;
  if (!Beauty_MapSlimFrame(library, record, &face))
    return true;
  const std::int32_t W = static_cast<std::int32_t>(library->bound.imageWidth);
  const std::int32_t H = static_cast<std::int32_t>(library->bound.imageHeight);
  const BeautyFace &f = face.scaled;
  if (!Beauty_IntersectRects(&f.rect, &f.eyeBox1, &f.eyeBox2, W, H) || f.eyeBox1.width == 0 || f.eyeBox1.height == 0)
    return true;
  std::int32_t angle = 0, distance = 0;
  Beauty_BoxCentresAngle(&f.eyeBox1, &f.eyeBox2, f.roll, &angle, &distance);
  const int k = Beauty_FiveDegreeIndex(angle);
  BeautyPoint e1, e2;
  Beauty_RotatePoint(boxCentre(f.eyeBox1), face.centre, &e1, angle);
  Beauty_RotatePoint(boxCentre(f.eyeBox2), face.centre, &e2, angle);
  const std::int32_t eyeLine = e1.y;
  const std::int32_t J = (e1.x + e2.x) / 2;
  const std::int64_t ex = e2.x - e1.x, ey = e2.y - e1.y;
  const std::int32_t G = static_cast<std::int32_t>(Beauty_IntSqrt64(static_cast<std::uint64_t>(ex * ex + ey * ey)));
  // The depth below the eyes is measured in eye distances: without one there is no jaw to find.
  if (G < 2)
    return true;
  // Each side reaches at least three quarters of the eye distance from the midline, unless the
  // left limit of 2 cuts it short.
  const std::int32_t xL = std::max(2, std::min(J + face.sideLeft, J - (3 * G) / 4));
  const std::int32_t L = J - xL + 1;
  const std::int32_t xR = std::max(J + (3 * G) / 4, std::max(2, J + face.sideRight));
  const std::int32_t Rs = xR - J + 1;
  const std::int32_t level = library->config.slimLevel;
  // Peak shift in 1/1024 pixel: G = 100 at level 100 gives 6250, about 6 pixels.
  const std::int32_t A = static_cast<std::int32_t>((std::uint32_t(G) * std::uint32_t(level) * 160u) >> 8);
  const std::int32_t reach = static_cast<std::int32_t>(Beauty_RoundShift(A, 10));
  // A tilted face moves pixels up and down too; the strips must overlap by the largest such move.
  library->verticalReach = std::max(library->verticalReach, (reach * sinPercent(k) / 100) & ~1);

  Profiles p(library->allocator);
  p.left = Beauty_SlimProfile(library->allocator, L, A);
  p.right = Beauty_SlimProfile(library->allocator, Rs, A);
  p.curve = static_cast<std::int32_t *>(Beauty_Alloc(library->allocator, 256 * sizeof(std::int32_t)));
  if (!p.left || !p.right || !p.curve)
    return false;
  Beauty_SlimVerticalCurve(p.curve);
  // The narrower side is weakened by the ratio of the widths and the wider keeps full weight: L =
  // 60 and Rs = 80 give wL = 768 and wR = 1024.
  const std::int32_t q = L * 1024 / Rs;
  const std::int32_t wL = q > 1024 ? 1024 : q;
  const std::int32_t wR = q > 1024 ? Rs * 1024 / L : 1024;
  const std::int32_t depthUnit = (5 * G) / 2;
  for (std::int32_t i = 0; i < nodes; ++i) {
    const std::int32_t N = static_cast<std::int32_t>(Beauty_RoundShift(meshX[i], 8));
    const std::int32_t O = static_cast<std::int32_t>(Beauty_RoundShift(meshY[i], 8));
    if (N < 0 || N >= W || O < 0 || O >= H || !strictlyInside(face.corners, N, O))
      continue;
    BeautyPoint r;
    Beauty_RotatePoint({N, O}, face.centre, &r, angle);
    if (r.y <= eyeLine)
      continue;
    // Depth 1024 is two and a half eye distances below the eyes. With G = 100, a node 100 pixels
    // down gives t = 409, w = 614, curve index 153 and v = 837.
    const std::int32_t t = static_cast<std::int32_t>(std::int64_t(r.y - eyeLine) * 1024 / depthUnit);
    const std::int32_t w = Beauty_SlimDepthWeight(t);
    const std::int32_t v = p.curve[((w * 255 >> 9) + 1) >> 1];
    // Taken before either shift, so a node is moved for one side only; beyond the profile's length
    // it is not shifted.
    const std::int32_t d = r.x - J;
    if (d > 0 && d < Rs)
      r.x += shift(wR, p.right[d], v);
    if (-d > 0 && -d < L)
      r.x -= shift(wL, p.left[-d], v);
    BeautyPoint back;
    Beauty_RotatePoint(r, face.centre, &back, -angle);
    meshX[i] = back.x * 256;
    meshY[i] = back.y * 256;
  }
  return true;
}

} // namespace

// Interpolates linearly between the control values. The step of 60 makes the last position 15300,
// so j ends at 14 and j + 1 stays inside the table.
void Beauty_SlimVerticalCurve(std::int32_t *out) {
  for (std::int32_t k = 0; k < 256; ++k) {
    const std::int32_t p = 60 * k, j = p >> 10;
    out[k] = kVerticalControl[j] + (((kVerticalControl[j + 1] - kVerticalControl[j]) * (p & 1023)) >> 10);
  }
}

// Rises from 0 to 1024 at depth 682, then falls back to 0 at 1024; the clamp holds greater depths
// at 0.
std::int32_t Beauty_SlimDepthWeight(std::int32_t depth) {
  const std::int32_t w = depth <= 681 ? depth * 1024 / 682 : ((1024 - depth) * 1024) / 342;
  return std::clamp(w, 0, 1024);
}

// Returns n shifts indexed by distance from the midline, which the caller must free, or null for n
// below 1 or without memory.
std::int32_t *Beauty_SlimProfile(FaceAllocator *allocator, std::int32_t n, std::int32_t amplitude) {
  if (!allocator || n < 1)
    return nullptr;
  auto *profile = static_cast<std::int32_t *>(Beauty_Alloc(allocator, Beauty_AllocSize(std::uint32_t(n), 4)));
  if (!profile)
    return nullptr;
  // Caps the peak at a third of the side's width: n = 30 allows at most 10 pixels.
  const std::int32_t a = std::min(amplitude, (n * 1024) / 3);
  std::int32_t s[17];
  for (int i = 0; i < 17; ++i)
    s[i] = static_cast<std::int32_t>(std::uint32_t(kProfileControl[i]) * std::uint32_t(a)) >> 10;
  profile[0] = 0;
  // Rounding the step down keeps k * step below 16384, so s[j + 1] never passes entry 16.
  const std::int32_t step = 16384 / n;
  for (std::int32_t k = 1; k < n; ++k) {
    const std::int32_t p = k * step, j = p >> 10;
    profile[k] = s[j] + static_cast<std::int32_t>((std::int64_t(s[j + 1] - s[j]) * (p & 1023)) >> 10);
  }
  return profile;
}

FaceEngineStatus Beauty_SlimFaceDisplaceMesh(BeautyLibrary *library, std::int32_t *meshX, std::int32_t *meshY,
                                             std::int32_t cols, std::int32_t rows) {
  // Reset before the early return, so a call without faces leaves no reach from an earlier one.
  library->verticalReach = 0;
  if (!library->work || !meshX || !meshY || cols < 1 || rows < 1)
    return FaceStatus_Ok;
  // On failure the nodes moved for earlier faces stay moved.
  for (std::int32_t i = 0; i < library->workCount; ++i)
    if (!displaceFace(library, library->work[i], meshX, meshY, cols * rows))
      return FaceStatus_OutOfMemory;
  return FaceStatus_Ok;
}

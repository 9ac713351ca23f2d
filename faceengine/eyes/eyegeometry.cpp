/*
 * Works out where the mesh around an eye lies, on a face and on a template. Beauty_WriteLidCurves
 * fills the points along the lids and Beauty_FitTemplateToEye the frame around them, both straight
 * into the caller's landmark array. The two grid initialisers write the same frame numbers for a
 * template, so a frame point can be matched between the two by its number. The contour lists
 * gather lid, corner and frame points into 31 mesh points, which the triangle lists connect.
 */
#include "faceengine/eyes/eyegeometry.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "faceengine/kit/fixedpoint.h"
#include "faceengine/kit/mathtables.h"

namespace {

std::int32_t r16(std::int64_t v) {
  return static_cast<std::int32_t>(Beauty_RoundShift(v, 16));
}

// The angle in 0..90 degrees whose sine is |a| over the distance; squaring drops the sign, so the
// caller adds the quadrant. d2 must not be 0. For a = 3 and d2 = 25 the quotient is 23592 and its
// root 153 of 256, about 37 degrees.
std::int32_t arcsinOf(std::int64_t a, std::int64_t d2) {
  const std::uint64_t q = static_cast<std::uint64_t>(a * a * 65536) / static_cast<std::uint64_t>(d2);
  return Beauty_ArcsinDegrees(static_cast<std::int32_t>(Beauty_IntSqrt(static_cast<std::uint32_t>(q)) * 256));
}

// Capped at 32 bits, so in a plain integer root distances past 65535 count as 65535.
std::uint32_t squaredDistance(VTL_POINT a, VTL_POINT b) {
  const std::int64_t dx = a.x - b.x, dy = a.y - b.y;
  return static_cast<std::uint32_t>(std::min<std::int64_t>(dx * dx + dy * dy, 0xFFFFFFFF));
}

// Steps of u pixels along the upward normal of the axis (A) and along the axis (B).
struct Axis {
  std::int32_t cn;
  std::int32_t sn;
  // With a level axis (cn 65536, sn 0) a positive u goes down the image and a negative one up.
  VTL_POINT normal(VTL_POINT p, std::int32_t u) const {
    return {p.x + r16(static_cast<std::int64_t>(sn) * u), p.y + r16(static_cast<std::int64_t>(cn) * u)};
  }
  VTL_POINT along(VTL_POINT p, std::int32_t u) const {
    return {p.x + r16(static_cast<std::int64_t>(cn) * u), p.y - r16(static_cast<std::int64_t>(sn) * u)};
  }
};

// Points first+1 .. first+6 at sevenths between points first and last.
void fillRow(VTL_POINT *points, std::int32_t first, std::int32_t last) {
  const VTL_POINT f = points[first], g = points[last];
  // 9362 is a seventh of 65536 rounded down. Taking a as the remainder keeps the sum of the
  // weights exact, so a row between equal ends stays put. From 0 to 70 the first point lands on
  // 10.
  for (std::int32_t k = 1; k <= 6; ++k) {
    const std::int64_t b = 9362 * k, a = 65536 - b;
    points[first + k] = {r16(f.x * a + g.x * b), r16(f.y * a + g.y * b)};
  }
}

const std::uint8_t kContourFirst[31] = {112, 113, 114, 115, 116, 117, 118, 119, 120, 15,  100,
                                        101, 102, 103, 104, 105, 12,  106, 107, 108, 109, 110,
                                        111, 121, 122, 123, 124, 125, 126, 127, 128};
const std::uint8_t kContourSecond[31] = {162, 163, 164, 165, 166, 167, 168, 169, 170, 18,  150,
                                         151, 152, 153, 154, 155, 21,  156, 157, 158, 159, 160,
                                         161, 171, 172, 173, 174, 175, 176, 177, 178};
// The numbers are positions 0 to 30 in the contour list, not landmark numbers: {9, 10, 17} joins
// points 15, 100 and 106. Reordering the contour list therefore breaks the triangles.
const std::int32_t kTrianglesFirst[42][3] = {
    {0, 8, 9},    {0, 9, 1},    {1, 9, 10},   {1, 10, 2},   {2, 10, 11},  {2, 11, 3},   {3, 11, 12},
    {3, 12, 4},   {4, 12, 13},  {4, 13, 5},   {5, 13, 14},  {5, 14, 6},   {6, 14, 15},  {6, 15, 7},
    {7, 15, 16},  {9, 10, 17},  {10, 17, 11}, {11, 17, 18}, {11, 18, 12}, {12, 18, 19}, {12, 19, 13},
    {13, 19, 20}, {13, 20, 14}, {14, 20, 21}, {14, 21, 15}, {15, 21, 22}, {15, 16, 22}, {8, 9, 23},
    {9, 23, 24},  {9, 17, 24},  {17, 24, 25}, {17, 18, 25}, {18, 25, 26}, {18, 19, 26}, {19, 26, 27},
    {19, 20, 27}, {20, 27, 28}, {20, 21, 28}, {21, 28, 29}, {21, 22, 29}, {22, 29, 16}, {16, 29, 30}};
const std::int32_t kTrianglesSecond[42][3] = {
    {0, 9, 10},   {0, 10, 1},   {1, 10, 11},  {1, 11, 2},   {2, 11, 12},  {2, 12, 3},   {3, 12, 13},
    {3, 13, 4},   {4, 13, 14},  {4, 14, 5},   {5, 14, 15},  {5, 15, 6},   {6, 15, 16},  {6, 16, 7},
    {7, 8, 16},   {9, 10, 17},  {10, 17, 11}, {11, 17, 18}, {11, 18, 12}, {12, 18, 19}, {12, 19, 13},
    {13, 19, 20}, {13, 20, 14}, {14, 20, 21}, {14, 21, 15}, {15, 21, 22}, {15, 16, 22}, {9, 23, 24},
    {9, 24, 17},  {17, 24, 18}, {18, 24, 25}, {18, 25, 19}, {19, 25, 26}, {19, 26, 20}, {20, 26, 27},
    {20, 27, 21}, {21, 27, 28}, {21, 28, 22}, {22, 28, 29}, {22, 16, 29}, {16, 29, 30}, {16, 8, 30}};

// The copy belongs to the caller. list and count are written without a check and must not be null.
FaceEngineStatus copyList(FaceAllocator *allocator, const std::uint8_t *source, std::uint8_t **list,
                          std::uint8_t *count) {
  *list = static_cast<std::uint8_t *>(Beauty_Alloc(allocator, 31));
  *count = *list ? 31 : 0;
  if (!*list)
    return FaceStatus_OutOfMemory;
  std::memcpy(*list, source, 31);
  return FaceStatus_Ok;
}

FaceEngineStatus copyTriangles(FaceAllocator *allocator, const std::int32_t (*source)[3], std::int32_t **list,
                               std::uint8_t *count) {
  *list = static_cast<std::int32_t *>(Beauty_Alloc(allocator, 42 * 3 * sizeof(std::int32_t)));
  *count = *list ? 42 : 0;
  if (!*list)
    return FaceStatus_OutOfMemory;
  std::memcpy(*list, source, 42 * 3 * sizeof(std::int32_t));
  return FaceStatus_Ok;
}

template <typename Index>
void boundingBox(std::int32_t width, std::int32_t height, const Index *indices, std::int32_t count,
                 const VTL_POINT *landmarks, BeautyRect *box) {
  if (!box)
    return;
  *box = {0, 0, 0, 0};
  if (!indices || !landmarks || count <= 0 || width <= 0 || height <= 0)
    return;
  std::int32_t minX = landmarks[indices[0]].x, maxX = minX, minY = landmarks[indices[0]].y, maxY = minY;
  for (std::int32_t i = 1; i < count; ++i) {
    const VTL_POINT p = landmarks[indices[i]];
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  // Kept to the last column and row: the box never reaches past the image.
  const std::int32_t x0 = std::max(minX, 0), y0 = std::max(minY, 0);
  // Both ends are inclusive, hence the + 1 below: in an image 100 wide, points from -5 to 120 give
  // x 0 and width 100.
  const std::int32_t x1 = std::min(maxX, width - 1), y1 = std::min(maxY, height - 1);
  if (x1 < x0 || y1 < y0)
    return;
  *box = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

} // namespace

// The signs pick the quadrant, whose base is added to an angle within 0..90. With q 4 right of and
// 3 below p the result is about 37; straight up takes the third case, 90 - 180 = -90.
std::int32_t Beauty_PointAngleDegrees(VTL_POINT p, VTL_POINT q) {
  const std::int64_t dx = static_cast<std::int64_t>(p.x) - q.x, dy = static_cast<std::int64_t>(p.y) - q.y;
  const std::int64_t d2 = dx * dx + dy * dy;
  if (d2 == 0)
    return 0;
  if (dx <= 0 && dy <= 0)
    return arcsinOf(dy, d2);
  if (dx > 0 && dy <= 0)
    return arcsinOf(dx, d2) + 90;
  if (dx >= 0)
    return arcsinOf(dy, d2) - 180;
  return arcsinOf(dx, d2) - 90;
}

void Beauty_CatmullRomResample(const VTL_POINT *control, VTL_POINT *out, std::int32_t n) {
  if (!control || !out || n <= 0)
    return;
  // Segment k runs from e[k + 1] to e[k + 2]; the doubled ends give the outer segments the
  // neighbour their weights need.
  const VTL_POINT e[6] = {control[0], control[0], control[1], control[2], control[3], control[3]};
  std::int64_t chord[3];
  for (int i = 0; i < 3; ++i)
    chord[i] = static_cast<std::int64_t>(Beauty_IntSqrt64(static_cast<std::uint64_t>(squaredDistance(control[i], control[i + 1])) << 20));
  const std::int64_t step = (chord[0] + chord[1] + chord[2]) / (n + 1);
  std::int32_t written = 0;
  std::int64_t acc = 0;
  for (int k = 0; k < 3; ++k) {
    acc += step;
    // A segment of zero length holds no point (and is never divided by).
    while (acc < chord[k] && written < n) {
      // The weights are doubled and in 1/1024 steps. They add up to 2048 for every t, hence the
      // shift by 11; halfway, at t = 512, they are -128, 1152, 1152 and -128.
      const std::int64_t t = acc * 1024 / chord[k], t2 = (t * t) >> 10, t3 = (t * t2) >> 10;
      const std::int64_t w0 = 2 * t2 - t3 - t, w1 = 3 * t3 - 5 * t2 + 2048, w2 = t - 3 * t3 + 4 * t2,
                         w3 = t3 - t2;
      out[written++] = {static_cast<std::int32_t>(Beauty_RoundShift(w0 * e[k].x + w1 * e[k + 1].x + w2 * e[k + 2].x + w3 * e[k + 3].x, 11)),
                        static_cast<std::int32_t>(Beauty_RoundShift(w0 * e[k].y + w1 * e[k + 1].y + w2 * e[k + 2].y + w3 * e[k + 3].y, 11))};
      acc += step;
    }
    // Carries the overshoot into the next segment; the step comes off because the loop head adds
    // it again. With chords of 10 pixels and n = 3 the step is 7.5, and the points lie 7.5, 5 and
    // 2.5 into the three segments.
    acc -= chord[k] + step;
  }
  for (; written < n; ++written)
    out[written] = written > 0 ? out[written - 1] : control[0];
}

void Beauty_EyelinerCurve(VTL_POINT *points, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d,
                          std::int32_t o) {
  const VTL_POINT control[4] = {points[a], points[b], points[c], points[d]};
  Beauty_CatmullRomResample(control, points + o, 6);
}

void Beauty_EyeshadowCurve(VTL_POINT *points, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d,
                           std::int32_t o) {
  const VTL_POINT control[4] = {points[a], points[b], points[c], points[d]};
  Beauty_CatmullRomResample(control, points + o, 3);
}

// Both curves of an eye start at the same corner, so their points pair up and the mesh triangles
// can join 100 with 106, 101 with 107 and so on. Reversing one curve would cross them.
void Beauty_WriteLidCurves(VTL_POINT *points) {
  Beauty_EyelinerCurve(points, 15, 16, 17, 12, 100);
  Beauty_EyelinerCurve(points, 15, 14, 13, 12, 106);
  Beauty_EyelinerCurve(points, 18, 19, 20, 21, 150);
  Beauty_EyelinerCurve(points, 18, 23, 22, 21, 156);
}

// The frame reaches 58 percent of the eye's width above the corners, 35 percent below, and 23
// percent past the outer corner only. With point 15 at (100, 200) and 12 at (200, 200), the top
// row runs from (77, 142) to (200, 142) and the bottom row lies at y 235.
void Beauty_FitTemplateToEye(VTL_POINT *p) {
  if (!p)
    return;
  const std::int32_t a = Beauty_PointAngleDegrees(p[15], p[12]);
  // The negated angle as an index in steps of 5 degrees; the 360 keeps it from going negative and
  // the 2 rounds. An angle of 12 gives 350 / 5 = 70, which stands for -10 degrees.
  const std::int32_t k = ((362 - a) % 360) / 5;
  const Axis axis{Beauty_CosQ16[k], Beauty_SinQ16[k]};
  const std::int32_t d = static_cast<std::int32_t>(Beauty_IntSqrt(squaredDistance(p[12], p[15])));
  const std::int32_t u58 = d * -58 / 100, u23 = d * -23 / 100, u35 = d * 35 / 100;
  p[119] = axis.normal(p[12], u58);
  p[128] = axis.normal(p[12], u35);
  p[112] = axis.along(axis.normal(p[15], u58), u23);
  p[121] = axis.along(axis.normal(p[15], u35), u23);
  p[120] = axis.along(p[15], u23);
  // The second eye is measured by its own width. Its outer corner is 21, the far end of the axis,
  // so the overhang is positive here.
  const std::int32_t e = static_cast<std::int32_t>(Beauty_IntSqrt(squaredDistance(p[18], p[21])));
  const std::int32_t v58 = e * -58 / 100, w23 = e * 23 / 100, v35 = e * 35 / 100;
  p[162] = axis.normal(p[18], v58);
  p[171] = axis.normal(p[18], v35);
  p[169] = axis.along(axis.normal(p[21], v58), w23);
  p[178] = axis.along(axis.normal(p[21], v35), w23);
  p[170] = axis.along(p[21], w23);
  // The rows are interpolated between the end points set above, so they come last.
  fillRow(p, 112, 119);
  fillRow(p, 121, 128);
  fillRow(p, 162, 169);
  fillRow(p, 171, 178);
}

namespace {

// The mask size and the point array must be set before. The single side point sits at half height
// on the outer corner's side: left for the first eye, right for the second. A mask 71 wide gets
// its top points at x 0, 10, 20 and so on to 70.
void templateGrid(BeautyEyeTemplate *record, std::int32_t top, std::int32_t middle, bool middleRight) {
  if (!record || !record->points)
    return;
  VTL_POINT *p = record->points;
  const std::int32_t w = static_cast<std::int32_t>(record->mask.width) - 1;
  const std::int32_t h = static_cast<std::int32_t>(record->mask.height) - 1;
  const std::int32_t bottom = middle + 1;
  p[top] = {0, 0};
  p[top + 7] = {w, 0};
  p[bottom] = {0, h};
  p[bottom + 7] = {w, h};
  p[middle] = {middleRight ? w : 0, static_cast<std::int32_t>(record->mask.height >> 1)};
  for (std::int32_t k = 1; k <= 6; ++k) {
    const std::int32_t x = r16(static_cast<std::int64_t>(w) * 9362 * k);
    p[top + k] = {x, 0};
    p[bottom + k] = {x, h};
  }
}

} // namespace

void Beauty_InitTemplateGrid(BeautyEyeTemplate *record) {
  templateGrid(record, 112, 120, false);
}

void Beauty_InitSecondEyeTemplateGrid(BeautyEyeTemplate *record) {
  templateGrid(record, 162, 170, true);
}

FaceEngineStatus Beauty_EyeContourIndicesFirst(FaceAllocator *allocator, std::uint8_t **list, std::uint8_t *count) {
  return copyList(allocator, kContourFirst, list, count);
}

FaceEngineStatus Beauty_EyeContourIndicesSecond(FaceAllocator *allocator, std::uint8_t **list,
                                                std::uint8_t *count) {
  return copyList(allocator, kContourSecond, list, count);
}

FaceEngineStatus Beauty_EyeMeshTrianglesFirst(FaceAllocator *allocator, std::int32_t **list, std::uint8_t *count) {
  return copyTriangles(allocator, kTrianglesFirst, list, count);
}

FaceEngineStatus Beauty_EyeMeshTrianglesSecond(FaceAllocator *allocator, std::int32_t **list,
                                               std::uint8_t *count) {
  return copyTriangles(allocator, kTrianglesSecond, list, count);
}

void Beauty_LandmarkBoundingBox(std::int32_t width, std::int32_t height, const std::int32_t *indices,
                                std::int32_t count, const VTL_POINT *landmarks, BeautyRect *box) {
  boundingBox(width, height, indices, count, landmarks, box);
}

void Beauty_LandmarkBoundingBox(std::int32_t width, std::int32_t height, const std::uint8_t *indices,
                                std::int32_t count, const VTL_POINT *landmarks, BeautyRect *box) {
  boundingBox(width, height, indices, count, landmarks, box);
}

// Returns the constant table itself, not a copy as the functions above do, so the caller must not
// free it.
const std::uint8_t *Beauty_EyeMeshContour(bool secondEye) {
  return secondEye ? kContourSecond : kContourFirst;
}

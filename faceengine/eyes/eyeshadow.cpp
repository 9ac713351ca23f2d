#include <algorithm>
#include <cstring>

#include "faceengine/eyes/eyefeatures.h"
#include "faceengine/eyes/eyelashline.h"
#include "faceengine/eyes/eyestatus.h"
#include "faceengine/kit/bytetables.h"
#include "faceengine/kit/fixedpoint.h"
#include "faceengine/kit/mathtables.h"
#include "faceengine/lips/colourblend.h"

namespace {

// The 150 x 102 eyeshadow templates' reference points: first eye 12-17, second eye 18-23 (mirrored).
const VTL_POINT kFirstEye[6] = {{131, 68}, {104, 76}, {77, 80}, {52, 67}, {71, 51}, {108, 49}};
const VTL_POINT kSecondEye[6] = {{19, 68}, {42, 49}, {79, 51}, {98, 67}, {73, 80}, {46, 76}};

const std::uint8_t kContourFirst[19] = {106, 107, 108, 109, 110, 111, 15, 100, 101, 102,
                                        12,  103, 104, 105, 112, 113, 114, 115, 116};
const std::uint8_t kContourSecond[19] = {156, 157, 158, 159, 160, 161, 18, 150, 151, 152,
                                         21,  153, 154, 155, 162, 163, 164, 165, 166};
const std::int32_t kTrianglesFirst[25][3] = {
    {0, 5, 6},   {0, 6, 1},    {1, 6, 7},    {1, 7, 2},    {2, 7, 8},    {2, 8, 3},   {3, 8, 9},
    {3, 9, 4},   {4, 9, 10},   {6, 7, 11},   {7, 11, 8},   {8, 11, 12},  {8, 12, 9},  {9, 12, 13},
    {9, 10, 13}, {5, 6, 14},   {6, 14, 15},  {6, 11, 15},  {11, 15, 16}, {11, 12, 16}, {12, 16, 17},
    {12, 13, 17}, {13, 17, 10}, {10, 17, 18}, {4, 10, 18}};
const std::int32_t kTrianglesSecond[25][3] = {
    {0, 6, 7},    {0, 7, 1},    {1, 7, 8},    {1, 8, 2},    {2, 8, 9},    {2, 9, 3},   {3, 9, 10},
    {3, 10, 4},   {4, 5, 10},   {0, 6, 14},   {6, 7, 11},   {7, 11, 8},   {8, 11, 12}, {8, 12, 9},
    {9, 12, 13},  {9, 10, 13},  {6, 14, 15},  {6, 15, 11},  {11, 15, 12}, {12, 15, 16}, {12, 16, 13},
    {13, 16, 17}, {13, 10, 17}, {10, 17, 18}, {10, 5, 18}};

std::int32_t r16(std::int64_t v) {
  return static_cast<std::int32_t>(Beauty_RoundShift(v, 16));
}

// Quarter points of a row of five between its first and last point.
void quarterRow(VTL_POINT *p, std::int32_t first) {
  const VTL_POINT f = p[first], g = p[first + 4];
  p[first + 1] = {r16(f.x * 49152LL + g.x * 16384LL), r16(f.y * 49152LL + g.y * 16384LL)};
  p[first + 2] = {r16((f.x + static_cast<std::int64_t>(g.x)) * 32768), r16((f.y + static_cast<std::int64_t>(g.y)) * 32768)};
  p[first + 3] = {r16(f.x * 16384LL + g.x * 49152LL), r16(f.y * 16384LL + g.y * 49152LL)};
}

void shadowCurves(VTL_POINT *p, bool secondEye) {
  if (!secondEye) {
    Beauty_EyeshadowCurve(p, 15, 16, 17, 12, 100);
    Beauty_EyeshadowCurve(p, 15, 14, 13, 12, 103);
  } else {
    Beauty_EyeshadowCurve(p, 18, 19, 20, 21, 150);
    Beauty_EyeshadowCurve(p, 18, 23, 22, 21, 153);
  }
}

// Clears the record and builds an eyeshadow mesh over template index (mirrored for the second eye).
FaceEngineStatus prepareShadow(BeautyLibrary *library, BeautyEyeTemplate *record, std::int32_t index,
                               bool secondEye) {
  std::memset(static_cast<void *>(record), 0, sizeof *record);
  FaceAllocator *allocator = library->allocator;
  FaceEngineStatus status = Beauty_DecodeTemplate(library, BeautyTemplates_Eyeshadow, index, &record->mask);
  if (status == FaceStatus_Ok && secondEye)
    status = Beauty_MirrorMaskHorizontally(&record->mask);
  if (status != FaceStatus_Ok)
    return status;
  record->points = static_cast<VTL_POINT *>(Beauty_Alloc(allocator, FaceLandmarkPoints * sizeof(VTL_POINT)));
  if (!record->points)
    return FaceStatus_OutOfMemory;
  std::memset(static_cast<void *>(record->points), 0, FaceLandmarkPoints * sizeof(VTL_POINT));
  VTL_POINT *p = record->points;
  std::copy(secondEye ? kSecondEye : kFirstEye, (secondEye ? kSecondEye : kFirstEye) + 6, p + (secondEye ? 18 : 12));
  shadowCurves(p, secondEye);
  const std::int32_t w = static_cast<std::int32_t>(record->mask.width) - 1;
  const std::int32_t h = static_cast<std::int32_t>(record->mask.height) - 1;
  const std::int32_t top = secondEye ? 156 : 106, middle = secondEye ? 161 : 111, bottom = secondEye ? 162 : 112;
  const std::int32_t q[5] = {0, r16(w * 16384LL), r16(w * 32768LL), r16(w * 49152LL), w};
  for (int i = 0; i < 5; ++i) {
    p[top + i] = {q[i], 0};
    p[bottom + i] = {q[i], h};
  }
  p[middle] = {secondEye ? w : 0, static_cast<std::int32_t>(record->mask.height >> 1)};
  record->contour = static_cast<std::uint8_t *>(Beauty_Alloc(allocator, 19));
  if (!record->contour)
    return FaceStatus_OutOfMemory;
  std::memcpy(record->contour, secondEye ? kContourSecond : kContourFirst, 19);
  record->contourCount = 19;
  record->triangles = static_cast<std::int32_t *>(Beauty_Alloc(allocator, 25 * 3 * sizeof(std::int32_t)));
  if (!record->triangles)
    return FaceStatus_OutOfMemory;
  std::memcpy(record->triangles, secondEye ? kTrianglesSecond : kTrianglesFirst, 25 * 3 * sizeof(std::int32_t));
  record->triangleCount = 25;
  return FaceStatus_Ok;
}

// The face-side eyeshadow meshes of both eyes on a landmark copy.
void fitShadowMesh(VTL_POINT *p) {
  const std::int32_t a = Beauty_PointAngleDegrees(p[15], p[12]);
  const std::int32_t k = ((362 - a) % 360) / 5;
  const std::int64_t cn = Beauty_CosQ16[k], sn = Beauty_SinQ16[k];
  auto A = [&](VTL_POINT o, std::int32_t u) { return VTL_POINT{o.x + r16(sn * u), o.y + r16(cn * u)}; };
  auto B = [&](VTL_POINT o, std::int32_t u) { return VTL_POINT{o.x + r16(cn * u), o.y - r16(sn * u)}; };
  auto dist = [](VTL_POINT m, VTL_POINT n) {
    const std::int64_t dx = m.x - n.x, dy = m.y - n.y;
    return static_cast<std::int32_t>(Beauty_IntSqrt(static_cast<std::uint32_t>(std::min<std::int64_t>(dx * dx + dy * dy, 0xFFFFFFFF))));
  };
  const std::int32_t d = dist(p[15], p[12]);
  const std::int32_t u200 = d * -200 / 313, u280 = d * -280 / 313, u80 = d * 80 / 313, u140 = d * 140 / 313;
  p[106] = A(B(p[15], u200), u280);
  p[110] = B(A(p[12], u280), u80);
  p[111] = B(p[15], u200);
  p[112] = B(A(p[15], u140), u200);
  p[116] = B(A(p[12], u140), u80);
  const std::int32_t e = dist(p[18], p[21]);
  const std::int32_t t200 = e * 200 / 313, v280 = e * -280 / 313, t80 = e * -80 / 313, v140 = e * 140 / 313;
  p[160] = B(A(p[21], v280), t200);
  p[156] = B(A(p[18], v280), t80);
  p[161] = B(p[21], t200);
  p[162] = B(A(p[18], v140), t80);
  p[166] = B(A(p[21], v140), t200);
  for (std::int32_t row : {106, 112, 156, 162})
    quarterRow(p, row);
  shadowCurves(p, false);
  shadowCurves(p, true);
}

// Keeps the top row of an eye's shadow mesh (five points from first) low enough that the shadow, which
// starts about two thirds of the way up from the lid to that row, ends below the brow: each point at most
// 1.5 x (brow height - lid height - 0.15 d) above the lid, where the brow height is that of the brow
// landmarks (outer to inner) over the point. The row never comes closer than d / 8 to the lid.
void boundBelowBrow(VTL_POINT *p, std::int32_t first, const std::int32_t brow[5], std::int32_t outer,
                    std::int32_t inner, std::int32_t lidA, std::int32_t lidB) {
  const VTL_POINT o = p[outer];
  const std::int64_t dx = p[inner].x - o.x, dy = p[inner].y - o.y;
  const std::int64_t d = static_cast<std::int64_t>(Beauty_IntSqrt64(static_cast<std::uint64_t>(dx * dx + dy * dy)));
  if (d < 4)
    return;
  // Without brow landmarks there is nothing to bound by.
  for (int i = 0; i < 5; ++i)
    if (p[brow[i]].x == 0 && p[brow[i]].y == 0)
      return;
  // Positions along the axis (t) and heights above it (h), in pixels times d.
  auto t = [&](VTL_POINT q) { return (q.x - o.x) * dx + (q.y - o.y) * dy; };
  std::int64_t nx = dy, ny = -dx;
  if ((p[lidA].x - o.x) * nx + (p[lidA].y - o.y) * ny < 0) {
    nx = -nx;
    ny = -ny;
  }
  auto h = [&](VTL_POINT q) { return (q.x - o.x) * nx + (q.y - o.y) * ny; };
  const std::int64_t lid = (h(p[lidA]) + h(p[lidB])) / 2;
  // Brows that do not lie above the lid are no brows to go by.
  for (int i = 0; i < 5; ++i)
    if (h(p[brow[i]]) <= lid)
      return;
  for (int i = 0; i < 5; ++i) {
    VTL_POINT &q = p[first + i];
    const std::int64_t tq = t(q);
    // The brow's height over tq: between its landmarks, level beyond its ends.
    std::int64_t hb = h(p[brow[0]]);
    if (tq >= t(p[brow[4]]))
      hb = h(p[brow[4]]);
    else
      for (int k = 0; k < 4; ++k) {
        const std::int64_t t0 = t(p[brow[k]]), t1 = t(p[brow[k + 1]]);
        if (tq >= t0 && tq < t1 && t1 > t0)
          hb = h(p[brow[k]]) + (h(p[brow[k + 1]]) - h(p[brow[k]])) * (tq - t0) / (t1 - t0);
      }
    const std::int64_t allowed = std::max(lid + 3 * (hb - lid - d * d * 3 / 20) / 2, lid + d * d / 8);
    const std::int64_t hq = h(q);
    if (hq <= allowed)
      continue;
    // Down across the axis by the excess (n has length d).
    const std::int64_t excess = hq - allowed, n2 = d * d;
    q = {q.x - static_cast<std::int32_t>((nx * excess + (nx >= 0 ? n2 / 2 : -n2 / 2)) / n2),
         q.y - static_cast<std::int32_t>((ny * excess + (ny >= 0 ? n2 / 2 : -n2 / 2)) / n2)};
  }
}

// The reduction of the coverage maps: keeps the canvas within 4194304 pixels, and up to 4 for large eyes.
std::int32_t workingScale(const BeautyLibrary *library, const VTL_POINT *lm) {
  const std::uint32_t W = library->bound.imageWidth, H = library->bound.imageHeight;
  std::uint32_t h = 1;
  if (static_cast<std::uint64_t>(W) * H > 4194304u) {
    h = 2;
    while (static_cast<std::uint64_t>(W / h) * (H / h) > 4194304u)
      h *= 2;
  }
  const std::int32_t e = std::max(std::abs(lm[15].x - lm[12].x), std::abs(lm[15].y - lm[12].y));
  const int q = Beauty_HighestSetBit(static_cast<std::uint32_t>(e / 50));
  const std::int32_t m = q <= 0 ? 1 : std::min(1 << q, 4);
  return std::max(m, static_cast<std::int32_t>(h));
}

// One face: its coverage maps and the colour blend of each layer.
FaceEngineStatus shadeFace(BeautyLibrary *library, BeautyFaceWork &face, BeautyEyeTemplate *records,
                           std::uint8_t *const *tables) {
  FaceAllocator *allocator = library->allocator;
  const std::int32_t o = workingScale(library, face.landmarks);
  const std::uint32_t cw = library->bound.imageWidth / static_cast<std::uint32_t>(o);
  const std::uint32_t ch = library->bound.imageHeight / static_cast<std::uint32_t>(o);
  BeautyImage canvas{};
  FaceEngineStatus status = Beauty_ImageAllocGray(allocator, &canvas, cw, ch);
  auto *copy = static_cast<VTL_POINT *>(Beauty_Alloc(allocator, FaceLandmarkPoints * sizeof(VTL_POINT)));
  if (status != FaceStatus_Ok || !copy) {
    Beauty_ImageFree(allocator, &canvas);
    Beauty_Free(allocator, copy);
    return status != FaceStatus_Ok ? status : FaceStatus_OutOfMemory;
  }
  std::memset(canvas.planes[0].data, 0, static_cast<std::size_t>(cw) * ch);
  for (std::int32_t i = 0; i < FaceLandmarkPoints; ++i)
    copy[i] = {face.landmarks[i].x / o, face.landmarks[i].y / o};
  BeautyFaceWork reduced{};
  reduced.landmarks = copy;
  reduced.face.landmarks = copy;
  reduced.landmarkCount = FaceLandmarkPoints;
  fitShadowMesh(copy);
  // The lids' shadow reaches down to the lash line the photo shows (it lies lower on a closed eye), and
  // stays below the brow.
  for (bool second : {false, true}) {
    VTL_POINT controls[4];
    Beauty_UpperLashControls(&library->bound.region.image, face.landmarks, second, controls);
    for (VTL_POINT &c : controls)
      c = {c.x / o, c.y / o};
    Beauty_CatmullRomResample(controls, copy + (second ? 150 : 100), 3);
  }
  static const std::int32_t kBrowFirst[5] = {0, 1, 2, 3, 4}, kBrowSecond[5] = {10, 9, 8, 7, 6};
  boundBelowBrow(copy, 106, kBrowFirst, 15, 12, 16, 17);
  boundBelowBrow(copy, 156, kBrowSecond, 21, 18, 20, 19);
  BeautyImage *image = &library->bound.region.image;
  EyeStatus result;
  for (int layer = 0; layer < 6; ++layer) {
    const BeautyEyeTemplate &record = records[layer];
    BeautyRect box{};
    Beauty_LandmarkBoundingBox(static_cast<std::int32_t>(cw), static_cast<std::int32_t>(ch), record.contour,
                               record.contourCount, copy, &box);
    if (box.width <= 0 || box.height <= 0 || !record.contour) {
      result.add(FaceStatus_NothingFound);
      continue;
    }
    const FaceEngineStatus stamped = Beauty_EyeMakeupStage(library, &canvas, &record, &reduced, 255, 256);
    if (stamped != FaceStatus_Ok) {
      result.add(stamped);
      continue;
    }
    BeautyRect rect{(box.x * o) & ~1, (box.y * o) & ~1, (box.width * o) & ~1, (box.height * o) & ~1};
    if (rect.width < 2 || rect.height < 2) {
      result.add(FaceStatus_NothingFound);
      continue;
    }
    const int k = layer % 3;
    status = Beauty_BlendColourInMask(image, &rect, tables[3 * k], tables[3 * k + 1], tables[3 * k + 2],
                                      canvas.planes[0].data, static_cast<std::int32_t>(canvas.width));
    result.add(status);
    // The stamp stays within its box: clearing it (and the samples the blend reads beside it) leaves
    // the canvas empty for the next layer.
    for (std::int32_t y = box.y; y < std::min<std::int32_t>(box.y + box.height + 1, static_cast<std::int32_t>(ch)); ++y)
      std::memset(canvas.planes[0].data + static_cast<std::size_t>(y) * cw + box.x, 0,
                  static_cast<std::size_t>(std::min<std::int32_t>(box.width + 1, static_cast<std::int32_t>(cw) - box.x)));
    if (status != FaceStatus_Ok)
      break;
  }
  Beauty_ImageFree(allocator, &canvas);
  Beauty_Free(allocator, copy);
  return result.code;
}

} // namespace

FaceEngineStatus Beauty_ApplyEyeshadow(BeautyLibrary *library) {
  if (!library || library->workCount <= 0 || !library->work)
    return FaceStatus_NothingFound;
  BeautyConfigState &c = library->config;
  c.eyeshadowType = static_cast<std::uint8_t>(std::clamp<std::int32_t>(c.eyeshadowType, 1, 4));
  const std::int32_t style = c.eyeshadowType;
  BeautyByteTables<9> tables(library->allocator);
  if (!tables.ok())
    return FaceStatus_OutOfMemory;
  const std::int32_t d = std::min<std::int32_t>(c.eyeshadowLevel, 255) * 4096 / 255;
  static const std::int32_t kMonochrome[3] = {250, 175, 125};
  for (int k = 0; k < 3; ++k) {
    const std::uint8_t *colour = c.eyeshadowColours + 3 * (style == 4 ? 0 : k);
    Beauty_BuildBlendTable(d, style == 4 ? kMonochrome[k] : colour[0], tables.table[3 * k]);
    Beauty_BuildBlendTable(d, colour[1], tables.table[3 * k + 1]);
    Beauty_BuildBlendTable(d, colour[2], tables.table[3 * k + 2]);
  }
  // First eye layers 0-2, then second eye layers 0-2.
  BeautyEyeTemplate records[6] = {};
  EyeStatus status;
  // A record that could not be prepared paints nothing; its failure is still reported.
  for (int i = 0; i < 6; ++i) {
    const FaceEngineStatus prepared = prepareShadow(library, &records[i], 3 * (style - 1) + i % 3, i >= 3);
    if (prepared != FaceStatus_Ok)
      status.add(prepared);
  }
  for (std::int32_t i = 0; i < library->workCount; ++i) {
    BeautyFaceWork &face = library->work[i];
    if (Beauty_EyeFeatureEligible(face))
      status.add(shadeFace(library, face, records, tables.table));
  }
  for (BeautyEyeTemplate &r : records)
    Beauty_FreeEyeWorkImages(library->allocator, &r);
  return status.code;
}

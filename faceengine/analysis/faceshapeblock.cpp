/*
 * Measures how far the skin reaches either side of the eyes and where the head box lies, and
 * stores both in a face's cache entry. Beauty_FaceShapeEntry finds or claims the entry, and
 * Beauty_MeasureFaceShape fills it. The sides are measured on the small skin map and scaled back
 * up, while the head box comes straight from the unscaled face. Both use the same eye-line angle,
 * and the block is marked valid as the last step, together with the rectangle it was measured on.
 */
#include "faceengine/analysis/faceshapeblock.h"

#include <algorithm>
#include <cstdlib>

#include "faceengine/analysis/analysisstages.h"
#include "faceengine/kit/fixedpoint.h"
#include "faceengine/kit/mathtables.h"
#include "faceengine/kit/rectgeometry.h"

namespace {

std::int32_t round16(std::int64_t v) {
  return static_cast<std::int32_t>(Beauty_RoundShift(v, 16));
}

BeautyPoint boxCentre(const BeautyRect &box) {
  return {box.x + box.width / 2, box.y + box.height / 2};
}

std::int32_t distance(BeautyPoint a, BeautyPoint b) {
  const std::int64_t dx = std::int64_t(b.x) - a.x, dy = std::int64_t(b.y) - a.y;
  return static_cast<std::int32_t>(Beauty_IntSqrt64(static_cast<std::uint64_t>(dx * dx + dy * dy)));
}

// Free means that every byte of the entry is zero, so an entry holding any other stage's result is
// not taken over.
bool isFree(const BeautyFaceAnalysis &entry) {
  const auto *bytes = reinterpret_cast<const std::uint8_t *>(&entry);
  return std::all_of(bytes, bytes + sizeof entry, [](std::uint8_t b) { return b == 0; });
}

// The block was measured on this very rectangle.
bool measuredOn(const BeautyFaceShape &shape, const BeautyRect &rect) {
  return shape.refWidth == rect.width && shape.refHeight == rect.height &&
         shape.refCentreX == rect.x + rect.width / 2 && shape.refCentreY == rect.y + rect.height / 2;
}

// The side offsets from the turned cut-out of the skin map, in pixels of the bound image.
FaceEngineStatus measureSides(BeautyLibrary *library, const BeautyFace &scaled, const BeautyImage &skinMap,
                              std::int32_t angle, std::int32_t *sideLeft, std::int32_t *sideRight) {
  FaceAllocator *allocator = library->allocator;
  // The cut-out must hold the whole turned rectangle, so its size is that of the turned
  // rectangle's bounding box: w cos + h sin by w sin + h cos. A 100 by 100 face at 45 degrees
  // needs 141 by 141.
  const int k = Beauty_FiveDegreeIndex(angle);
  const std::int64_t c = std::abs(Beauty_CosQ16[k]), s = std::abs(Beauty_SinQ16[k]);
  const BeautyRect &r = scaled.rect;
  const BeautyPoint centre = {r.x + r.width / 2, r.y + r.height / 2};
  const std::int32_t wc = round16(r.width * c + r.height * s), hc = round16(r.width * s + r.height * c);
  if (wc < 1 || hc < 1)
    return FaceStatus_NothingFound;
  const std::int32_t centreWords[2] = {centre.x, centre.y}, size[2] = {wc, hc};
  std::uint8_t *cut = nullptr;
  FaceEngineStatus status =
      Beauty_ExtractRotatedPlane(0, allocator, &skinMap, centreWords, size, angle, 1, &cut);
  if (status != FaceStatus_Ok)
    return status;
  auto *sums =
      static_cast<std::int32_t *>(Beauty_Alloc(allocator, Beauty_AllocSize(wc, sizeof(std::int32_t))));
  if (!sums) {
    Beauty_Free(allocator, cut);
    return FaceStatus_OutOfMemory;
  }
  BeautyPoint e1{}, e2{};
  // The eye centres are levelled about the rectangle's centre, then shifted into the cut-out's own
  // coordinates, where that centre lies at (wc / 2, hc / 2).
  Beauty_RotatePoint(boxCentre(scaled.eyeBox1), centre, &e1, angle);
  Beauty_RotatePoint(boxCentre(scaled.eyeBox2), centre, &e2, angle);
  const BeautyPoint shift = {wc / 2 - centre.x, hc / 2 - centre.y};
  e1 = {e1.x + shift.x, e1.y + shift.y};
  e2 = {e2.x + shift.x, e2.y + shift.y};
  const std::int32_t mx = (e1.x + e2.x) / 2, my = (e1.y + e2.y) / 2;
  // Just a band around the eyes is summed, clamped to the cut-out. With hc = 160 and my = 70 it
  // covers rows 50 to 110, and a column needs a sum above 10 to count as skin.
  const std::int32_t top = std::max(0, my - hc / 8), bottom = std::min(hc - 1, my + hc / 4);
  for (std::int32_t j = 0; j < wc; ++j) {
    std::int32_t sum = 0;
    for (std::int32_t i = top; i <= bottom; ++i)
      sum += cut[static_cast<std::int64_t>(i) * wc + j];
    sums[j] = sum;
  }
  const std::int32_t threshold = hc / 16;
  // These starting values stand when no column passes the threshold; the limits below then pull
  // them to a distance the eyes allow.
  std::int32_t leftCol = 0, rightCol = wc;
  for (std::int32_t j = 0; j < wc; ++j)
    if (sums[j] > threshold) {
      leftCol = j;
      break;
    }
  for (std::int32_t j = wc - 1; j >= 0; --j)
    if (sums[j] > threshold) {
      rightCol = j;
      break;
    }
  Beauty_Free(allocator, sums);
  Beauty_Free(allocator, cut);

  const std::int32_t d = distance(e1, e2);
  // The skin edge is held between 1.5 and 2.2 eye distances from the eye midpoint, then averaged
  // with the nearer limit. With d = 40 and mx = 100 the left limits are 40 and 12; an edge found
  // at column 5 becomes 12, and the offset is (40 + 12) / 2 - 100 = -74. Left offsets are
  // therefore negative and right ones positive.
  const std::int32_t nearLeft = mx - 3 * d / 2, farLeft = mx - 11 * d / 5;
  const std::int32_t nearRight = mx + 3 * d / 2, farRight = mx + 11 * d / 5;
  const std::int32_t left = std::min(std::max(leftCol, farLeft), nearLeft);
  const std::int32_t right = std::max(std::min(rightCol, farRight), nearRight);
  const std::uint32_t analysisWidth = library->bound.smallWidth;
  // Q10 factor from the analysis width to the bound image: 1600 over 400 gives 4096, which turns
  // an offset of -74 into -296. An analysis width of 0 leaves offsets unscaled.
  const std::int64_t kx = analysisWidth ? library->bound.imageWidth * 1024u / analysisWidth : 1024;
  *sideLeft = static_cast<std::int32_t>(Beauty_RoundShift(((nearLeft + left) / 2 - mx) * kx, 10));
  *sideRight = static_cast<std::int32_t>(Beauty_RoundShift(((nearRight + right) / 2 - mx) * kx, 10));
  return FaceStatus_Ok;
}

// The head box: four eye distances wide, reaching (5 d - fh) / 3 above and below the face rectangle,
// turned back with the eye line about the rectangle's centre.
void headBox(const BeautyFace &face, std::int32_t angle, BeautyFaceShape *shape) {
  const BeautyRect &f = face.rect;
  const BeautyPoint g = {f.x + f.width / 2, f.y + f.height / 2};
  BeautyPoint e1{}, e2{};
  Beauty_RotatePoint(boxCentre(face.eyeBox1), g, &e1, angle);
  Beauty_RotatePoint(boxCentre(face.eyeBox2), g, &e2, angle);
  const std::int32_t dist = distance(e1, e2);
  // Half the missing width goes on each side. An eye distance of 60 on a 200 by 240 face gives ox
  // = 20 and oy = 20; a face wider than four eye distances gets a negative ox and the box shrinks.
  const std::int32_t ox = (4 * dist - f.width) / 2, oy = (5 * dist - f.height) / 3;
  const std::int32_t x0 = f.x - ox - g.x, x1 = f.x + f.width - 1 + ox - g.x;
  const std::int32_t y0 = f.y - oy - g.y, y1 = f.y + f.height - 1 + oy - g.y;
  // Adding 2 before dividing picks the nearest five-degree step, and adding 360 keeps the index
  // from going negative: 37 gives index 7 (35 degrees), -3 gives 71 (355 degrees).
  const int k = ((angle % 360 + 360 + 2) % 360) / 5;
  const std::int64_t c = Beauty_CosQ16[k], s = Beauty_SinQ16[k];
  // Corners run clockwise on screen from the upper left. The inside test of the overlap check
  // relies on this order, and turning does not change it.
  const BeautyPoint local[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  for (int i = 0; i < 4; ++i)
    shape->corners[i] = {g.x + round16(c * local[i].x - s * local[i].y),
                         g.y + round16(s * local[i].x + c * local[i].y)};
  shape->refWidth = f.width;
  shape->refHeight = f.height;
  shape->refCentreX = g.x;
  shape->refCentreY = g.y;
}

} // namespace

BeautyFaceAnalysis *Beauty_FaceShapeEntry(BeautyFaceAnalysis *cache, std::int32_t count,
                                          std::int32_t faceId) {
  if (!cache || count < 1)
    return nullptr;
  // The whole cache is searched for the id before a free entry is claimed, so a face stored behind
  // a free entry does not get a second one.
  for (std::int32_t i = 0; i < count; ++i)
    if (cache[i].faceId == faceId)
      return &cache[i];
  for (std::int32_t i = 0; i < count; ++i)
    if (isFree(cache[i])) {
      // Claimed for this face, so that later lookups by id find it.
      cache[i].faceId = faceId;
      return &cache[i];
    }
  return nullptr;
}

FaceEngineStatus Beauty_MeasureFaceShape(BeautyLibrary *library, const BeautyImage *image,
                                         const BeautyFace *face, const BeautyImage *skinMap,
                                         BeautyFaceAnalysis *entry) {
  if (!library || !image || !face || !entry)
    return FaceStatus_NothingFound;
  BeautyFaceShape &shape = entry->faceShape;
  // A block measured on another rectangle no longer fits the face.
  if (shape.valid && measuredOn(shape, face->rect))
    return FaceStatus_NothingFound;
  // Cleared before the checks so that each early return below leaves the block not valid. A block
  // that the overlap check has turned down arrives here as well and is measured again, even on an
  // unchanged rectangle.
  shape.valid = 0;
  const std::int32_t imageWidth = static_cast<std::int32_t>(image->width);
  const std::int32_t imageHeight = static_cast<std::int32_t>(image->height);
  if (!Beauty_IntersectRects(&face->rect, &face->eyeBox1, &face->eyeBox2, imageWidth, imageHeight) ||
      face->rect.width <= 0 || face->rect.height <= 0)
    return FaceStatus_BadArgument;
  if (face->eyeBox1.width == 0 || face->eyeBox1.height == 0 || face->eyeBox2.width == 0 ||
      face->eyeBox2.height == 0 || !skinMap || !Beauty_ImageIsValid(skinMap))
    return FaceStatus_NothingFound;
  // Q10 factors from the image to the size of the skin map's analysis: 400 over 1600 gives 256, a
  // quarter.
  const std::int32_t fx = static_cast<std::int32_t>(library->bound.smallWidth * 1024u) / imageWidth;
  const std::int32_t fy = static_cast<std::int32_t>(library->bound.smallHeight * 1024u) / imageHeight;
  BeautyFace scaled = *face;
  Beauty_ScaleRect(&face->rect, &scaled.rect, fx, fy);
  Beauty_ScaleRect(&face->eyeBox1, &scaled.eyeBox1, fx, fy);
  Beauty_ScaleRect(&face->eyeBox2, &scaled.eyeBox2, fx, fy);
  if (!Beauty_IntersectRects(&scaled.rect, &scaled.eyeBox1, &scaled.eyeBox2,
                             static_cast<std::int32_t>(skinMap->width),
                             static_cast<std::int32_t>(skinMap->height)))
    return FaceStatus_NothingFound;
  std::int32_t angle = 0, eyeDistance = 0;
  // Taken from the unscaled eye boxes and used for both the cut-out and the head box, so sides and
  // corners refer to the same eye line.
  Beauty_BoxCentresAngle(&face->eyeBox1, &face->eyeBox2, face->roll, &angle, &eyeDistance);
  std::int32_t sideLeft = 0, sideRight = 0;
  const FaceEngineStatus status = measureSides(library, scaled, *skinMap, angle, &sideLeft, &sideRight);
  if (status != FaceStatus_Ok)
    return status;
  shape.sideLeft = sideLeft;
  shape.sideRight = sideRight;
  headBox(*face, angle, &shape);
  // Set after sides, corners and reference rectangle are complete. The overlap check may later
  // clear valid, but it leaves measured alone.
  shape.valid = 1;
  shape.measured = 1;
  return FaceStatus_Ok;
}

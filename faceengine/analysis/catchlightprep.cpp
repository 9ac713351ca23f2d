/*
 * Prepares a face's iris pair and highlight points for the catchlight feature in its cache entry,
 * and places two cheek boxes from the eye boxes and roll. Beauty_PrepareCatchlight copies the eye
 * records, has irisPairAccepted compare and perhaps shift them through the library's bound
 * functions, and looks for highlights only in an accepted pair. Stored coordinates are relative to
 * the face rectangle but the checks need image coordinates, so the origin is added before them and
 * taken off afterwards.
 */
#include "faceengine/analysis/catchlightprep.h"

#include <algorithm>
#include <cstring>

#include "faceengine/analysis/eyehighlight.h"
#include "faceengine/analysis/stageresult.h"
#include "faceengine/kit/rectgeometry.h"
#include "faceengine/kit/mathtables.h"

namespace {

bool hasBoth(const BeautyFace &face) {
  return face.eyeBox1.width != 0 && face.eyeBox1.height != 0 && face.eyeBox2.width != 0 &&
         face.eyeBox2.height != 0;
}

// The sums are 64-bit so that a large position plus size cannot wrap and pass the test.
bool inside(const BeautyRect &box, std::int64_t width, std::int64_t height) {
  return box.x >= 0 && box.y >= 0 && std::int64_t(box.x) + box.width <= width &&
         std::int64_t(box.y) + box.height <= height;
}

// The mirrored check of the two iris boxes; may move the searched eye's centre.
bool irisPairAccepted(BeautyLibrary *library, const BeautyImage *image, BeautyEyeAnalysis *eyes) {
  const BeautyBoundState &b = library->bound;
  const std::int32_t s = eyes[0].radius + eyes[1].radius;
  const std::int32_t width = static_cast<std::int32_t>(image->width), height = static_cast<std::int32_t>(image->height);
  const std::int32_t side = s | 1, half = s / 2;
  const BeautyRect box1 = {eyes[0].centreX - half, eyes[0].centreY - half, side, side};
  const BeautyRect box2 = {eyes[1].centreX - half, eyes[1].centreY - half, side, side};
  if (!b.mirroredSimilarity || !b.compareBrightness || !inside(box1, width, height) ||
      !inside(box2, width, height))
    return false;
  const std::int32_t sim = b.mirroredSimilarity(library, image, &box1, &box2);
  const std::int32_t which = b.compareBrightness(library, image, &box1, &box2);
  // The reference eye stays put; only the other one is searched and can be moved.
  const BeautyEyeAnalysis &ref = which == 1 ? eyes[0] : eyes[1];
  BeautyEyeAnalysis &other = which == 1 ? eyes[1] : eyes[0];
  const std::int32_t side2 = s + 1, half2 = s / 2;
  const BeautyRect boxA = {ref.centreX - half2, ref.centreY - half2, side2, side2};
  // The search starts s before the centre, held inside the image. For s = 20 and centre 50 in an
  // extent of 100, the corners run from 30 to 50 in steps of 2, which puts the candidate centres
  // at 40 to 60.
  auto origin = [s](std::int32_t c, std::int32_t extent) {
    return c - s > extent - s - 2 ? extent - s - 2 : std::max(0, c - s);
  };
  const std::int32_t x0 = origin(other.centreX, width), y0 = origin(other.centreY, height);
  const std::int32_t xr = std::min(width - side2 - x0, side2), yr = std::min(height - side2 - y0, side2);
  const std::int32_t step = std::max(1, side2 / 10);
  // With no room to search, the first score decides alone.
  if (!Beauty_ImageIsValid(image) || xr <= 0 || yr <= 0 || x0 < 0 || y0 < 0)
    return sim > 204;
  std::int32_t best = -1024, bestX = 0, bestY = 0;
  for (std::int32_t y = y0; y <= y0 + yr - 1; y += step) {
    for (std::int32_t x = x0; x <= x0 + xr - 1; x += step) {
      const BeautyRect candidate = {x, y, side2, side2};
      const std::int32_t score = b.mirroredSimilarity(library, image, &boxA, &candidate);
      // The strict comparison keeps the first of equal scores, in row order.
      if (score > best) {
        best = score;
        bestX = x;
        bestY = y;
      }
    }
  }
  if (best <= sim)
    return sim > 204;
  if (sim <= 204 || best <= 409)
    return false;
  // Moving the eye takes both a high score and a clear gain: 300 rising to 700 moves it, while 500
  // rising to 700 gains only 200 and accepts the pair where it is.
  if (best <= 676 || best - sim <= 205)
    return true;
  other.centreX = bestX + half2;
  other.centreY = bestY + half2;
  return true;
}

} // namespace

void Beauty_PrepareCatchlight(BeautyLibrary *library, const BeautyImage *image, const BeautyFace *face,
                              BeautyFaceAnalysis *entry, FaceEngineStatus *result) {
  // One copy spans eyeWord and both eye records, 92 bytes, and relies on the catchlight fields
  // having the same layout. Later changes to the copy leave the original eye records alone.
  std::memcpy(&entry->catchlightWord, &entry->eyeWord,
              offsetof(BeautyFaceAnalysis, eyeFaceWidth) - offsetof(BeautyFaceAnalysis, eyeWord));
  entry->catchlightPrepared = 0;
  entry->catchlightPointsSearched = 0;
  entry->catchlightFaceWidth = entry->eyeFaceWidth;
  if (!Beauty_IntersectRects(&face->rect, &face->eyeBox1, &face->eyeBox2, static_cast<std::int32_t>(image->width),
                             static_cast<std::int32_t>(image->height))) {
    *result = FaceStatus_BadArgument;
    return;
  }
  if (!hasBoth(*face)) {
    Beauty_CombineStageResult(result, FaceStatus_NothingFound);
    return;
  }
  const std::int32_t fx = face->rect.x, fy = face->rect.y;
  BeautyEyeAnalysis local[2] = {entry->catchlightEyes[0], entry->catchlightEyes[1]};
  for (BeautyEyeAnalysis &eye : local) {
    eye.area.x += fx;
    eye.centreX += fx;
    eye.area.y += fy;
    eye.centreY += fy;
    Beauty_AlignRectToChroma(&eye.area, image->format);
  }
  const bool accepted = irisPairAccepted(library, image, local);
  // Runs for a refused pair too, so the entry holds usable boxes either way. Each area becomes a
  // square of 2r + 1 around the centre, cut at the face rectangle: centre 10 with radius 12 starts
  // at 0, not -2.
  for (int i = 0; i < 2; ++i) {
    BeautyEyeAnalysis &stored = entry->catchlightEyes[i];
    stored.centreX = local[i].centreX - fx;
    stored.centreY = local[i].centreY - fy;
    const std::int32_t r = stored.radius;
    stored.area.x = std::max(0, stored.centreX - r);
    stored.area.y = std::max(0, stored.centreY - r);
    stored.area.width = std::min(face->rect.width - stored.area.x, 2 * r + 1);
    stored.area.height = std::min(face->rect.height - stored.area.y, 2 * r + 1);
  }
  entry->catchlightPrepared = 1;
  if (!accepted) {
    Beauty_CombineStageResult(result, FaceStatus_NothingFound);
    return;
  }
  entry->catchlightPointsSearched = 1;
  BeautyPoint points[2] = {};
  // Points are stored only when both eyes yield one, and the second search is skipped if the first
  // fails. The ready bit below does not depend on them.
  if (Beauty_FindEyeHighlight(library->allocator, image, &local[0].area, &points[0]) == FaceStatus_Ok &&
      Beauty_FindEyeHighlight(library->allocator, image, &local[1].area, &points[1]) == FaceStatus_Ok) {
    for (int i = 0; i < 2; ++i)
      entry->catchlightPoints[i] = {points[i].x - fx, points[i].y - fy};
  }
  entry->readyFeatures |= BeautyFeature_Catchlight;
  Beauty_CombineStageResult(result, FaceStatus_Ok);
}

void Beauty_ComputeCheekBoxes(const BeautyFace *face, BeautyRect *cheeks) {
  std::int32_t angle = 0, distance = 0;
  Beauty_BoxCentresAngle(&face->eyeBox1, &face->eyeBox2, face->roll, &angle, &distance);
  const int k = Beauty_FiveDegreeIndex(angle);
  const std::int64_t sinv = Beauty_SinQ16[k], cosv = Beauty_CosQ16[k];
  const std::int64_t p = Beauty_RoundShift(std::int64_t(distance) * 614, 10);
  const std::int64_t q = Beauty_RoundShift(std::int64_t(distance) * 256, 10);
  auto r16 = [](std::int64_t v) { return static_cast<std::int32_t>(Beauty_RoundShift(v, 16)); };
  const BeautyRect &e1 = face->eyeBox1, &e2 = face->eyeBox2;
  const BeautyPoint c1 = {e1.x + e1.width / 2, e1.y + e1.height / 2};
  const BeautyPoint c2 = {e2.x + e2.width / 2, e2.y + e2.height / 2};
  const BeautyPoint k1 = {c1.x + r16(p * sinv) - r16(q * cosv), c1.y + r16(p * cosv) + r16(q * sinv)};
  const BeautyPoint k2 = {c2.x + r16(p * sinv) + r16(q * cosv), c2.y + r16(p * cosv) - r16(q * sinv)};
  cheeks[0] = {k1.x - e1.width / 2, k1.y - e1.height / 2, e1.width, e1.height};
  cheeks[1] = {k2.x - e2.width / 2, k2.y - e2.height / 2, e2.width, e2.height};
}

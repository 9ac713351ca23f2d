#include "faceengine/analysis/outerlipscorner.h"

#include <algorithm>
#include <climits>

#include "faceengine/analysis/analysisstages.h"
#include "faceengine/analysis/mouthaxis.h"
#include "faceengine/analysis/outerlipscolours.h"
#include "faceengine/kit/beautyimage.h"
#include "faceengine/kit/faceallocator.h"
#include "faceengine/kit/fixedpoint.h"

namespace {

using namespace beautylips;

// One corner, its inner points, and its outer neighbours each with the next outer point.
struct CornerSide {
  int corner, inner[2], outer[2], next[2];
};
constexpr CornerSide kSides[2] = {{32, {62, 65}, {33, 43}, {34, 42}}, {38, {64, 67}, {37, 39}, {36, 40}}};

} // namespace

bool Beauty_MoveInMouthCorners(FaceAllocator *const *allocatorSlot, const BeautyImage *image,
                               VTL_POINT *landmarks) {
  if (!allocatorSlot || !*allocatorSlot || !image || !landmarks || !Beauty_ImageIsValid(image))
    return false;
  for (int k = 62; k <= 67; ++k)
    if (unset(landmarks[k]))
      return false;
  BeautyMouthAxis axis;
  if (!Beauty_MouthAxisOf(landmarks, &axis))
    return false;
  const std::int32_t mouth = axis.mouth;
  const std::int64_t ux = axis.ux, uy = axis.uy, nx = axis.nx, ny = axis.ny;
  const std::int32_t least = std::max(3, mouth / 30), half = std::max(1, mouth / 40),
                     step = std::max(7, mouth / 11), sharp = std::max(2, mouth / 15),
                     patch = std::max(1, mouth / 16);
  std::int32_t minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
  for (int k = 32; k <= 67; k = k == 43 ? 62 : k + 1) {
    minX = std::min(minX, landmarks[k].x), maxX = std::max(maxX, landmarks[k].x);
    minY = std::min(minY, landmarks[k].y), maxY = std::max(maxY, landmarks[k].y);
  }
  // The chin's skin, between the lower lip and the chin point.
  const VTL_POINT chin = {
      static_cast<std::int32_t>(Beauty_FloorDiv(std::int64_t(landmarks[41].x) + landmarks[54].x, 2)),
      static_cast<std::int32_t>(Beauty_FloorDiv(std::int64_t(landmarks[41].y) + landmarks[54].y, 2))};
  minX = std::min(minX, chin.x), maxX = std::max(maxX, chin.x);
  minY = std::min(minY, chin.y), maxY = std::max(maxY, chin.y);
  const std::int32_t grow = std::max(2 * least, patch) + half + 4;
  BeautyLipPlanes planes;
  if (!planes.read(*allocatorSlot, image, minX, minY, maxX, maxY, grow))
    return false;
  const BeautyLipColours &s = planes.colours;

  std::int64_t chinL = 0, chinCount = 0;
  for (std::int32_t a = -patch; a <= patch; ++a)
    for (std::int32_t b = -patch; b <= patch; ++b) {
      std::int32_t vl = 0, vb = 0, vr = 0;
      if (s.at((std::int64_t(chin.x) + a) * kQ, (std::int64_t(chin.y) + b) * kQ, &vl, &vb, &vr))
        chinL += vl * 16, ++chinCount;
    }
  chinL = chinCount > 0 ? chinL / chinCount : 0;
  // The lower lip's colour.
  std::int64_t lipB = 0, lipR = 0;
  const std::int64_t lipCount = s.lowerLip(landmarks, ux, uy, half, &lipB, &lipR);
  VTL_POINT moved[68];
  std::copy(landmarks, landmarks + 68, moved);
  bool any = false;
  for (int side = 0; side < 2 && lipCount > 0; ++side) {
    const CornerSide &cs = kSides[side];
    const VTL_POINT c = landmarks[cs.corner];
    // Inward along the axis.
    const std::int64_t ix = side == 0 ? ux : -ux, iy = side == 0 ? uy : -uy;
    // The end of the mouth line: the middle of the first inner points, twice, and its depth in pixels.
    const std::int64_t mx2 = std::int64_t(landmarks[cs.inner[0]].x) + landmarks[cs.inner[1]].x;
    const std::int64_t my2 = std::int64_t(landmarks[cs.inner[0]].y) + landmarks[cs.inner[1]].y;
    const std::int64_t depth = Beauty_FloorDiv((mx2 - 2 * c.x) * ix + (my2 - 2 * c.y) * iy, 2 * kQ);
    const std::int64_t limit = depth - least;
    if (limit < step || depth + 1 > kLongest)
      continue;
    // The skin just outside the corner.
    std::int64_t skinL = 0, skinB = 0, skinR = 0;
    bool inside = true;
    for (std::int32_t t = 1; t <= 2 * least && inside; ++t) {
      std::int32_t vl = 0, vb = 0, vr = 0;
      inside = s.band(std::int64_t(c.x) * kQ - ix * t, std::int64_t(c.y) * kQ - iy * t, nx, ny, half, &vl,
                      &vb, &vr);
      skinL += vl, skinB += vb, skinR += vr;
    }
    if (!inside)
      continue;
    skinL /= 2 * least, skinB /= 2 * least, skinR /= 2 * least;
    // The skin outside a corner in shadow is much darker than the chin's (below two thirds of it): such a
    // corner stays.
    if (3 * skinL < 2 * chinL)
      continue;
    const std::int64_t dB = lipB / lipCount - skinB, dR = lipR / lipCount - skinR, norm = dB * dB + dR * dR;
    if (norm < kLeastContrast * kLeastContrast * 256)
      continue;
    // From the skin towards the lip's colour: 0 at the skin, norm at the lip; a pixel much darker than the
    // skin is lip too (a corner in shadow).
    const std::int32_t n = static_cast<std::int32_t>(limit) + 1;
    std::int64_t toward[kLongest];
    bool dark[kLongest];
    for (std::int32_t t = 0; t < n && inside; ++t) {
      std::int32_t vl = 0, vb = 0, vr = 0;
      inside = s.band(std::int64_t(c.x) * kQ + ix * t, std::int64_t(c.y) * kQ + iy * t, nx, ny, half, &vl,
                      &vb, &vr);
      toward[t] = (vb - skinB) * dB + (vr - skinR) * dR;
      dark[t] = vl < skinL - kDarker * 16;
    }
    if (!inside)
      continue;
    // A corner on the lips, or on a dark or pale corner, shows no skin at its first pixels.
    bool skin = true;
    for (std::int32_t t = 0; t < least && skin; ++t)
      skin = 4 * toward[t] < norm && !dark[t];
    if (!skin)
      continue;
    // Where the profile leaves the skin, the lips begin when it turns sharply to the lip's colour; a slow
    // rise is a pale lip corner. A profile that stays skin up to the limit (within a tenth of the way on
    // the mean, no pixel a quarter of it off) leaves the corner short of the mouth line's end.
    std::int32_t edge = least;
    while (edge < n && 4 * toward[edge] < norm && !dark[edge])
      ++edge;
    std::int32_t move = -1;
    if (edge < n) {
      std::int32_t to = edge;
      while (to < n - 1 && 4 * toward[to] < 3 * norm && !dark[to])
        ++to;
      if ((dark[to] || 4 * toward[to] >= 3 * norm) && to - edge <= sharp)
        move = edge;
    } else {
      std::int64_t sum = 0;
      bool near = true;
      for (std::int32_t t = 0; t < n; ++t)
        sum += toward[t] < 0 ? -toward[t] : toward[t], near = near && 4 * toward[t] > -norm;
      if (near && 10 * sum < norm * n)
        move = static_cast<std::int32_t>(limit);
    }
    if (move < step)
      continue;
    // Towards the end of the mouth line, by the share of its depth.
    const VTL_POINT to = {
        static_cast<std::int32_t>(c.x + Beauty_FloorDiv((mx2 - 2 * c.x) * move + depth, 2 * depth)),
        static_cast<std::int32_t>(c.y + Beauty_FloorDiv((my2 - 2 * c.y) * move + depth, 2 * depth))};
    moved[cs.corner] = to;
    // An outer neighbour left at or behind the corner moves in along the axis, to halfway between the
    // corner and the next outer point, keeping its distance from the axis.
    auto depthOf = [&](VTL_POINT q) {
      return Beauty_FloorDiv((std::int64_t(q.x) - c.x) * ix + (std::int64_t(q.y) - c.y) * iy, kQ);
    };
    for (int j = 0; j < 2; ++j) {
      const VTL_POINT o = landmarks[cs.outer[j]];
      const std::int64_t at = depthOf(o), corner = depthOf(to),
                         shift = (corner + depthOf(landmarks[cs.next[j]])) / 2 - at;
      if (at - corner < least && shift > 0)
        moved[cs.outer[j]] = {
            static_cast<std::int32_t>(Beauty_FloorDiv(std::int64_t(o.x) * kQ + ix * shift + kQ / 2, kQ)),
            static_cast<std::int32_t>(Beauty_FloorDiv(std::int64_t(o.y) * kQ + iy * shift + kQ / 2, kQ))};
    }
    any = true;
  }
  if (any)
    std::copy(moved, moved + 68, landmarks);
  return any;
}

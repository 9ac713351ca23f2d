/*
 * Moves the five outer upper lip points inward where colour shows them lying on skin. For each
 * point the code finds the depth down to the inner contour, averages the skin just outside, then
 * reads bands inward and scores each by its projection on the line from skin colour to lower lip
 * colour. The first crossing of the half-way mark, or the end of an all-skin profile, gives the
 * move. Directions are in Q8 and band colours are times 16, which the thresholds take into
 * account.
 */
#include "faceengine/analysis/outerlipsnarrow.h"

#include <algorithm>
#include <climits>

#include "faceengine/analysis/analysisstages.h"
#include "faceengine/analysis/mouthaxis.h"
#include "faceengine/analysis/outerlipscolours.h"
#include "faceengine/kit/beautyimage.h"
#include "faceengine/kit/faceallocator.h"
#include "faceengine/kit/fixedpoint.h"

using namespace beautylips;

bool Beauty_NarrowUpperLip(FaceAllocator *const *allocatorSlot, const BeautyImage *image,
                           VTL_POINT *landmarks) {
  if (!allocatorSlot || !*allocatorSlot || !image || !landmarks || !Beauty_ImageIsValid(image))
    return false;
  for (int k = 62; k <= 67; ++k)
    if (unset(landmarks[k]))
      return false;
  const VTL_POINT c0 = landmarks[32], c1 = landmarks[38];
  BeautyMouthAxis axis;
  if (!Beauty_MouthAxisOf(landmarks, &axis))
    return false;
  const std::int32_t mouth = axis.mouth;
  const std::int64_t ux = axis.ux, uy = axis.uy, nx = axis.nx, ny = axis.ny;
  // For a mouth 110 pixels wide: reach 22, least 3, thin 2, half 2, sharp 7, step 10.
  const std::int32_t reach = mouth / 5, least = std::max(3, mouth / 30), thin = std::max(2, mouth / 40),
                     half = std::max(1, mouth / 40), sharp = std::max(2, mouth / 15),
                     step = std::max(7, mouth / 11);
  std::int32_t minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
  // Jumps from 43 to 62, so that points 44 to 61 do not stretch the box.
  for (int k = 32; k <= 67; k = k == 43 ? 62 : k + 1) {
    minX = std::min(minX, landmarks[k].x), maxX = std::max(maxX, landmarks[k].x);
    minY = std::min(minY, landmarks[k].y), maxY = std::max(maxY, landmarks[k].y);
  }
  const std::int32_t grow = 2 * least + half + 4;
  BeautyLipPlanes planes;
  if (!planes.read(*allocatorSlot, image, minX, minY, maxX, maxY, grow))
    return false;
  const BeautyLipColours &s = planes.colours;

  // The lower lip's colour.
  std::int64_t lipB = 0, lipR = 0;
  const std::int64_t lipCount = s.lowerLip(landmarks, ux, uy, half, &lipB, &lipR);
  VTL_POINT moved[5];
  bool any = false;
  const VTL_POINT inner[5] = {c0, landmarks[62], landmarks[63], landmarks[64], c1};
  for (int k = 0; k < 5 && lipCount > 0; ++k) {
    // The point goes into moved first, so an early continue leaves it in place when all five are
    // copied back.
    const VTL_POINT p = landmarks[33 + k];
    moved[k] = p;
    // The upper inner contour below the point: its depth D along the normal.
    const std::int64_t pu = (std::int64_t(p.x) - c0.x) * ux + (std::int64_t(p.y) - c0.y) * uy;
    // -1 stands for no segment under the point; limit then falls below step and the point stays.
    std::int64_t depth = -1;
    for (int j = 0; j < 4 && depth < 0; ++j) {
      const VTL_POINT a = inner[j], b = inner[j + 1];
      const std::int64_t au = (std::int64_t(a.x) - c0.x) * ux + (std::int64_t(a.y) - c0.y) * uy;
      const std::int64_t bu = (std::int64_t(b.x) - c0.x) * ux + (std::int64_t(b.y) - c0.y) * uy;
      if (au == bu || pu < std::min(au, bu) || pu > std::max(au, bu))
        continue;
      // Q8 heights over both segment ends, interpolated at pu: 5120 and 7680, a quarter of the way
      // along, give 5760, a depth of 22 pixels.
      const std::int64_t an = (std::int64_t(p.x) - a.x) * nx + (std::int64_t(p.y) - a.y) * ny;
      const std::int64_t bn = (std::int64_t(p.x) - b.x) * nx + (std::int64_t(p.y) - b.y) * ny;
      depth = std::max<std::int64_t>(0, Beauty_FloorDiv(an + (bn - an) * (pu - au) / (bu - au), kQ));
    }
    const std::int64_t limit = std::min<std::int64_t>(reach, depth - thin);
    if (limit < step)
      continue;
    // The skin just outside the point.
    std::int64_t skinL = 0, skinB = 0, skinR = 0;
    bool inside = true;
    for (std::int32_t t = 1; t <= 2 * least && inside; ++t) {
      std::int32_t vl = 0, vb = 0, vr = 0;
      inside = s.band(std::int64_t(p.x) * kQ + nx * t, std::int64_t(p.y) * kQ + ny * t, ux, uy, half, &vl,
                      &vb, &vr);
      skinL += vl, skinB += vb, skinR += vr;
    }
    if (!inside)
      continue;
    skinL /= 2 * least, skinB /= 2 * least, skinR /= 2 * least;
    const std::int64_t dB = lipB / lipCount - skinB, dR = lipR / lipCount - skinR, norm = dB * dB + dR * dR;
    // Both differences are times 16, so their squares carry a factor of 256.
    if (norm < kLeastContrast * kLeastContrast * 256)
      continue;
    // From the skin towards the lip's colour: 0 at the skin, norm at the lip, up to the inner contour.
    const std::int32_t n = static_cast<std::int32_t>(depth) + 1;
    // A lip darker than the skin shows in the luma even where its chroma is the skin's.
    std::int64_t toward[kLongest];
    bool dark[kLongest];
    if (n > kLongest)
      continue;
    for (std::int32_t t = 0; t < n && inside; ++t) {
      std::int32_t vl = 0, vb = 0, vr = 0;
      inside = s.band(std::int64_t(p.x) * kQ - nx * t, std::int64_t(p.y) * kQ - ny * t, ux, uy, half, &vl,
                      &vb, &vr);
      // With dB 0 and dR 160, norm is 25600; a band 4 Cr units above the skin scores 64 * 160 =
      // 10240, 40 percent of the way.
      toward[t] = (vb - skinB) * dB + (vr - skinR) * dR;
      dark[t] = vl < skinL - kDarker * 16;
    }
    if (!inside)
      continue;
    std::int32_t edge = 0;
    while (edge <= limit && 2 * toward[edge] < norm && !dark[edge])
      ++edge;
    std::int32_t move = -1;
    if (edge <= limit) {
      // A lip edge turns from the skin's colour to the lip's within a few pixels.
      std::int32_t from = edge - 1, to = edge;
      // An edge of 0 makes from -1; testing from first keeps it from being used as an index.
      while (from > 0 && 4 * toward[from] > norm)
        --from;
      while (to < n - 1 && 4 * toward[to] < 3 * norm)
        ++to;
      // With sharp 7, a climb from a quarter at pixel 11 to three quarters at 16 passes; a dark
      // edge needs no such climb.
      if (dark[edge] || (4 * toward[to] >= 3 * norm && to - from <= sharp))
        move = edge;
    } else if (limit == depth - thin) {
      // Skin all the way down to the inner contour: the upper lip is a thin band above it.
      bool skin = true;
      // Stricter than the edge search: a quarter of the way to the lip already rules out a move.
      for (std::int32_t t = 0; t <= limit && skin; ++t)
        skin = 4 * toward[t] < norm && !dark[t];
      if (skin)
        move = static_cast<std::int32_t>(limit);
    }
    // Also drops the -1 of an undecided profile.
    if (move < step)
      continue;
    moved[k] = {static_cast<std::int32_t>(Beauty_FloorDiv(std::int64_t(p.x) * kQ - nx * move + kQ / 2, kQ)),
                static_cast<std::int32_t>(Beauty_FloorDiv(std::int64_t(p.y) * kQ - ny * move + kQ / 2, kQ))};
    any = true;
  }
  if (any)
    for (int k = 0; k < 5; ++k)
      landmarks[33 + k] = moved[k];
  return any;
}

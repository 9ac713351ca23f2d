#include "faceengine/analysis/outerlips.h"

#include <algorithm>
#include <climits>

#include "faceengine/analysis/mouthaxis.h"
#include "faceengine/analysis/mouthregion.h"
#include "faceengine/kit/beautyimage.h"
#include "faceengine/kit/faceallocator.h"
#include "faceengine/kit/fixedpoint.h"

namespace {

// Unit vectors in Q8.
constexpr std::int64_t kQ = 256;
// Least lip redness over the skin's (Cr units) for a move.
constexpr std::int32_t kLeastContrast = 10;
// Longest profile in pixels.
constexpr std::int32_t kLongest = 512;

struct Samples {
  const std::uint8_t *cr, *luma;
  std::int32_t w, h, left, top;
  std::int64_t imageWidth, imageHeight;
  // Cr (or luma) at the Q8 position, or -1 off the samples or the image.
  std::int32_t at(std::int64_t qx, std::int64_t qy, const std::uint8_t *plane = nullptr) const {
    const std::int64_t x = Beauty_FloorDiv(qx + kQ / 2, kQ), y = Beauty_FloorDiv(qy + kQ / 2, kQ);
    if (x < 0 || y < 0 || x >= imageWidth || y >= imageHeight)
      return -1;
    const std::int64_t j = x - left, i = y - top;
    if (j < 0 || i < 0 || j >= w || i >= h)
      return -1;
    return (plane ? plane : cr)[static_cast<std::ptrdiff_t>(i) * w + static_cast<std::ptrdiff_t>(j)];
  }
  // Mean Cr (x16) over a band of half width band along (ux, uy) about the pixel position (x, y) in Q8.
  std::int32_t band(std::int64_t qx, std::int64_t qy, std::int64_t ux, std::int64_t uy, std::int32_t half,
                    const std::uint8_t *plane = nullptr) const {
    std::int32_t sum = 0, count = 0;
    for (std::int32_t v = -half; v <= half; ++v) {
      const std::int32_t c = at(qx + ux * v, qy + uy * v, plane);
      if (c >= 0)
        sum += c, ++count;
    }
    return count == 0 ? -1 : sum * 16 / count;
  }
};

// Distance (pixels) from p to q along the unit normal (nx, ny) in Q8.
std::int64_t along(VTL_POINT p, VTL_POINT q, std::int64_t nx, std::int64_t ny) {
  return Beauty_FloorDiv((std::int64_t(q.x) - p.x) * nx + (std::int64_t(q.y) - p.y) * ny, kQ);
}

// Outer point k: 33..37 along the upper lip, then 43..39 along the lower lip, in the same order.
int outerIndex(int k) {
  return k < 5 ? 33 + k : 48 - k;
}

// The Q8 position of sample t of a profile from p along the outward unit vector (ox, oy).
struct Ray {
  VTL_POINT p;
  std::int64_t ox, oy;
  std::int64_t x(std::int32_t t) const { return std::int64_t(p.x) * kQ + ox * t; }
  std::int64_t y(std::int32_t t) const { return std::int64_t(p.y) * kQ + oy * t; }
};

// The edge of a lower lip that fades slowly into reddish skin: where the profile turns from the lip's
// own colour (luma and redness of its reddest part within the reach) to the chin's beyond the reach.
// The move to it, 0 when the lip ends at the point, -1 without a clear edge.
std::int32_t chinEdge(const Samples &s, const Ray &ray, std::int64_t ux, std::int64_t uy, std::int32_t half,
                      std::int64_t limit, std::int64_t length, std::int32_t least, std::int32_t mouth) {
  const std::int32_t n = static_cast<std::int32_t>(length) + 1, chin = std::max(2, mouth / 20);
  if (n - chin <= limit || n > kLongest)
    return -1;
  std::int32_t cr[kLongest], luma[kLongest];
  for (std::int32_t t = 0; t < n; ++t) {
    cr[t] = s.band(ray.x(t), ray.y(t), ux, uy, half);
    luma[t] = s.band(ray.x(t), ray.y(t), ux, uy, half, s.luma);
    if (cr[t] < 0 || luma[t] < 0)
      return -1;
  }
  std::int64_t chinY = 0, chinC = 0;
  for (std::int32_t t = n - chin; t < n; ++t)
    chinY += luma[t], chinC += cr[t];
  chinY /= chin, chinC /= chin;
  std::int32_t reddest = 0;
  for (std::int32_t t = 1; t <= limit; ++t)
    if (cr[t] > cr[reddest])
      reddest = t;
  std::int64_t lipY = 0, lipC = 0, count = 0;
  for (std::int32_t t = std::max(0, reddest - 1); t <= std::min<std::int64_t>(limit, reddest + 1); ++t)
    lipY += luma[t], lipC += cr[t], ++count;
  lipY /= count, lipC /= count;
  if (lipC - chinC < kLeastContrast * 16)
    return -1;
  // Along the way from the lip's colour to the chin's: 0 at the lip, norm at the chin.
  const std::int64_t dY = chinY - lipY, dC = chinC - lipC, norm = dY * dY + dC * dC;
  auto toward = [&](std::int32_t t) { return (luma[t] - lipY) * dY + (cr[t] - lipC) * dC; };
  std::int32_t edge = n;
  while (edge > 0 && 2 * toward(edge - 1) >= norm)
    --edge;
  if (edge > limit)
    return -1;
  if (edge < least)
    return 0;
  std::int32_t band = 0;
  while (band < edge && 2 * toward(edge - 1 - band) < norm)
    ++band;
  if (band < least)
    return -1;
  // The lip ends within a few pixels.
  std::int32_t from = edge - 1, to = edge;
  while (from > 0 && 4 * toward(from) > norm)
    --from;
  while (to < n && 4 * toward(to) < 3 * norm)
    ++to;
  if (to == n || to - from > std::max(2, mouth / 15))
    return -1;
  return edge;
}

} // namespace

bool Beauty_WidenOuterLips(FaceAllocator *const *allocatorSlot, const BeautyImage *image, VTL_POINT *landmarks) {
  if (!allocatorSlot || !*allocatorSlot || !image || !landmarks || !Beauty_ImageIsValid(image))
    return false;
  const VTL_POINT c0 = landmarks[32], c1 = landmarks[38];
  BeautyMouthAxis axis;
  if (!Beauty_MouthAxisOf(landmarks, &axis))
    return false;
  const std::int32_t mouth = axis.mouth;
  const std::int64_t ux = axis.ux, uy = axis.uy, nx = axis.nx, ny = axis.ny;
  const std::int32_t reach = mouth / 5, half = std::max(1, mouth / 40), cheek = mouth / 3,
                     patch = std::max(1, mouth / 16);
  std::int32_t minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
  for (int k = 32; k <= 43; ++k) {
    minX = std::min(minX, landmarks[k].x), maxX = std::max(maxX, landmarks[k].x);
    minY = std::min(minY, landmarks[k].y), maxY = std::max(maxY, landmarks[k].y);
  }
  const std::int32_t grow = cheek + patch + reach + half + 4;
  const std::int32_t left = minX - grow, top = minY - grow;
  const std::int32_t size[2] = {maxX - minX + 2 * grow + 1, maxY - minY + 2 * grow + 1};
  const std::int32_t centre[2] = {left + size[0] / 2, top + size[1] / 2};
  std::uint8_t *luma = nullptr, *cr = nullptr;
  FaceAllocator *allocator = *allocatorSlot;
  const FaceEngineStatus status = Beauty_AnalyseMouthRegion(allocatorSlot, image, centre, size, 0, 1, &luma, &cr);
  if (status != FaceStatus_Ok) {
    Beauty_Free(allocator, luma);
    Beauty_Free(allocator, cr);
    return false;
  }
  const Samples s{cr, luma, size[0], size[1], centre[0] - size[0] / 2, centre[1] - size[1] / 2, image->width,
                  image->height};

  // The skin beside both corners (x16).
  std::int64_t skinSum = 0, skinCount = 0;
  for (int side = -1; side <= 1; side += 2) {
    const VTL_POINT c = side < 0 ? c0 : c1;
    const std::int64_t qx = std::int64_t(c.x) * kQ + side * ux * cheek, qy = std::int64_t(c.y) * kQ + side * uy * cheek;
    for (std::int32_t a = -patch; a <= patch; ++a)
      for (std::int32_t b = -patch; b <= patch; ++b) {
        const std::int32_t v = s.at(qx + ux * a + nx * b, qy + uy * a + ny * b);
        if (v >= 0)
          skinSum += v * 16, ++skinCount;
      }
  }
  if (skinCount == 0) {
    Beauty_Free(allocator, luma);
    Beauty_Free(allocator, cr);
    return false;
  }
  const std::int32_t skin = static_cast<std::int32_t>(skinSum / skinCount);
  const std::int32_t least = std::max(3, mouth / 30);

  // The move of every outer point in pixels: 0 where the lips end at the point, -1 where the profile
  // shows no clear lip edge.
  std::int32_t measured[10];
  std::int64_t outX[10], outY[10], limits[10], lengths[10] = {};
  for (int k = 0; k < 10; ++k) {
    measured[k] = -1;
    const int index = outerIndex(k);
    const bool upper = k < 5;
    outX[k] = upper ? nx : -nx, outY[k] = upper ? ny : -ny;
    const VTL_POINT p = landmarks[index];
    // Short of the nose or the chin; neither beyond the lips allows no move. The profile runs a little
    // past the reach, to see the skin beyond an edge near it.
    std::int64_t bound = INT_MAX;
    if (upper)
      for (int j = 27; j <= 31; ++j)
        bound = std::min(bound, along(p, landmarks[j], outX[k], outY[k]) - 2);
    else
      bound = along(p, landmarks[54], outX[k], outY[k]) - 2;
    const std::int64_t limit = std::min<std::int64_t>(reach, bound);
    limits[k] = limit;
    const std::int64_t length = std::min<std::int64_t>(limit + mouth / 10, bound);
    lengths[k] = length;
    if (limit <= least || length + 1 > kLongest) {
      measured[k] = 0;
      continue;
    }
    const std::int32_t n = static_cast<std::int32_t>(length) + 1;
    std::int32_t profile[kLongest];
    bool inside = true;
    for (std::int32_t t = 0; t < n && inside; ++t) {
      profile[t] = s.band(std::int64_t(p.x) * kQ + outX[k] * t, std::int64_t(p.y) * kQ + outY[k] * t, ux, uy, half);
      inside = profile[t] >= 0;
    }
    if (!inside)
      continue;
    std::int32_t red = INT_MIN;
    for (std::int32_t t = 0; t <= limit; ++t)
      red = std::max(red, profile[t]);
    if (red - skin < kLeastContrast * 16)
      continue;
    const std::int32_t threshold = skin + (red - skin) / 2;
    // The edge: where the redness drops for good before the reach ends, after a band of lip.
    std::int32_t edge = n;
    while (edge > 0 && profile[edge - 1] < threshold)
      --edge;
    if (edge > limit)
      continue;
    if (edge < least) {
      measured[k] = 0;
      continue;
    }
    std::int32_t band = 0;
    while (band < edge && profile[edge - 1 - band] >= threshold)
      ++band;
    if (band < least)
      continue;
    // A lip edge falls from the outer band's redness to near the skin's within a few pixels; a slow
    // fade is perioral skin redder than the cheeks.
    std::int32_t bandTop = INT_MIN;
    for (std::int32_t t = edge - band; t < edge; ++t)
      bandTop = std::max(bandTop, profile[t]);
    const std::int32_t high = skin + (bandTop - skin) * 3 / 4, low = skin + (bandTop - skin) / 4;
    std::int32_t from = edge - 1, to = edge;
    while (from > 0 && profile[from] < high)
      --from;
    while (to < n && profile[to] > low)
      ++to;
    if (to == n || to - from > std::max(2, mouth / 15))
      continue;
    measured[k] = edge;
  }
  // A lower lip that shows no sharp fall of redness at its middle may still end clearly against the chin.
  if (measured[7] < 0)
    for (int k = 5; k < 10; ++k)
      if (measured[k] < 0)
        measured[k] = chinEdge(s, {landmarks[outerIndex(k)], outX[k], outY[k]}, ux, uy, half, limits[k],
                               lengths[k], least, mouth);
  // The middle of each contour decides; points towards the corners follow it where they show no edge
  // of their own, by the share of the middle's move a lip of the same shape would have there.
  std::int32_t moves[10] = {};
  const std::int64_t span2 = std::int64_t(mouth) * mouth / 4;
  for (int side = 0; side < 2; ++side) {
    const std::int32_t middle = measured[side * 5 + 2];
    if (middle <= 0)
      continue;
    for (int j = 0; j < 5; ++j) {
      const int k = side * 5 + j;
      const VTL_POINT p = landmarks[outerIndex(k)];
      const std::int64_t u = Beauty_FloorDiv((std::int64_t(p.x) * 2 - c0.x - c1.x) * ux + (std::int64_t(p.y) * 2 - c0.y - c1.y) * uy, 2 * kQ);
      const std::int64_t share = std::max<std::int64_t>(0, span2 - u * u);
      const std::int32_t follow = static_cast<std::int32_t>(middle * share / std::max<std::int64_t>(1, span2));
      std::int32_t move = measured[k] > 0 ? std::min(measured[k], middle + middle / 4) : follow;
      move = static_cast<std::int32_t>(std::min<std::int64_t>(move, limits[k]));
      moves[k] = move < least ? 0 : move;
    }
  }
  bool any = false;
  VTL_POINT moved[10];
  for (int k = 0; k < 10; ++k) {
    const VTL_POINT p = landmarks[outerIndex(k)];
    moved[k] = {static_cast<std::int32_t>(Beauty_FloorDiv(std::int64_t(p.x) * kQ + outX[k] * moves[k] + kQ / 2, kQ)),
                static_cast<std::int32_t>(Beauty_FloorDiv(std::int64_t(p.y) * kQ + outY[k] * moves[k] + kQ / 2, kQ))};
    any = any || moves[k] > 0;
  }
  Beauty_Free(allocator, luma);
  Beauty_Free(allocator, cr);
  for (int k = 0; k < 10; ++k)
    landmarks[outerIndex(k)] = moved[k];
  return any;
}

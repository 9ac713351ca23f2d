#include "faceengine/analysis/lipopening.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "faceengine/analysis/mouthregion.h"
#include "faceengine/kit/beautyimage.h"
#include "faceengine/kit/faceallocator.h"
#include "faceengine/kit/fixedpoint.h"

namespace {

constexpr std::int32_t kPairs[3][2] = {{33, 42}, {35, 41}, {37, 40}};
// Positions in pixels with 8 fractional bits.
constexpr std::int32_t kQ = 256;

// One outer lip pair: its ends, its length and the reach beyond both ends, the band's half width.
struct Segment {
  std::int64_t ax, ay, bx, by;
  std::int32_t length, reach, band;
  // Position (Q8) of sample t (0 at the upper end, length at the lower one).
  std::int64_t x(std::int32_t t) const { return ax + (bx - ax) * t / length; }
  std::int64_t y(std::int32_t t) const { return ay + (by - ay) * t / length; }
};

// The mouth's box, sampled upright at every pixel: the lips of a small face are only a few pixels high.
struct MouthSamples {
  const std::uint8_t *luma, *cr;
  std::int32_t w, h;
  // The pixel of sample (0, 0).
  std::int32_t left, top;
  bool at(std::int64_t qx, std::int64_t qy, std::int32_t &y, std::int32_t &c) const {
    const std::int64_t j = Beauty_FloorDiv(qx + kQ / 2, kQ) - left, i = Beauty_FloorDiv(qy + kQ / 2, kQ) - top;
    if (j < 0 || i < 0 || j >= w || i >= h)
      return false;
    const std::ptrdiff_t k = static_cast<std::ptrdiff_t>(i) * w + static_cast<std::ptrdiff_t>(j);
    y = luma[k];
    c = cr[k];
    return true;
  }
};

struct Opening {
  bool open = false;
  std::int32_t top = 0, bottom = 0;
};

// The opening along one segment, in samples from its upper end, when its depth is at least least percent
// of the lips' redness; work holds 3 (length + 2 reach + 1).
Opening measurePair(const MouthSamples &m, const Segment &s, std::int64_t ux, std::int64_t uy,
                    std::int32_t least, std::int32_t *work) {
  const std::int32_t n = s.length + 2 * s.reach + 1;
  std::int32_t *cr = work, *luma = work + n, *raw = luma + n;
  // Means over a band across the segment, along the mouth (x16).
  for (std::int32_t k = 0; k < n; ++k) {
    const std::int32_t t = k - s.reach;
    std::int32_t sumY = 0, sumC = 0, count = 0;
    for (std::int32_t v = -s.band; v <= s.band; ++v) {
      std::int32_t y = 128, c = 128;
      m.at(s.x(t) + ux * v, s.y(t) + uy * v, y, c);
      sumY += y;
      sumC += c;
      ++count;
    }
    luma[k] = sumY * 16 / count;
    raw[k] = sumC * 16 / count;
  }
  for (std::int32_t k = 0; k < n; ++k)
    cr[k] = (raw[std::max(0, k - 1)] + raw[k] + raw[std::min(n - 1, k + 1)]) / 3;
  // The least red sample strictly inside the pair, and the reddest on either side of it.
  std::int32_t lowest = s.reach + 1;
  for (std::int32_t k = s.reach + 1; k <= s.reach + s.length - 1; ++k)
    if (cr[k] < cr[lowest])
      lowest = k;
  std::int32_t above = INT_MIN, below = INT_MIN;
  for (std::int32_t k = 0; k < lowest; ++k)
    above = std::max(above, cr[k]);
  for (std::int32_t k = lowest + 1; k < n; ++k)
    below = std::max(below, cr[k]);
  const std::int32_t flank = std::min(above, below);
  const std::int32_t redness = flank - 128 * 16, depth = flank - cr[lowest];
  Opening o;
  if (redness <= 0 || depth <= 0 || depth * 100 < least * redness)
    return o;
  const std::int32_t half = cr[lowest] + depth / 2;
  std::int32_t first = lowest, last = lowest;
  while (first > 0 && cr[first - 1] <= half)
    --first;
  while (last < n - 1 && cr[last + 1] <= half)
    ++last;
  // Teeth are brighter than the lips around them.
  std::int64_t lipSum = 0, lipCount = 0;
  for (std::int32_t k = 0; k < n; ++k)
    if (cr[k] >= flank - depth / 2) {
      lipSum += luma[k];
      ++lipCount;
    }
  std::int32_t brightest = 0;
  for (std::int32_t k = first; k <= last; ++k)
    brightest = std::max(brightest, luma[k]);
  const bool bright = lipCount > 0 && brightest - lipSum / lipCount >= 12 * 16;
  const bool wide = (last - first + 1) * 10 >= 3 * s.length;
  // A narrow dark run is where closed lips meet, however deep: darkness takes the red out of them too.
  if (!bright && !wide)
    return o;
  // A glossy highlight on a lip is bright and little red too, but narrow, with red lip around it; the
  // lips then meet elsewhere on the pair, in a dark run as deep, red lip between the two.
  if (!wide && lipCount > 0)
    for (std::int32_t k = s.reach + 1; k <= s.reach + s.length - 1; ++k)
      if ((k < first || k > last) && cr[k] <= half && lipSum / lipCount - luma[k] >= 12 * 16)
        return o;
  o.top = std::max(first - s.reach, 1);
  o.bottom = std::min(last - s.reach, s.length - 1);
  o.open = o.top < o.bottom;
  return o;
}

VTL_POINT imagePoint(const Segment &s, std::int32_t t) {
  return {static_cast<std::int32_t>(Beauty_FloorDiv(s.x(t) + kQ / 2, kQ)),
          static_cast<std::int32_t>(Beauty_FloorDiv(s.y(t) + kQ / 2, kQ))};
}

} // namespace

bool Beauty_MeasureLipOpening(FaceAllocator *const *allocatorSlot, const BeautyImage *image,
                              VTL_POINT *landmarks) {
  if (!allocatorSlot || !*allocatorSlot || !image || !landmarks || !Beauty_ImageIsValid(image))
    return false;
  FaceAllocator *allocator = *allocatorSlot;
  const VTL_POINT &c0 = landmarks[32], &c1 = landmarks[38];
  const std::int64_t mx = c1.x - c0.x, my = c1.y - c0.y;
  const std::int64_t mouthLength =
      static_cast<std::int64_t>(Beauty_IntSqrt64(static_cast<std::uint64_t>(mx * mx + my * my)));
  if (mouthLength == 0)
    return false;
  // The band runs along the mouth, the unit vector of the corners' line in Q8.
  const std::int64_t ux = mx * kQ / mouthLength, uy = my * kQ / mouthLength;
  Segment segments[3];
  std::int64_t minX = INT64_MAX, minY = INT64_MAX, maxX = INT64_MIN, maxY = INT64_MIN;
  std::int32_t longest = 0;
  for (int k = 0; k < 3; ++k) {
    const VTL_POINT &a = landmarks[kPairs[k][0]], &b = landmarks[kPairs[k][1]];
    Segment &s = segments[k];
    s.ax = std::int64_t(a.x) * kQ;
    s.ay = std::int64_t(a.y) * kQ;
    s.bx = std::int64_t(b.x) * kQ;
    s.by = std::int64_t(b.y) * kQ;
    const std::int64_t dx = b.x - a.x, dy = b.y - a.y;
    s.length = static_cast<std::int32_t>(Beauty_IntSqrt64(static_cast<std::uint64_t>(dx * dx + dy * dy)));
    s.reach = s.length / 2;
    s.band = std::max(1, s.length / 6);
    if (s.length < 4)
      continue;
    longest = std::max(longest, s.length);
    for (std::int32_t t : {-s.reach, s.length + s.reach})
      for (std::int32_t v : {-s.band, s.band}) {
        const std::int64_t x = s.x(t) + ux * v, y = s.y(t) + uy * v;
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
      }
  }
  // Lips taller than the mouth is wide are no lips the measure knows.
  if (segments[1].length < 4 || segments[1].length > mouthLength)
    return false;
  // The box of every sample, two pixels wider on each side.
  const std::int32_t left = static_cast<std::int32_t>(Beauty_FloorDiv(minX, kQ)) - 2,
                     top = static_cast<std::int32_t>(Beauty_FloorDiv(minY, kQ)) - 2;
  const std::int32_t size[2] = {static_cast<std::int32_t>(Beauty_FloorDiv(maxX, kQ)) + 3 - left,
                                static_cast<std::int32_t>(Beauty_FloorDiv(maxY, kQ)) + 3 - top};
  const std::int32_t centre[2] = {left + size[0] / 2, top + size[1] / 2};
  std::uint8_t *luma = nullptr, *cr = nullptr;
  if (Beauty_AnalyseMouthRegion(allocatorSlot, image, centre, size, 0, 1, &luma, &cr) != FaceStatus_Ok) {
    Beauty_Free(allocator, luma);
    Beauty_Free(allocator, cr);
    return false;
  }
  const MouthSamples samples{luma, cr, size[0], size[1], left, top};
  auto *work = static_cast<std::int32_t *>(
      Beauty_Alloc(allocator, Beauty_AllocSize(3 * (2 * std::uint64_t(longest) + 1), 4)));
  Opening openings[3];
  // The middle of the mouth decides; once it is open, shallower openings towards the corners count too.
  if (work)
    openings[1] = measurePair(samples, segments[1], ux, uy, 26, work);
  for (int k = 0; work && openings[1].open && k < 3; k += 2)
    if (segments[k].length >= 4)
      openings[k] = measurePair(samples, segments[k], ux, uy, 15, work);
  Beauty_Free(allocator, work);
  Beauty_Free(allocator, luma);
  Beauty_Free(allocator, cr);
  if (!openings[1].open)
    return false;
  for (int k = 0; k < 3; ++k)
    if (openings[k].open) {
      landmarks[62 + k] = imagePoint(segments[k], openings[k].top);
      landmarks[65 + k] = imagePoint(segments[k], openings[k].bottom);
    }
  return true;
}

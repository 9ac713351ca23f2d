/*
 * Finds the eye within its crop from brightness profiles. The band step sums rows, takes the
 * darkest one in the middle as the eye band, looks above it for a bright row and cuts the crop
 * there. The sclera step works on the area so produced: it sums columns, measures how far each
 * stands out from its surroundings and pairs two peaks at a plausible distance. Both report
 * through the shared scan, and the first must have succeeded before the second has an area to
 * read.
 */
#include "faceengine/analysis/eyeband.h"

#include <algorithm>
#include <cstdlib>

#include "faceengine/kit/fixedpoint.h"
#include "faceengine/kit/imagecopy.h"

namespace {

// Low enough that a peak with a negative response can still be taken.
constexpr std::int32_t kNoPeak = -100000;

// Frees the buffers of one step on every path.
struct Buffers {
  FaceAllocator *allocator;
  std::int32_t *blocks[3] = {};
  ~Buffers() {
    for (std::int32_t *block : blocks)
      Beauty_Free(allocator, block);
  }
};

FaceEngineStatus bandStep(FaceAllocator *allocator, const BeautyImage &crop, std::int32_t *sums,
                          const BeautyRect &box, std::int32_t angle, BeautyEyeScan *scan, BeautyImage *area) {
  const std::int32_t rows = static_cast<std::int32_t>(crop.height);
  const std::int32_t n = static_cast<std::int32_t>(crop.width);
  for (std::int32_t j = 0; j < rows; ++j) {
    const std::uint8_t *row = crop.planes[0].data + static_cast<std::int64_t>(j) * crop.planes[0].stride;
    std::int32_t sum = 0;
    for (std::int32_t i = 0; i < n; ++i)
      sum += row[i];
    sums[j] = sum;
  }
  // The search leaves out the upper two fifths and the lower fifth: 60 rows give start 24 and
  // count 24, so rows 24 to 47.
  const std::int32_t start = 2 * rows / 5;
  const std::int32_t count = rows - start - rows / 5;
  if (count < 0)
    return FaceStatus_NothingFound;
  std::int32_t m = start;
  for (std::int32_t j = start + 1; j < start + count; ++j)
    if (sums[j] < sums[m])
      m = j;
  // The scan for the bright row reads ten rows above each candidate, and this leaves it at least
  // eleven candidates.
  if (m < 21)
    return FaceStatus_NothingFound;

  // The bright row above the band; rows past a short crop's end are not part of the window.
  std::int32_t bright = 0;
  // The loop goes on upwards after a hit, so the topmost matching row wins. A row matches when no
  // row in its window is brighter and the band is below 80 percent of it: for a sum of 10000 the
  // band must be under 8000. Without a match bright stays 0 and nothing is cut at the top.
  for (std::int32_t r = m; r >= 11; --r) {
    bool highest = true;
    for (std::int32_t k = r - 10; k <= std::min(r + 9, rows - 1) && highest; ++k)
      highest = sums[r] >= sums[k];
    if (highest && sums[m] < 8 * sums[r] / 10)
      bright = r;
  }
  // The cap keeps at least 55 rows in crops taller than 56: with 80 rows and bright 30, top
  // becomes 24 and areaRows 55. Shorter crops keep their top. The last crop row is dropped in
  // either case.
  const std::int32_t top = std::max(0, std::min(bright, rows - 56));
  const std::int32_t areaRows = rows - 1 - top;

  // Image pixels per crop pixel in 1/1024: a box 200 wide gives 2048, so 24 cut rows are 48
  // pixels.
  const std::int64_t f = static_cast<std::int64_t>(static_cast<std::uint32_t>(box.width) * 1024u / 100u);
  const std::int32_t off = static_cast<std::int32_t>(Beauty_RoundShift(f * top, 10));
  const std::int32_t len = static_cast<std::int32_t>(Beauty_RoundShift(f * areaRows, 10));
  // Crop row 0 lies at the box's bottom for 180 and at its right side for 90. The cut then falls
  // at the far end of the box and the origin stays; in the other classes the origin moves by off.
  switch (Beauty_RotationClass(angle)) {
  case 0:
    scan->area = {box.x, box.y + off, box.width, len};
    break;
  case 180:
    scan->area = {box.x, box.y, box.width, len};
    break;
  case 90:
    scan->area = {box.x, box.y, len, box.height};
    break;
  default:
    scan->area = {box.x + off, box.y, len, box.height};
    break;
  }
  scan->bandRow = std::max(3, m - top);
  const BeautyRect rect = {0, top, n, areaRows};
  return Beauty_ImageCropCopy(allocator, &rect, &crop, area);
}

// Reads from p - 3 to p + 2, so callers must keep p that far inside the row. Equal neighbours do
// not disqualify, so several columns of a flat top can count as peaks.
bool isPeak(const std::int32_t *q, std::int32_t p) {
  for (std::int32_t k = p - 3; k <= p + 2; ++k)
    if (q[p] < q[k])
      return false;
  return true;
}

// The partner peak in [from, to) above the window's first response less 10; -1 when none.
std::int32_t partnerIn(const std::int32_t *q, std::int32_t from, std::int32_t to, std::int32_t thresholdAt) {
  std::int32_t threshold = q[thresholdAt] - 10, found = -1;
  for (std::int32_t p = from; p < to; ++p) {
    // Each hit raises the threshold, which leaves the highest peak, and the leftmost among equals.
    if (isPeak(q, p) && q[p] > threshold) {
      found = p;
      threshold = q[p];
    }
  }
  return found;
}

} // namespace

FaceEngineStatus Beauty_EyeBandStep(FaceAllocator *allocator, BeautyImage *eyeCrop, const BeautyRect *box,
                                    std::int32_t angle, BeautyEyeScan *scan, BeautyImage *area) {
  FaceEngineStatus status = FaceStatus_BadArgument;
  if (allocator && eyeCrop && box && scan && area && eyeCrop->planes[0].data && eyeCrop->height > 0 &&
      eyeCrop->width > 0) {
    auto *sums = static_cast<std::int32_t *>(
        Beauty_Alloc(allocator, Beauty_AllocSize(eyeCrop->height, sizeof(std::int32_t))));
    status = sums ? bandStep(allocator, *eyeCrop, sums, *box, angle, scan, area) : FaceStatus_OutOfMemory;
    Beauty_Free(allocator, sums);
  }
  // Outside the argument check, so the caller loses the crop even when another argument is bad.
  if (allocator && eyeCrop)
    Beauty_ImageFree(allocator, eyeCrop);
  return status;
}

FaceEngineStatus Beauty_ScleraStep(FaceAllocator *allocator, const BeautyImage *area, std::int32_t *histogram,
                                   BeautyEyeScan *scan) {
  if (!allocator || !area || !histogram || !scan || !area->planes[0].data || area->height == 0)
    return FaceStatus_BadArgument;
  // Too narrow for the peak windows.
  if (area->width < 20)
    return FaceStatus_NothingFound;
  const std::int32_t n = static_cast<std::int32_t>(area->width);
  const std::int32_t rows = static_cast<std::int32_t>(area->height);
  const BeautyPlane &plane = area->planes[0];

  std::fill(histogram, histogram + 256, 0);
  for (std::int32_t j = 0; j < rows; ++j)
    for (std::int32_t i = 0; i < n; ++i)
      ++histogram[plane.data[static_cast<std::int64_t>(j) * plane.stride + i]];
  std::int32_t threshold = 0, above = 0;
  // Finds the highest level with at least 15 pixels at or above it: 6 pixels at 255 and 10 at 250
  // give 250. Level 0 is not counted, so an almost black area ends without a threshold.
  for (std::int32_t level = 255; level >= 1 && threshold == 0; --level) {
    above += histogram[level];
    if (above >= 15)
      threshold = level;
  }
  if (threshold == 0)
    return FaceStatus_NothingFound;

  Buffers buffers{allocator};
  for (std::int32_t *&block : buffers.blocks) {
    block = static_cast<std::int32_t *>(Beauty_Alloc(allocator, Beauty_AllocSize(n, sizeof(std::int32_t))));
    if (!block)
      return FaceStatus_OutOfMemory;
  }
  std::int32_t *columns = buffers.blocks[0], *smooth = buffers.blocks[1], *q = buffers.blocks[2];
  std::fill(columns, columns + n, 0);
  for (std::int32_t j = 0; j < rows; ++j) {
    const std::uint8_t *row = plane.data + static_cast<std::int64_t>(j) * plane.stride;
    // Pixels at or above the threshold add nothing, so a small glaring spot cannot pass for a
    // bright column.
    for (std::int32_t i = 0; i < n; ++i)
      columns[i] += row[i] < threshold ? row[i] : 0;
  }
  for (std::int32_t i = 0; i < n; ++i) {
    std::int32_t sum = 0;
    for (std::int32_t k = i - 2; k <= i + 2; ++k)
      sum += columns[std::clamp(k, 0, n - 1)];
    smooth[i] = sum / 5;
  }
  q[0] = q[1] = q[n - 1] = 0;
  for (std::int32_t i = 2; i <= n - 2; ++i) {
    // The window shrinks near the edges to stay inside the row. For i = 4 and n = 100, a is 4:
    // columns 1 to 7 are summed with column 4 twice, and the sum is divided by 8.
    const std::int32_t a = std::min({10, i, n - i});
    std::int32_t sum = 0;
    for (std::int32_t k = 0; k < a; ++k)
      sum += smooth[i + k] + smooth[i - k];
    q[i] = smooth[i] - sum / (2 * a);
  }

  std::int32_t t1 = -1, t2 = -1, v1 = kNoPeak, v2 = kNoPeak;
  for (std::int32_t p = 10; p < n - 10; ++p) {
    if (!isPeak(q, p))
      continue;
    // A new best peak hands the old one down to second place. One that merely equals the best
    // becomes the second.
    if (q[p] > v1) {
      t2 = t1;
      v2 = v1;
      t1 = p;
      v1 = q[p];
    } else if (q[p] > v2) {
      t2 = p;
      v2 = q[p];
    }
  }
  if (t1 < 0 || t2 < 0)
    return FaceStatus_NothingFound;

  // For n = 100 these are columns 33 and 16. The second peak takes over as primary if it is within
  // a twentieth of the first and lies closer to them: at a response of 400 the gap must be under
  // 20.
  const std::int32_t c3 = ((2 * n) / 3) / 2, c6 = ((2 * n) / 3) / 4;
  std::int32_t primary = t1, other = t2;
  if (std::abs(q[t2] - q[t1]) < q[t1] / 20 &&
      (std::abs(t2 - c6) < std::abs(t1 - c6) || std::abs(t2 - c3) < std::abs(t1 - c3) ||
       std::abs(t2 - c3) < std::abs(t1 - c6)))
    std::swap(primary, other);

  // About 0.33 and 0.55 of the width, the distances at which a partner is sought: 33 and 55
  // columns for n = 100.
  const std::int32_t d1 = ((84 * n >> 7) + 1) >> 1, d2 = ((140 * n >> 7) + 1) >> 1;
  const std::int32_t leftFrom = std::max(10, primary - d2), leftTo = std::max(10, primary - d1);
  const std::int32_t rightFrom = std::min(n - 5, primary + d1), rightTo = std::min(n - 5, primary + d2);
  const std::int32_t left = partnerIn(q, leftFrom, leftTo, leftFrom);
  const std::int32_t right = partnerIn(q, rightFrom, rightTo, rightFrom);
  // The runner-up serves as partner when neither window holds a peak. When just one does, the
  // other side is -1 and max picks the real column.
  std::int32_t partner = other;
  if (left >= 0 && right >= 0)
    partner = q[right] >= q[left] ? right : left;
  else if (left >= 0 || right >= 0)
    partner = std::max(left, right);

  scan->leftSclera = std::min(primary, partner);
  scan->rightSclera = std::max(primary, partner);
  // Also rejects two peaks taken from the same flat top.
  if (scan->rightSclera - scan->leftSclera < n / 4)
    return FaceStatus_NothingFound;
  return FaceStatus_Ok;
}

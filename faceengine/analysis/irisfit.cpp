/*
 * Finds a dark disc in a grey crop from brightness steps along its rows. Beauty_FitIrisCircle
 * scans up to six rows for the strongest falling step near the left limit column and the strongest
 * rising one near the right. From these two seeds traceLeft and traceRight walk up and down, one
 * column sideways at most per row, filling the boundary arrays in the scan record. The collected
 * points go to Beauty_FitCircleToPoints, and darkerThanItsSides then decides whether the circle's
 * radius is kept. The order matters: thresholds come from the seeds, and the fit needs the end
 * rows of all four traces.
 */
#include "faceengine/analysis/irisfit.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "faceengine/kit/fixedpoint.h"

namespace {

// __extension__ lets GCC and Clang accept the non-standard 128-bit type under pedantic warnings.
__extension__ typedef __int128 Wide;

// Negative where the row turns darker to the right, positive where it turns brighter; pixel x
// itself is not counted. With b = 2 the row 200 200 200 50 50 gives 100 - 400 = -300 at x = 2.
// Clamping repeats the end pixels, so columns near the ends still get a value.
std::int32_t response(const std::uint8_t *row, std::int32_t n, std::int32_t x, std::int32_t b) {
  std::int32_t sum = 0;
  for (std::int32_t k = 1; k <= b; ++k)
    sum += row[std::clamp(x + k, 0, n - 1)] - row[std::clamp(x - k, 0, n - 1)];
  return sum;
}

// Strengths keep their sign: the best left edge is the lowest value, the best right edge the
// highest.
struct ScanRow {
  std::int32_t leftColumn, leftStrength, rightColumn, rightStrength, status;
};

// The function's own buffers, given back on every path.
struct FitBuffers {
  FaceAllocator *allocator;
  // Null until allocated, so an early return hands the destructor either an owned buffer or null.
  std::uint8_t *row = nullptr;
  std::int32_t *responses = nullptr;
  BeautyPoint *points = nullptr;
  ~FitBuffers() {
    Beauty_Free(allocator, row);
    Beauty_Free(allocator, responses);
    Beauty_Free(allocator, points);
  }
};

struct Trace {
  const BeautyImage &area;
  std::int32_t n;
  std::int32_t rows;
  // One column per crop row, owned by the scan record; the tracers write it at index y.
  std::int32_t *boundary;

  // The product is taken in 64 bits so that a large crop cannot overflow the row offset.
  const std::uint8_t *row(std::int32_t y) const {
    return area.planes[0].data + static_cast<std::int64_t>(y) * area.planes[0].stride;
  }
};

// Follows the left (dark to the right) boundary from (x, y) one row at a time by direction; the last
// row stored goes to *last. 97 when the boundary reaches the crop's side.
FaceEngineStatus traceLeft(const Trace &t, std::int32_t x, std::int32_t y, std::int32_t direction,
                           std::int32_t threshold, std::int32_t *last) {
  for (;;) {
    y += direction;
    // Keeps x - 1 to x + 1 inside the row. It is tested on entering a row, so a boundary that
    // lands on column 0 in its final row is still accepted.
    if (x < 1 || x + 2 > t.n)
      return FaceStatus_NothingFound;
    const std::uint8_t *p = t.row(y);
    const std::int32_t a = response(p, t.n, x - 1, 4), c = response(p, t.n, x, 4),
                       d = response(p, t.n, x + 1, 4);
    // Takes the lowest of the three responses. Ties fall through to the last branch or stay off
    // the right one, so equal neighbours pull the trace left.
    std::int32_t value = a;
    if (d < a && d < c) {
      x += 1;
      value = d;
    } else if (c < a) {
      value = c;
    } else {
      x -= 1;
    }
    // Stored before the strength test, so the row where the edge fades belongs to the boundary,
    // and *last is set whenever the result is FaceStatus_Ok.
    t.boundary[y] = x;
    *last = y;
    const bool end = direction < 0 ? y == 0 : y == t.rows - 1;
    if (end || value >= threshold)
      return FaceStatus_Ok;
  }
}

// Mirror of traceLeft for the rising edge: it takes the highest response and stops once that falls
// to the threshold or below. The caller must start it on a row that has a neighbour in the given
// direction, since y moves before the row is read.
FaceEngineStatus traceRight(const Trace &t, std::int32_t x, std::int32_t y, std::int32_t direction,
                            std::int32_t threshold, std::int32_t *last) {
  for (;;) {
    y += direction;
    if (x < 1 || x + 2 > t.n)
      return FaceStatus_NothingFound;
    const std::uint8_t *p = t.row(y);
    std::int32_t values[3];
    const FaceEngineStatus status = Beauty_RowEdgeResponse(p, p + t.n, values, x - 1, x + 2, 4);
    if (status != FaceStatus_Ok)
      return status;
    std::int32_t best = 0;
    // The strict comparison leaves ties with the leftmost column, and best - 1 turns index 0, 1, 2
    // into a step of -1, 0, 1.
    for (std::int32_t k = 1; k < 3; ++k)
      if (values[k] > values[best])
        best = k;
    x += best - 1;
    t.boundary[y] = x;
    *last = y;
    const bool end = direction < 0 ? y == 0 : y == t.rows - 1;
    if (end || values[best] <= threshold)
      return FaceStatus_Ok;
  }
}

// Whether the circle's inside is darker than the pixels either side of it on its middle rows (the ring
// out to 8/5 of the radius, rows within half the radius of the centre). The traces of a closed or
// blurred eye follow lash lines and skin folds to a circle that encloses no dark iris.
bool darkerThanItsSides(const BeautyImage &area, std::int32_t cx, std::int32_t cy, std::int32_t r) {
  const std::int32_t n = static_cast<std::int32_t>(area.width), rows = static_cast<std::int32_t>(area.height);
  // Squared radii avoid a root per pixel: r = 10 gives inner 100 and outer 6400 / 25 = 256, which
  // is 16 squared.
  const std::int64_t inner = std::int64_t(r) * r, outer = std::int64_t(8 * r) * (8 * r) / 25;
  // 8r/5 rounded up, so the scanned box covers the whole ring; r = 7 gives 12 for 11.2.
  const std::int32_t reach = (8 * r + 4) / 5;
  std::int64_t insideSum = 0, insideCount = 0, besideSum = 0, besideCount = 0;
  for (std::int32_t y = std::max(0, cy - reach); y <= std::min(rows - 1, cy + reach); ++y) {
    const std::uint8_t *row = area.planes[0].data + static_cast<std::int64_t>(y) * area.planes[0].stride;
    const std::int64_t dy = y - cy;
    for (std::int32_t x = std::max(0, cx - reach); x <= std::min(n - 1, cx + reach); ++x) {
      const std::int64_t dx = x - cx, d = dx * dx + dy * dy;
      if (d <= inner) {
        insideSum += row[x];
        ++insideCount;
      } else if (d <= outer && 2 * std::abs(dy) < r) {
        besideSum += row[x];
        ++besideCount;
      }
    }
  }
  // Compares the two means by cross-multiplying, which avoids division rounding. A circle or ring
  // with no pixels in the crop counts as not darker.
  return insideCount > 0 && besideCount > 0 && insideSum * besideCount < besideSum * insideCount;
}

} // namespace

// Multiplying the circle equation by the centred coordinates u and v and summing removes c, up to
// the rounding of the means, and leaves two linear equations, solved by Cramer's rule. For (0,0),
// (4,0), (0,4), (4,4) the sums are sxu = syv = 2048, sxv = syu = 0 and sug = svg = 8192, giving
// the centre (2, 2) and a mean squared distance of 8.
bool Beauty_FitCircleToPoints(const BeautyPoint *points, std::int32_t count, std::int32_t *cx,
                              std::int32_t *cy, std::int32_t *radius) {
  if (!points || count < 1 || !cx || !cy || !radius)
    return false;
  std::int64_t sumX = 0, sumY = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    sumX += points[i].x;
    sumY += points[i].y;
  }
  // Means carry 7 fractional bits; the factor 128 stands in both numerator and determinant and
  // cancels in the quotient.
  const std::int64_t mx = sumX * 128 / count, my = sumY * 128 / count;
  std::int64_t sxu = 0, sxv = 0, syu = 0, syv = 0, sug = 0, svg = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    const std::int64_t x = points[i].x, y = points[i].y;
    const std::int64_t u = 128 * x - mx, v = 128 * y - my, g = x * x + y * y;
    sxu += x * u;
    sxv += x * v;
    syu += y * u;
    syv += y * v;
    sug += u * g;
    svg += v * g;
  }
  // The products need 128 bits: with coordinates near 1000 and a few thousand points the
  // numerators pass the 64-bit range. Zero means the points do not span two directions.
  const Wide determinant = Wide(syv) * sxu - Wide(syu) * sxv;
  if (determinant == 0)
    return false;
  // Halving sug and svg accounts for the 2 in 2 cx and 2 cy. The division drops the fraction, so
  // the centre is in whole pixels.
  const Wide x = (Wide(syv) * (sug >> 1) - Wide(syu) * (svg >> 1)) / determinant;
  const Wide y = (Wide(sxv) * (sug >> 1) - Wide(sxu) * (svg >> 1)) / -determinant;
  *cx = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(x)));
  *cy = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(y)));
  std::int64_t spread = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    const std::int64_t dx = points[i].x - std::int64_t(*cx), dy = points[i].y - std::int64_t(*cy);
    spread += dx * dx + dy * dy;
  }
  spread /= count;
  *radius = static_cast<std::int32_t>(
      Beauty_IntSqrt(static_cast<std::uint32_t>(std::min<std::int64_t>(spread, UINT32_MAX))));
  return true;
}

FaceEngineStatus Beauty_RowEdgeResponse(const std::uint8_t *rowStart, const std::uint8_t *rowEnd,
                                        std::int32_t *values, std::int32_t first, std::int32_t end,
                                        std::int32_t b) {
  if (!rowStart || !rowEnd || !values || rowEnd < rowStart + end || rowEnd <= rowStart)
    return FaceStatus_NothingFound;
  const std::int32_t n = static_cast<std::int32_t>(rowEnd - rowStart);
  // Output starts at values[0] for column first, not at values[first].
  for (std::int32_t x = first; x < end; ++x)
    *values++ = response(rowStart, n, x, b);
  return FaceStatus_Ok;
}

FaceEngineStatus Beauty_FitIrisCircle(FaceAllocator *allocator, BeautyEyeScan *scan,
                                      const BeautyImage *area) {
  if (!allocator || !scan || !area || !area->planes[0].data || !scan->leftBoundary || !scan->rightBoundary)
    return FaceStatus_BadArgument;
  const std::int32_t n = static_cast<std::int32_t>(area->width);
  const std::int32_t rows = static_cast<std::int32_t>(area->height);
  const std::int32_t band = scan->bandRow, left = scan->leftSclera, right = scan->rightSclera;
  const std::int32_t span = right - left + 1;
  if (n < 1 || rows < 1)
    return FaceStatus_BadArgument;

  // Scan rows stay within the top nine tenths of the crop. The first is band - 3, which must be
  // neither negative nor below that limit.
  const std::int32_t lowest = static_cast<std::int32_t>(9u * static_cast<std::uint32_t>(rows) / 10u);
  if (lowest < band - 3 || band < 3)
    return FaceStatus_NothingFound;
  // For n = 200, rows = 60 and band = 23 the step is 10 and the limit 54, so rows 20, 30, 40 and
  // 50 are scanned.
  const std::int32_t step = std::max(5, n / 20);
  std::int32_t scanRows[6] = {band - 3};
  std::int32_t scanCount = 1;
  for (std::int32_t k = 1; k < 6 && scanRows[k - 1] + step <= lowest; ++k)
    scanRows[scanCount++] = scanRows[k - 1] + step;

  FitBuffers buffers{allocator};
  buffers.row = static_cast<std::uint8_t *>(Beauty_Alloc(allocator, static_cast<std::uint32_t>(n)));
  // The size is raised to one element because span is zero or negative when the sclera columns are
  // crossed; the loop below then skips the scan.
  buffers.responses = static_cast<std::int32_t *>(
      Beauty_Alloc(allocator, Beauty_AllocSize(std::max(span, 1), sizeof(std::int32_t))));
  if (!buffers.row || !buffers.responses)
    return FaceStatus_OutOfMemory;

  ScanRow results[6];
  for (std::int32_t s = 0; s < scanCount; ++s) {
    ScanRow &result = results[s];
    std::memcpy(buffers.row,
                area->planes[0].data + static_cast<std::int64_t>(scanRows[s]) * area->planes[0].stride,
                static_cast<std::size_t>(n));
    // A span that does not lie in the row (also an empty one) gives no edges.
    if (left < 0 || right + 1 <= 0 || left > right || n < right + 1) {
      // These strengths lose against any real response, and the column -1 is caught after the
      // choice. The test does not depend on the row, so either all scanned rows fail it or none
      // does.
      result = {-1, INT32_MAX, -1, INT32_MIN, FaceStatus_NothingFound};
      continue;
    }
    for (std::int32_t x = left; x <= right; ++x)
      buffers.responses[x - left] = response(buffers.row, n, x, 5);
    // The left edge is sought in the first fifth of the span, the right one in the last: a span of
    // 50 uses offsets 0 to 9 and 40 to 49. Below 10 columns the left search has only its first
    // column.
    const std::int32_t leftEnd = span / 5 < 2 ? left + 1 : left + span / 5;
    std::int32_t leftColumn = left;
    for (std::int32_t x = left; x < leftEnd; ++x)
      if (buffers.responses[x - left] < buffers.responses[leftColumn - left])
        leftColumn = x;
    std::int32_t rightColumn = left + (4 * span) / 5;
    for (std::int32_t x = rightColumn; x <= right; ++x)
      if (buffers.responses[x - left] > buffers.responses[rightColumn - left])
        rightColumn = x;
    result = {leftColumn, buffers.responses[leftColumn - left], rightColumn,
              buffers.responses[rightColumn - left], FaceStatus_Ok};
  }

  // The two sides are chosen independently and may start on different rows; equal strengths keep
  // the upper row.
  std::int32_t bestLeft = 0, bestRight = 0;
  for (std::int32_t s = 1; s < scanCount; ++s) {
    if (results[s].leftStrength < results[bestLeft].leftStrength)
      bestLeft = s;
    if (results[s].rightStrength > results[bestRight].rightStrength)
      bestRight = s;
  }
  const std::int32_t xL = results[bestLeft].leftColumn, xR = results[bestRight].rightColumn;
  // Without a bright-to-dark edge on the left and a dark-to-bright one on the right (a flat eye area)
  // there is no boundary to follow.
  if (xL < 0 || xR < 0 || results[bestLeft].leftStrength >= 0 || results[bestRight].rightStrength <= 0)
    return FaceStatus_NothingFound;
  const std::int32_t yL = scanRows[bestLeft], yR = scanRows[bestRight];

  // -1 marks rows without a boundary. The seeds are stored here because the traces begin on the
  // neighbouring rows.
  std::fill(scan->leftBoundary, scan->leftBoundary + rows, -1);
  std::fill(scan->rightBoundary, scan->rightBoundary + rows, -1);
  scan->leftBoundary[yL] = xL;
  scan->rightBoundary[yR] = xR;
  // A quarter of the seed's strength ends a trace. Seeds sum 5 pixels a side and traces 4, so a
  // seed contrast of 80 gives -400 and a limit of -100, reached at a contrast of 25.
  const std::int32_t thresholdLeft = results[bestLeft].leftStrength >> 2;
  const std::int32_t thresholdRight = results[bestRight].rightStrength >> 2;
  const Trace leftTrace = {*area, n, rows, scan->leftBoundary};
  const Trace rightTrace = {*area, n, rows, scan->rightBoundary};

  // A seed on the first or last row cannot be followed both ways. Such returns leave circle and
  // radius as they were, though the boundary arrays have already been rewritten.
  if (yL == 0)
    return results[scanCount - 1].status;
  FaceEngineStatus status = traceLeft(leftTrace, xL, yL, -1, thresholdLeft, &scan->leftTop);
  if (status != FaceStatus_Ok)
    return status;
  if (yL + 1 >= rows)
    return FaceStatus_Ok;
  if ((status = traceLeft(leftTrace, xL, yL, 1, thresholdLeft, &scan->leftBottom)) != FaceStatus_Ok)
    return status;
  if (yR == 0)
    return FaceStatus_Ok;
  if ((status = traceRight(rightTrace, xR, yR, -1, thresholdRight, &scan->rightTop)) != FaceStatus_Ok)
    return status;
  if (yR + 1 >= rows)
    return FaceStatus_Ok;
  if ((status = traceRight(rightTrace, xR, yR, 1, thresholdRight, &scan->rightBottom)) != FaceStatus_Ok)
    return status;

  // Counts the rows from top up to but excluding bottom on both sides. The two loops below use the
  // same half-open ranges, so they cannot write past the buffer; change them together.
  const std::int32_t room = (scan->leftBottom - scan->leftTop) + (scan->rightBottom - scan->rightTop);
  std::int32_t count = 0;
  if (room > 0) {
    buffers.points =
        static_cast<BeautyPoint *>(Beauty_Alloc(allocator, Beauty_AllocSize(room, sizeof(BeautyPoint))));
    if (!buffers.points)
      return FaceStatus_OutOfMemory;
    for (std::int32_t y = scan->leftTop; y < scan->leftBottom; ++y)
      if (scan->leftBoundary[y] != -1)
        buffers.points[count++] = {scan->leftBoundary[y], y};
    for (std::int32_t y = scan->rightTop; y < scan->rightBottom; ++y)
      if (scan->rightBoundary[y] != -1)
        buffers.points[count++] = {scan->rightBoundary[y], y};
  }
  std::int32_t cx = 0, cy = 0, radius = 0;
  bool fitted = count >= 3;
  if (fitted && !Beauty_FitCircleToPoints(buffers.points, count, &cx, &cy, &radius))
    return FaceStatus_NothingFound;
  // A circle that holds no dark iris is kept as no circle, like too few points.
  if (fitted && (radius <= 0 || !darkerThanItsSides(*area, cx, cy, radius)))
    fitted = false;
  // The centre is written even when the circle was rejected, so only the radius tells whether one
  // was found. Clamping moves the centre into the crop's width and the traced rows without
  // adjusting the radius.
  scan->circleX = std::clamp(cx, 0, n);
  scan->circleY =
      std::clamp(cy, std::min(scan->leftTop, scan->rightTop), std::max(scan->leftBottom, scan->rightBottom));
  if (fitted)
    scan->circleRadius = radius;
  return FaceStatus_Ok;
}

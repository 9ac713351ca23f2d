#include "faceengine/analysis/mouthanalysis.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "faceengine/analysis/columnpaths.h"
#include "faceengine/analysis/lipopening.h"
#include "faceengine/analysis/mouthanalysisteeth.h"
#include "faceengine/analysis/mouthregion.h"
#include "faceengine/kit/mathtables.h"
#include "faceengine/kit/rectgeometry.h"

namespace {

struct Valley {
  std::int32_t valid, row, upper, lower;
};

struct Candidate {
  std::int32_t row, upper, lower, ratio, left, right;
};

std::int32_t toGrid(std::int32_t v, std::int32_t step) {
  return static_cast<std::int32_t>(Beauty_RoundShift(static_cast<std::int64_t>(v) * 1024 / step, 10));
}

// How far the width of a grid on the mouth corners stays from that of the eye boxes' grid.
constexpr std::int32_t kGridWidthApart = 3;
// The columns a grid on the mouth corners has beyond one and a half times their distance.
constexpr std::int32_t kCornerGridMargin = 4;

// The bounds of the outer lip landmarks (32-43) in a grid's columns and rows.
struct LipSpan {
  std::int32_t left, right, top, bottom;
};

// An image point in the grid's columns and rows: the inverse of the grid's turn.
BeautyPoint toGridFrame(const BeautyMouthGrid &grid, const VTL_POINT &p) {
  const int k = Beauty_FiveDegreeIndex(grid.angle);
  const std::int64_t c = Beauty_CosQ16[k], s = Beauty_SinQ16[k];
  const std::int64_t t = std::int64_t(p.x) * 1024 / grid.step - std::int64_t(grid.centre[0]) * 1024;
  const std::int64_t u = std::int64_t(p.y) * 1024 / grid.step - std::int64_t(grid.centre[1]) * 1024;
  return {static_cast<std::int32_t>(Beauty_RoundShift(t * c - u * s, 26)) + grid.size[0] / 2,
          static_cast<std::int32_t>(Beauty_RoundShift(t * s + u * c, 26)) + grid.size[1] / 2};
}

// false without the lip landmarks.
bool lipSpan(const BeautyFace &face, const BeautyMouthGrid &grid, LipSpan *span) {
  if (!face.landmarks || face.landmarkCount < 44 || grid.step < 1)
    return false;
  const VTL_POINT *p = face.landmarks;
  if (p[32].x == p[38].x && p[32].y == p[38].y)
    return false;
  *span = {INT_MAX, INT_MIN, INT_MAX, INT_MIN};
  for (int i = 32; i <= 43; ++i) {
    const BeautyPoint q = toGridFrame(grid, p[i]);
    span->left = std::min(span->left, q.x);
    span->right = std::max(span->right, q.x);
    span->top = std::min(span->top, q.y);
    span->bottom = std::max(span->bottom, q.y);
  }
  return span->right > span->left && span->bottom >= span->top;
}

// The row of a polyline of n grid points at column x, INT_MIN outside it.
std::int32_t rowAt(const BeautyPoint *q, int n, std::int32_t x) {
  for (int i = 0; i + 1 < n; ++i) {
    const std::int32_t x0 = std::min(q[i].x, q[i + 1].x), x1 = std::max(q[i].x, q[i + 1].x);
    if (x >= x0 && x <= x1)
      return x1 == x0 ? q[i].y : q[i].y + (q[i + 1].y - q[i].y) * (x - q[i].x) / (q[i + 1].x - q[i].x);
  }
  return INT_MIN;
}

// The lines through the corners and the given points (those set) in the grid's frame; returns the count.
int cornerLine(const BeautyMouthGrid &grid, const VTL_POINT *p, const int *indices, int n, BeautyPoint *out) {
  int m = 0;
  out[m++] = toGridFrame(grid, p[32]);
  for (int i = 0; i < n; ++i)
    if (p[indices[i]].x != 0 || p[indices[i]].y != 0)
      out[m++] = toGridFrame(grid, p[indices[i]]);
  out[m++] = toGridFrame(grid, p[38]);
  return m;
}

// True when the lips lie inside the grid with room for the corners' skin on both sides.
bool holdsLips(const BeautyMouthGrid &grid, const LipSpan &span) {
  const std::int32_t margin = grid.size[0] / 10;
  return span.left >= margin && span.right < grid.size[0] - margin && span.top >= 1 &&
         span.bottom < grid.size[1] - 1;
}

// The grid centred on the mouth corners (32, 38), which stay as located while the other lip points may
// move before the features run, so that the grid a mouth record was measured on can be made again: one
// and a half times the corners' distance wide, as wide as tall.
bool cornerGrid(const BeautyFace &face, const BeautyMouthGrid &eyes, BeautyMouthGrid *grid) {
  if (!face.landmarks || face.landmarkCount < 44 || eyes.step < 1)
    return false;
  const BeautyPoint a = toGridFrame(eyes, face.landmarks[32]), b = toGridFrame(eyes, face.landmarks[38]);
  const std::int32_t across = std::abs(b.x - a.x);
  if (across < 4)
    return false;
  *grid = eyes;
  const std::int32_t step = eyes.step;
  const std::int64_t dj = (a.x + b.x) / 2 - eyes.size[0] / 2;
  const std::int64_t di = (a.y + b.y) / 2 - eyes.size[1] / 2;
  const int k = Beauty_FiveDegreeIndex(eyes.angle);
  const std::int64_t c = Beauty_CosQ16[k], s = Beauty_SinQ16[k];
  grid->centre[0] += static_cast<std::int32_t>(Beauty_RoundShift(dj * c + di * s, 16));
  grid->centre[1] += static_cast<std::int32_t>(Beauty_RoundShift(-dj * s + di * c, 16));
  grid->size[0] = across + across / 2 + kCornerGridMargin;
  // A record's grid width tells the two grids apart, also when the eye boxes come back a pixel off.
  if (std::abs(grid->size[0] - eyes.size[0]) < kGridWidthApart)
    grid->size[0] = eyes.size[0] + kGridWidthApart;
  grid->size[1] = across + across / 2 + kCornerGridMargin;
  grid->mouthCentre = {grid->centre[0] * step, grid->centre[1] * step};
  grid->mouthSize = {grid->size[0] * step, grid->size[1] * step};
  return true;
}

// The grid on the mouth corners when the lips leave the eye boxes' grid.
bool lipGrid(const BeautyFace &face, const BeautyMouthGrid &eyes, BeautyMouthGrid *grid) {
  LipSpan span{};
  return lipSpan(face, eyes, &span) && !holdsLips(eyes, span) && cornerGrid(face, eyes, grid);
}

bool localMaximum(const std::int32_t *p, std::int32_t c, std::int32_t d) {
  for (std::int32_t r = c - d; r <= c + d; ++r)
    if (p[r] > p[c])
      return false;
  return true;
}

bool accepted(std::int64_t s, std::int64_t h, std::int64_t t, std::int64_t mn, std::int64_t mx) {
  return (s < 48 * h && (t < 75 * mn || (t < 80 * mn && t < 66 * mx))) ||
         (s < 38 * h && (t < 77 * mn || (t < 82 * mn && t < 70 * mx))) ||
         (s < 30 * h && (t < 80 * mn || (t < 88 * mn && t < 78 * mx))) || (s < 56 * h && t < 56 * mn) ||
         (s < 53 * h && t < 70 * mn) || (s < 66 * h && t < 58 * mn);
}

// The three lines of a candidate on the smoothed grid.
void traceLines(const BeautyImage &smooth, const Candidate &c, std::int32_t *line, std::int32_t *upper,
                std::int32_t *lower) {
  const std::int32_t w = static_cast<std::int32_t>(smooth.width);
  const std::uint8_t *s = smooth.planes[0].data;
  auto at = [s, w](std::int32_t x, std::int32_t y) { return s[static_cast<std::ptrdiff_t>(y) * w + x]; };
  const std::int32_t from = w / 5, to = 4 * w / 5 - 1;
  std::int32_t start = from;
  for (std::int32_t x = from; x <= to; ++x)
    if (at(x, c.row) < at(start, c.row))
      start = x;
  Beauty_TraceDarkPath(&smooth, start, c.row, w - 1, line);
  std::int32_t upperStart = -1, lowerStart = -1;
  for (std::int32_t x = from; x <= to; ++x) {
    if (line[x] > c.upper && (upperStart < 0 || at(x, c.upper) > at(upperStart, c.upper)))
      upperStart = x;
    if (line[x] < c.lower && (lowerStart < 0 || at(x, c.lower) > at(lowerStart, c.lower)))
      lowerStart = x;
  }
  Beauty_TraceBrightPathLower(&smooth, upperStart < 0 ? from : upperStart, c.upper, w - 1, upper);
  Beauty_TraceBrightPathUpper(&smooth, lowerStart < 0 ? from : lowerStart, c.lower, w - 1, lower);
}

bool parted(const std::int32_t *u, const std::int32_t *m, const std::int32_t *lo, std::int32_t c) {
  return u[c] < m[c] && m[c] < lo[c];
}

// Corners and mean redness ratio of one candidate; work holds 6 w + h + 2 o + 1 values.
void measure(const BeautyImage &smooth, const std::uint8_t *cr, std::int32_t h, Candidate &c,
             std::int32_t *work) {
  const std::int32_t w = static_cast<std::int32_t>(smooth.width);
  std::int32_t *line = work, *upper = line + w, *lower = upper + w, *e1 = lower + w, *e2 = e1 + w,
               *ratio = e2 + w, *g = ratio + w, *kernel = g + h;
  traceLines(smooth, c, line, upper, lower);
  const std::int32_t o = (h + 11) / 20;
  for (std::int32_t j = 0; j < 2 * o + 1; ++j)
    kernel[j] = j < o ? -1 : j == o ? 0 : 1;
  auto crAt = [cr, w](std::int32_t x, std::int32_t y) {
    return std::int32_t(cr[static_cast<std::ptrdiff_t>(y) * w + x]);
  };
  std::int32_t max1 = INT_MIN, max2 = INT_MIN;
  for (std::int32_t x = 0; x < w; ++x) {
    const std::int32_t q = std::min(crAt(x, upper[x]), crAt(x, lower[x])) - 128;
    ratio[x] = q == 0 ? 1024 : (crAt(x, line[x]) - 128) * 1024 / q;
    for (std::int32_t y = 0; y < h; ++y)
      g[y] = crAt(x, y) - 128;
    Beauty_ColumnCorrelate(smooth.planes[0].data, w, h, x, kernel, 2 * o + 1, g);
    std::int32_t low = g[upper[x]];
    for (std::int32_t y = upper[x]; y <= line[x]; ++y)
      low = std::min(low, g[y]);
    e1[x] = -low;
    std::int32_t high = low;
    for (std::int32_t y = line[x]; y <= lower[x]; ++y)
      high = std::max(high, g[y]);
    e2[x] = high;
    max1 = std::max(max1, e1[x]);
    max2 = std::max(max2, e2[x]);
  }
  const std::int32_t t1 = 2 * max1 / 3, t2 = 2 * max2 / 3;
  std::int32_t left = w - 1, right = 0;
  for (std::int32_t x = 0; x <= w - 2; ++x)
    if (parted(upper, line, lower, x)) {
      left = x;
      break;
    }
  for (std::int32_t x = w - 2; x >= 1; --x)
    if (parted(upper, line, lower, x)) {
      right = x;
      break;
    }
  while (left < w - 1 && e1[left] <= t1 && e2[left] <= t2)
    ++left;
  while (right > 0 && e1[right] <= t1 && e2[right] <= t2)
    --right;
  while (left > 0 && ratio[left] > 819 && parted(upper, line, lower, left))
    --left;
  while (right < w - 1 && ratio[right] > 819 && parted(upper, line, lower, right))
    ++right;
  c.left = left;
  c.right = right;
  if (right > left) {
    std::int64_t sum = 0;
    for (std::int32_t x = left; x <= right; ++x)
      sum += ratio[x];
    c.ratio = static_cast<std::int32_t>(sum / (right - left + 1));
  }
}

// The least red rows of the Cr grid and their lip rows; the accepted ones are counted. profile and
// valleys hold h entries.
std::int32_t findValleys(const std::uint8_t *cr, std::int32_t w, std::int32_t h, std::int32_t *profile,
                         Valley *valleys, std::int32_t *valleyCount) {
  const std::int32_t d = std::max(1, h / 10);
  std::int32_t count = 0;
  for (std::int32_t y = 0; y < h; ++y) {
    std::int32_t sum = 0;
    for (std::int32_t x = 0; x < w; ++x)
      sum += cr[static_cast<std::ptrdiff_t>(y) * w + x];
    profile[y] = sum - 128 * w;
  }
  if (d < h - d) {
    for (std::int32_t r = d; r <= h - d - 1;) {
      std::int32_t low = profile[r - d];
      for (std::int32_t k = r - d + 1; k <= r + d; ++k)
        low = std::min(low, profile[k]);
      if (profile[r] != low) {
        ++r;
        continue;
      }
      valleys[count++] = {1, r, r, r};
      const std::int32_t value = profile[r];
      while (r <= h - d - 1 && profile[r] == value)
        ++r;
    }
  }
  std::int32_t validCount = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    Valley &v = valleys[i];
    std::int32_t best = 0;
    for (std::int32_t y = v.row; y >= d; --y)
      if (profile[y] > best) {
        best = profile[y];
        v.upper = y;
      }
    const bool below = v.row + 1 < h - d;
    if (below) {
      v.lower = v.row + 1;
      best = 0;
      for (std::int32_t y = v.row + 1; y <= h - d - 1; ++y)
        if (profile[y] > best) {
          best = profile[y];
          v.lower = y;
        }
    }
    const std::int64_t pv = profile[v.row];
    for (std::int32_t c = v.row; c >= d; --c)
      if (localMaximum(profile, c, d) && 10 * pv < 9 * std::int64_t(profile[c])) {
        v.upper = c;
        break;
      }
    if (below)
      for (std::int32_t c = v.row + 1; c <= h - d - 1; ++c)
        if (localMaximum(profile, c, d) && 10 * pv < 9 * std::int64_t(profile[c])) {
          v.lower = c;
          break;
        }
    const std::int64_t dv = w + 20 - pv / w;
    if (dv == 0) {
      v.valid = 0;
      continue;
    }
    const std::int64_t t = 100 * (pv / dv), u = profile[v.upper] / dv, l = profile[v.lower] / dv;
    v.valid = accepted(std::int64_t(v.lower - v.upper) * 100, h, t, std::min(u, l), std::max(u, l)) ? 1 : 0;
    validCount += v.valid;
  }
  *valleyCount = count;
  return validCount;
}

} // namespace

std::int32_t Beauty_MouthGridStep(std::int32_t width, std::int32_t height) {
  const std::int64_t m = std::max<std::int64_t>({width, height, 1024});
  const std::int64_t n = ((m * 256 >> 17) + 1) >> 1;
  std::int64_t p = 1;
  while (p * 2 <= n)
    p *= 2;
  return static_cast<std::int32_t>(n - p <= 2 * p - n ? p : 2 * p);
}

namespace {

// The record takes the three lines (upper lip, lower lip, mouth line), letting its old ones go.
FaceEngineStatus keepLines(FaceAllocator *allocator, BeautyMouthAnalysis *mouth, std::int32_t *lines[3],
                           std::int32_t left, std::int32_t right, std::int32_t gridWidth,
                           std::int32_t faceWidth) {
  Beauty_Free(allocator, mouth->upperLip);
  Beauty_Free(allocator, mouth->lowerLip);
  Beauty_Free(allocator, mouth->mouthLine);
  mouth->upperLip = lines[0];
  mouth->lowerLip = lines[1];
  mouth->mouthLine = lines[2];
  lines[0] = lines[1] = lines[2] = nullptr;
  mouth->leftCorner = left;
  mouth->rightCorner = right;
  mouth->gridWidth = gridWidth;
  mouth->faceWidth = faceWidth;
  mouth->done = left < right ? 1 : 0;
  return mouth->done ? FaceStatus_Ok : FaceStatus_NothingFound;
}

// The mouth lines on one grid from the least red rows of the Cr samples.
FaceEngineStatus analyseOnGrid(BeautyLibrary *library, const BeautyImage *image, const BeautyFace &face,
                               const BeautyMouthGrid &grid, BeautyMouthAnalysis *mouth) {
  const std::int32_t step = grid.step, angle = grid.angle;
  const std::int32_t *gridCentre = grid.centre;
  const std::int32_t w = grid.size[0], h = grid.size[1];
  // The start columns are searched in w/5 .. 4w/5-1, which is empty below 5 columns.
  if (w < 5 || h < 3)
    return FaceStatus_NothingFound;
  const std::int32_t gridSize[2] = {w, h};
  FaceAllocator *allocator = library->allocator;
  std::uint8_t *luma = nullptr, *cr = nullptr;
  FaceEngineStatus status =
      Beauty_AnalyseMouthRegion(&library->allocator, image, gridCentre, gridSize, angle, step, &luma, &cr);
  Beauty_Free(allocator, luma);
  if (status != FaceStatus_Ok) {
    Beauty_Free(allocator, cr);
    return status;
  }
  auto *profile = static_cast<std::int32_t *>(Beauty_Alloc(allocator, Beauty_AllocSize(h, 4)));
  auto *valleys = static_cast<Valley *>(Beauty_Alloc(allocator, Beauty_AllocSize(h, sizeof(Valley))));
  if (!profile || !valleys) {
    Beauty_Free(allocator, profile);
    Beauty_Free(allocator, valleys);
    Beauty_Free(allocator, cr);
    return FaceStatus_OutOfMemory;
  }
  std::int32_t valleyCount = 0;
  const std::int32_t validCount = findValleys(cr, w, h, profile, valleys, &valleyCount);
  Beauty_Free(allocator, profile);
  if (validCount == 0) {
    Beauty_Free(allocator, valleys);
    Beauty_Free(allocator, cr);
    return FaceStatus_NothingFound;
  }
  auto *candidates =
      static_cast<Candidate *>(Beauty_Alloc(allocator, Beauty_AllocSize(validCount, sizeof(Candidate))));
  BeautyImage smooth{};
  status = candidates ? Beauty_ImageAllocGray(allocator, &smooth, static_cast<std::uint32_t>(w),
                                              static_cast<std::uint32_t>(h))
                      : FaceStatus_BadArgument;
  const std::int32_t o = (h + 11) / 20;
  auto *scratch = status == FaceStatus_Ok
                      ? static_cast<std::int32_t *>(Beauty_Alloc(
                            allocator, Beauty_AllocSize(6 * std::uint64_t(w) + h + 2 * o + 1, 4)))
                      : nullptr;
  if (status == FaceStatus_Ok && !scratch)
    status = FaceStatus_OutOfMemory;
  std::int32_t *lines[3] = {};
  if (status == FaceStatus_Ok) {
    std::int32_t n = 0;
    for (std::int32_t i = 0; i < valleyCount; ++i)
      if (valleys[i].valid)
        candidates[n++] = {valleys[i].row, valleys[i].upper, valleys[i].lower, 1024, 0, 0};
    std::memcpy(smooth.planes[0].data, cr, static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    Beauty_VerticalMean5(cr, smooth.planes[0].data, w, h);
    std::int32_t chosen = 0;
    for (std::int32_t i = 0; i < n; ++i) {
      measure(smooth, cr, h, candidates[i], scratch);
      if (candidates[i].ratio < candidates[chosen].ratio)
        chosen = i;
    }
    for (std::int32_t *&line : lines)
      line = static_cast<std::int32_t *>(Beauty_Alloc(allocator, Beauty_AllocSize(w, 4)));
    if (!lines[0] || !lines[1] || !lines[2]) {
      for (std::int32_t *line : lines)
        Beauty_Free(allocator, line);
      status = FaceStatus_OutOfMemory;
    } else {
      const Candidate &c = candidates[chosen];
      traceLines(smooth, c, lines[2], lines[0], lines[1]);
      status = keepLines(allocator, mouth, lines, c.left, c.right, w, toGrid(face.rect.width, step));
    }
  }
  Beauty_Free(allocator, scratch);
  Beauty_ImageFree(allocator, &smooth);
  Beauty_Free(allocator, candidates);
  Beauty_Free(allocator, valleys);
  Beauty_Free(allocator, cr);
  return status;
}

// The mouth lines of an open mouth from its teeth, on one grid: between the outer lip contour (32-43)
// about the opening that opened (the landmarks with the inner lip points 62-67 of the opening between
// the outer lips) shows.
FaceEngineStatus teethOnGrid(BeautyLibrary *library, const BeautyImage *image, const BeautyFace &face,
                             const BeautyMouthGrid &grid, const VTL_POINT *opened,
                             BeautyMouthAnalysis *mouth) {
  const std::int32_t w = grid.size[0], h = grid.size[1];
  if (w < 5 || h < 3)
    return FaceStatus_NothingFound;
  FaceAllocator *allocator = library->allocator;
  std::uint8_t *luma = nullptr, *cr = nullptr;
  FaceEngineStatus status = Beauty_AnalyseMouthRegion(&library->allocator, image, grid.centre, grid.size,
                                                      grid.angle, grid.step, &luma, &cr);
  auto *ints =
      status == FaceStatus_Ok
          ? static_cast<std::int32_t *>(Beauty_Alloc(allocator, Beauty_AllocSize(4 * std::uint64_t(w), 4)))
          : nullptr;
  std::int32_t *lines[3] = {};
  if (status == FaceStatus_Ok) {
    for (std::int32_t *&l : lines)
      l = static_cast<std::int32_t *>(Beauty_Alloc(allocator, Beauty_AllocSize(w, 4)));
    if (!ints || !lines[0] || !lines[1] || !lines[2])
      status = FaceStatus_OutOfMemory;
  }
  if (status == FaceStatus_Ok) {
    static constexpr int kTop[5] = {33, 34, 35, 36, 37}, kBottom[5] = {43, 42, 41, 40, 39};
    static constexpr int kInnerTop[3] = {62, 63, 64}, kInnerBottom[3] = {65, 66, 67};
    BeautyPoint outer[2][7], inner[2][5];
    const int no[2] = {cornerLine(grid, face.landmarks, kTop, 5, outer[0]),
                       cornerLine(grid, face.landmarks, kBottom, 5, outer[1])};
    const int ni[2] = {cornerLine(grid, opened, kInnerTop, 3, inner[0]),
                       cornerLine(grid, opened, kInnerBottom, 3, inner[1])};
    std::int32_t *top = ints, *bottom = ints + w, *scratch = ints + 2 * w;
    std::int32_t from = w, to = -1;
    for (std::int32_t x = 0; x < w; ++x) {
      top[x] = rowAt(outer[0], no[0], x);
      bottom[x] = rowAt(outer[1], no[1], x);
      const std::int32_t it = rowAt(inner[0], ni[0], x), ib = rowAt(inner[1], ni[1], x);
      lines[0][x] = lines[1][x] = lines[2][x] = h / 2;
      if (top[x] == INT_MIN || bottom[x] == INT_MIN || top[x] >= bottom[x])
        continue;
      from = std::min(from, x);
      to = std::max(to, x);
      // The teeth are looked for about the opening, a row beyond it, inside the lips.
      std::int32_t t = top[x], b = bottom[x];
      if (it != INT_MIN && ib != INT_MIN && it < ib) {
        t = std::clamp(it - 2, t, b);
        b = std::clamp(ib + 2, t, b);
      }
      lines[0][x] = std::clamp(t, 0, h - 1);
      lines[1][x] = std::clamp(b, 0, h - 1);
      lines[2][x] = (lines[0][x] + lines[1][x]) / 2;
    }
    // Columns inside from..to without a contour keep the middle row; the search there finds nothing.
    for (std::int32_t x = std::max(0, from); x <= to; ++x)
      if (top[x] == INT_MIN || bottom[x] == INT_MIN || top[x] >= bottom[x])
        top[x] = bottom[x] = h / 2;
    std::int32_t left = 0, right = 0;
    if (to - from >= 4 && Beauty_KeepLinesOnTeeth(luma, cr, w, h, from, to, top, bottom, lines[0], lines[2],
                                                  lines[1], &left, &right, scratch)) {
      status = keepLines(allocator, mouth, lines, left, right, w, toGrid(face.rect.width, grid.step));
    } else {
      status = FaceStatus_NothingFound;
    }
  }
  for (std::int32_t *l : lines)
    Beauty_Free(allocator, l);
  Beauty_Free(allocator, ints);
  Beauty_Free(allocator, luma);
  Beauty_Free(allocator, cr);
  return status;
}

// True when the outer lip landmarks hold an open mouth (teeth or the dark mouth between the lips): points
// receives the landmarks with the inner lip points of that opening.
bool lipsOpen(BeautyLibrary *library, const BeautyImage *image, const BeautyFace &face, VTL_POINT *points) {
  if (!face.landmarks || face.landmarkCount < 44)
    return false;
  std::copy(face.landmarks, face.landmarks + std::min<std::int32_t>(face.landmarkCount, 68), points);
  for (int i = 62; i <= 67; ++i)
    points[i] = {0, 0};
  return Beauty_MeasureLipOpening(&library->allocator, image, points);
}

} // namespace

FaceEngineStatus Beauty_AnalyseMouth(BeautyLibrary *library, const BeautyImage *image,
                                     const BeautyFaceWork *work, BeautyMouthAnalysis *mouth) {
  if (!library || !image || !work || !mouth)
    return FaceStatus_BadArgument;
  const BeautyFace &face = work->face;
  const std::int32_t imageW = static_cast<std::int32_t>(image->width),
                     imageH = static_cast<std::int32_t>(image->height);
  if (!Beauty_IntersectRects(&face.rect, &face.eyeBox1, &face.eyeBox2, imageW, imageH))
    return FaceStatus_BadArgument;
  if (!work->active || face.eyeBox1.width == 0 || face.eyeBox1.height == 0 || face.eyeBox2.width == 0 ||
      face.eyeBox2.height == 0)
    return FaceStatus_NothingFound;
  BeautyMouthGrid grid{};
  Beauty_MouthGridOfFace(face, imageW, imageH, &grid);
  const FaceEngineStatus status = analyseOnGrid(library, image, face, grid, mouth);
  // The eye boxes' grid finds no mouth lines on some open mouths: their rows are mostly skin, or the lips
  // of a face turned aside leave the grid. There the teeth between the lip landmarks give the lines;
  // closed lips show none.
  VTL_POINT opened[68];
  if (status != FaceStatus_NothingFound || !lipsOpen(library, image, face, opened))
    return status;
  BeautyMouthGrid lips{};
  return teethOnGrid(library, image, face, lipGrid(face, grid, &lips) ? lips : grid, opened, mouth);
}

bool Beauty_MouthGridOfFace(const BeautyFace &face, std::int32_t imageWidth, std::int32_t imageHeight,
                            BeautyMouthGrid *grid) {
  if (!grid || face.eyeBox1.width == 0 || face.eyeBox1.height == 0 || face.eyeBox2.width == 0 ||
      face.eyeBox2.height == 0)
    return false;
  const std::int32_t step = Beauty_MouthGridStep(imageWidth, imageHeight);
  std::int32_t lineAngle = 0, distance = 0;
  Beauty_BoxCentresAngle(&face.eyeBox1, &face.eyeBox2, face.roll, &lineAngle, &distance);
  const std::int32_t angle = lineAngle >= -7 && lineAngle <= 7 ? 0 : lineAngle;
  // The estimate takes the side to shift the centre to from the angle's sign: an eye line rising a few
  // degrees to the right moves the mouth right, although the grid is then sampled level.
  BeautyPoint centre = {0, 0}, size = {0, 0};
  Beauty_EstimateMouthCentre(&face.rect, &face.eyeBox1, &face.eyeBox2, lineAngle, &centre, &size);
  *grid = {{toGrid(centre.x, step), toGrid(centre.y, step)},
           {toGrid(size.x, step), toGrid(size.y, step)},
           angle,
           step,
           centre,
           size};
  return true;
}

bool Beauty_MouthGridOfCorners(const BeautyFace &face, std::int32_t imageWidth, std::int32_t imageHeight,
                               BeautyMouthGrid *grid) {
  if (!grid || !face.landmarks || face.landmarkCount < 44)
    return false;
  const VTL_POINT a = face.landmarks[32], b = face.landmarks[38];
  // Two boxes centred on the corners give the corners' line as the eye boxes give the eye line.
  const BeautyRect left = {a.x - 1, a.y - 1, 2, 2}, right = {b.x - 1, b.y - 1, 2, 2};
  std::int32_t lineAngle = 0, distance = 0;
  Beauty_BoxCentresAngle(&left, &right, face.roll, &lineAngle, &distance);
  const std::int32_t step = Beauty_MouthGridStep(imageWidth, imageHeight);
  const std::int32_t across = toGrid(distance, step);
  if (across < 4)
    return false;
  const std::int32_t side = across + across / 2 + 4;
  const std::int32_t centre[2] = {toGrid((a.x + b.x) / 2, step), toGrid((a.y + b.y) / 2, step)};
  *grid = {{centre[0], centre[1]},
           {side, side},
           lineAngle >= -7 && lineAngle <= 7 ? 0 : lineAngle,
           step,
           {centre[0] * step, centre[1] * step},
           {side * step, side * step}};
  return true;
}

FaceEngineStatus Beauty_AnalyseMouthOnCorners(BeautyLibrary *library, const BeautyImage *image,
                                              const BeautyFace &face, BeautyMouthAnalysis *mouth) {
  if (!library || !image || !mouth)
    return FaceStatus_BadArgument;
  BeautyMouthGrid grid{};
  VTL_POINT opened[68];
  if (!Beauty_MouthGridOfCorners(face, static_cast<std::int32_t>(image->width),
                                 static_cast<std::int32_t>(image->height), &grid) ||
      !lipsOpen(library, image, face, opened))
    return FaceStatus_NothingFound;
  return teethOnGrid(library, image, face, grid, opened, mouth);
}

BeautyPoint Beauty_MouthGridPoint(const BeautyMouthGrid &grid, std::int32_t column, std::int32_t row) {
  // The position of the rotated cut-out that fills grid pixel (column, row).
  const int k = Beauty_FiveDegreeIndex(grid.angle);
  const std::int64_t c = Beauty_CosQ16[k], s = Beauty_SinQ16[k];
  const std::int64_t dj = column - grid.size[0] / 2, di = row - grid.size[1] / 2;
  const std::int64_t t = dj * c + di * s, u = -dj * s + di * c;
  return {static_cast<std::int32_t>(grid.step * (grid.centre[0] + Beauty_RoundShift(t, 16))),
          static_cast<std::int32_t>(grid.step * (grid.centre[1] + Beauty_RoundShift(u, 16)))};
}

bool Beauty_MouthGridOfRecord(const BeautyFace &face, const BeautyMouthAnalysis &mouth,
                              std::int32_t imageWidth, std::int32_t imageHeight, BeautyMouthGrid *grid) {
  if (!Beauty_MouthGridOfFace(face, imageWidth, imageHeight, grid))
    return false;
  // A record a column or so narrower or wider than the eye boxes' grid was measured on it with eye boxes
  // a pixel off; one further apart and as wide as the grid of the corners, give or take that column, on
  // that grid, at the record's own width.
  // A record measured on another copy of the photo (the full photo for a preview) has its widths at that
  // copy's size: the eye boxes' grid grows with the face, the corners' grid by their distance alone.
  std::int32_t onEyes = mouth.gridWidth, onCorners = mouth.gridWidth;
  const std::int64_t now = toGrid(face.rect.width, grid->step), then = mouth.faceWidth;
  if (then > 0 && now != then) {
    auto scaled = [&](std::int64_t v) {
      return static_cast<std::int32_t>((2 * v * now + then) / (2 * then));
    };
    onEyes = scaled(mouth.gridWidth);
    onCorners = scaled(mouth.gridWidth - kCornerGridMargin) + kCornerGridMargin;
  }
  BeautyMouthGrid corners{};
  if (std::abs(onEyes - grid->size[0]) >= kGridWidthApart - 1 && cornerGrid(face, *grid, &corners) &&
      std::abs(onCorners - corners.size[0]) < kGridWidthApart) {
    corners.size[0] = onCorners;
    corners.mouthSize.x = onCorners * corners.step;
    *grid = corners;
  }
  return true;
}

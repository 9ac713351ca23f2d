#include "faceengine/analysis/mouthanalysisteeth.h"

#include <algorithm>
#include <cstddef>

namespace {

struct Histogram {
  std::int32_t bins[256] = {};
  std::int32_t count = 0;
  void add(std::int32_t v) {
    ++bins[std::clamp(v, 0, 255)];
    ++count;
  }
  // The smallest value that more than percent percent of the samples do not exceed.
  std::int32_t percentile(std::int32_t percent) const {
    const std::int64_t target = static_cast<std::int64_t>(count) * percent / 100;
    std::int64_t seen = 0;
    for (std::int32_t v = 0; v < 256; ++v) {
      seen += bins[v];
      if (seen > target)
        return v;
    }
    return 255;
  }
};

struct Colour {
  std::int32_t y, cr;
};

// Teeth are brighter than the lips or clearly less red, each making up for a little of the other, and
// never much darker than them.
bool looksLikeTeeth(std::int32_t y, std::int32_t cr, Colour lip) {
  const std::int32_t dy = y - lip.y, dc = lip.cr - cr;
  return dc >= 2 && dy >= -8 && dy + 2 * dc >= 20;
}

// The lips' colour: the reddest three tenths of the samples inside the outer contour of columns from..to.
bool lipColour(const std::uint8_t *luma, const std::uint8_t *cr, std::int32_t w, std::int32_t h,
               std::int32_t from, std::int32_t to, const std::int32_t *top, const std::int32_t *bottom,
               Colour *lip) {
  auto inside = [&](auto visit) {
    for (std::int32_t x = from; x <= to; ++x)
      for (std::int32_t y = std::max(0, top[x]); y <= std::min(h - 1, bottom[x]); ++y)
        visit(static_cast<std::ptrdiff_t>(y) * w + x);
  };
  Histogram redness;
  inside([&](std::ptrdiff_t i) { redness.add(cr[i]); });
  if (redness.count < 9)
    return false;
  const std::int32_t least = redness.percentile(70);
  Histogram lipY, lipCr;
  inside([&](std::ptrdiff_t i) {
    if (cr[i] >= least) {
      lipY.add(luma[i]);
      lipCr.add(cr[i]);
    }
  });
  *lip = {lipY.percentile(50), lipCr.percentile(50)};
  return true;
}

} // namespace

bool Beauty_KeepLinesOnTeeth(const std::uint8_t *luma, const std::uint8_t *cr, std::int32_t w, std::int32_t h,
                             std::int32_t from, std::int32_t to, const std::int32_t *outerTop,
                             const std::int32_t *outerBottom, std::int32_t *upper, std::int32_t *line,
                             std::int32_t *lower, std::int32_t *left, std::int32_t *right,
                             std::int32_t *scratch) {
  if (!luma || !cr || !upper || !line || !lower || !left || !right || !scratch || w < 1 || h < 3)
    return false;
  from = std::max(0, from);
  to = std::min(w - 1, to);
  if (to - from < 3)
    return false;
  std::int32_t *runTop = scratch, *runBottom = scratch + w;
  auto at = [w](std::int32_t x, std::int32_t y) { return static_cast<std::ptrdiff_t>(y) * w + x; };
  Colour lip{};
  if (!outerTop || !outerBottom || !lipColour(luma, cr, w, h, from, to, outerTop, outerBottom, &lip))
    return false;
  for (std::int32_t x = from; x <= to; ++x) {
    runTop[x] = runBottom[x] = -1;
    // Strictly between the lines and never beyond the lips.
    const std::int32_t u = std::clamp(std::max(upper[x], outerTop[x] - 1), -1, h - 1);
    const std::int32_t lo = std::clamp(std::min(lower[x], outerBottom[x] + 1), 0, h);
    auto teeth = [&](std::int32_t y) { return looksLikeTeeth(luma[at(x, y)], cr[at(x, y)], lip); };
    for (std::int32_t y = u + 1; y < lo;) {
      if (!teeth(y)) {
        ++y;
        continue;
      }
      std::int32_t end = y;
      // One row of another colour (a gap between two teeth) does not end the run.
      while (end + 1 < lo && (teeth(end + 1) || (end + 2 < lo && teeth(end + 2))))
        end += teeth(end + 1) ? 1 : 2;
      if (runTop[x] < 0 || end - y > runBottom[x] - runTop[x]) {
        runTop[x] = y;
        runBottom[x] = end;
      }
      y = end + 1;
    }
  }
  // The longest stretch of teeth columns, gaps of up to two columns inside it.
  std::int32_t bestFrom = -1, bestTo = -1, bestCount = 0;
  for (std::int32_t x = from; x <= to; ++x) {
    if (runTop[x] < 0)
      continue;
    std::int32_t end = x, count = 1;
    for (std::int32_t next = x + 1; next <= to && next - end <= 3; ++next)
      if (runTop[next] >= 0) {
        end = next;
        ++count;
      }
    if (count > bestCount) {
      bestFrom = x, bestTo = end, bestCount = count;
    }
    x = end;
  }
  if (bestCount < 4 || 4 * bestCount < to - from + 1)
    return false;
  std::int32_t top = runTop[bestFrom], bottom = runBottom[bestFrom];
  for (std::int32_t x = bestFrom; x <= bestTo; ++x) {
    if (runTop[x] >= 0)
      top = runTop[x], bottom = runBottom[x];
    upper[x] = std::max(0, top - 1);
    lower[x] = std::min(h - 1, bottom + 1);
    line[x] = bottom;
  }
  *left = bestFrom;
  *right = bestTo;
  return true;
}

bool Beauty_OpeningShowsTeeth(const std::uint8_t *luma, const std::uint8_t *cr, const std::uint8_t *mask,
                              std::int32_t w, std::int32_t h, const std::int32_t *upperLip,
                              const std::int32_t *lowerLip) {
  if (!luma || !cr || !mask || !upperLip || !lowerLip || w < 1 || h < 1)
    return false;
  Histogram openingY, openingCr, lipY, lipCr;
  for (std::int32_t x = 0; x < w; ++x) {
    bool marked = false;
    for (std::int32_t y = 0; y < h; ++y) {
      const std::ptrdiff_t i = static_cast<std::ptrdiff_t>(y) * w + x;
      if (!mask[i])
        continue;
      openingY.add(luma[i]);
      openingCr.add(cr[i]);
      marked = true;
    }
    if (!marked)
      continue;
    const std::ptrdiff_t u = static_cast<std::ptrdiff_t>(std::clamp(upperLip[x], 0, h - 1)) * w + x;
    const std::ptrdiff_t l = static_cast<std::ptrdiff_t>(std::clamp(lowerLip[x], 0, h - 1)) * w + x;
    lipY.add((luma[u] + luma[l]) / 2);
    lipCr.add((cr[u] + cr[l]) / 2);
  }
  if (openingY.count == 0)
    return false;
  return openingY.percentile(90) >= lipY.percentile(50) + 12 ||
         openingCr.percentile(50) + 10 <= lipCr.percentile(50);
}

std::int32_t Beauty_DropLipColouredCells(const std::uint8_t *luma, const std::uint8_t *cr, std::uint8_t *mask,
                                         std::int32_t w, std::int32_t h, const std::int32_t *upperLip,
                                         const std::int32_t *lowerLip) {
  if (!luma || !cr || !mask || !upperLip || !lowerLip || w < 1 || h < 1)
    return 0;
  Histogram openingY, openingCr, lipY, lipCr;
  for (std::int32_t x = 0; x < w; ++x) {
    bool marked = false;
    for (std::int32_t y = 0; y < h; ++y) {
      const std::ptrdiff_t i = static_cast<std::ptrdiff_t>(y) * w + x;
      if (mask[i]) {
        openingY.add(luma[i]);
        openingCr.add(cr[i]);
        marked = true;
      }
    }
    if (!marked)
      continue;
    for (const std::int32_t row : {upperLip[x], lowerLip[x]}) {
      const std::ptrdiff_t i = static_cast<std::ptrdiff_t>(std::clamp(row, 0, h - 1)) * w + x;
      lipY.add(luma[i]);
      lipCr.add(cr[i]);
    }
  }
  if (openingY.count == 0)
    return 0;
  // The brightest and the least red tenth of the opening stand for the teeth; a measure without a
  // clear step from the teeth to the lips tells nothing apart.
  const std::int32_t teethY = openingY.percentile(90), teethCr = openingCr.percentile(10);
  const std::int32_t lipsY = lipY.percentile(50), lipsCr = lipCr.percentile(50);
  const bool byY = teethY >= lipsY + 16, byCr = lipsCr >= teethCr + 8;
  auto lipLike = [&](std::ptrdiff_t i) {
    return (byY && 2 * luma[i] < teethY + lipsY) || (byCr && 2 * cr[i] > teethCr + lipsCr);
  };
  std::int32_t dropped = 0;
  for (std::ptrdiff_t i = 0, n = static_cast<std::ptrdiff_t>(w) * h; i < n; ++i)
    if (mask[i] && lipLike(i)) {
      mask[i] = 0;
      ++dropped;
    }
  // A row of teeth the search missed next to the opening joins it, one cell up or down.
  for (std::int32_t x = 0; x < w; ++x)
    for (std::int32_t y = 0; y < h; ++y) {
      const std::ptrdiff_t i = static_cast<std::ptrdiff_t>(y) * w + x;
      if (!mask[i] || mask[i] == 2)
        continue;
      for (const std::int32_t v : {y - 1, y + 1}) {
        const std::ptrdiff_t j = static_cast<std::ptrdiff_t>(v) * w + x;
        if (v >= 0 && v < h && !mask[j] && !lipLike(j) && 2 * luma[j] >= teethY + lipsY)
          mask[j] = 2;
      }
    }
  return dropped;
}

namespace {
constexpr std::int32_t kBrighterThanLips = 12;
} // namespace

std::int32_t Beauty_FillOpeningGaps(const std::uint8_t *luma, const std::uint8_t *cr, std::uint8_t *mask,
                                    std::int32_t w, std::int32_t h, std::int32_t reach,
                                    std::int32_t *scratch) {
  if (!luma || !cr || !mask || !scratch || w < 1 || h < 1 || reach < 1)
    return 0;
  std::int32_t *runTop = scratch, *runBottom = scratch + w, *bandTop = scratch + 2 * w,
               *bandBottom = scratch + 3 * w;
  auto at = [w](std::int32_t x, std::int32_t y) { return static_cast<std::ptrdiff_t>(y) * w + x; };
  std::int32_t from = w, to = -1, thickness = 0;
  for (std::int32_t x = 0; x < w; ++x) {
    runTop[x] = h;
    runBottom[x] = -1;
    std::int32_t n = 0;
    for (std::int32_t y = 0; y < h; ++y)
      if (mask[at(x, y)]) {
        runTop[x] = std::min(runTop[x], y);
        runBottom[x] = y;
        ++n;
      }
    thickness = std::max(thickness, n);
    if (n > 0) {
      from = std::min(from, x);
      to = x;
    }
  }
  if (to < from)
    return 0;
  // The lips lie just above and below the opening: a band as thick as it on either side.
  for (std::int32_t x = from; x <= to; ++x) {
    const bool marked = runBottom[x] >= 0;
    bandTop[x] = marked ? runTop[x] - thickness : h;
    bandBottom[x] = marked ? runBottom[x] + thickness : -1;
  }
  Colour lip{};
  if (!lipColour(luma, cr, w, h, from, to, bandTop, bandBottom, &lip))
    return 0;
  // Each column's reach on either side: the highest top and the lowest bottom of the marked columns
  // within reach, read before any cell is marked.
  auto sideReach = [&](std::int32_t first, std::int32_t last, std::int32_t *top, std::int32_t *bottom) {
    *top = h;
    *bottom = -1;
    for (std::int32_t k = std::max(from, first); k <= std::min(to, last); ++k)
      if (runBottom[k] >= 0) {
        *top = std::min(*top, runTop[k]);
        *bottom = std::max(*bottom, runBottom[k]);
      }
  };
  std::int32_t *fillTop = bandTop, *fillBottom = bandBottom;
  for (std::int32_t x = from; x <= to; ++x) {
    std::int32_t leftTop, leftBottom, rightTop, rightBottom;
    sideReach(x - reach, x - 1, &leftTop, &leftBottom);
    sideReach(x + 1, x + reach, &rightTop, &rightBottom);
    // Where one side has no opening within reach the column keeps its own run.
    const bool between = leftBottom >= 0 && rightBottom >= 0;
    fillTop[x] = std::min(runTop[x], between ? std::max(leftTop, rightTop) : h);
    fillBottom[x] = std::max(runBottom[x], between ? std::min(leftBottom, rightBottom) : -1);
  }
  std::int32_t filled = 0;
  for (std::int32_t x = from; x <= to; ++x)
    for (std::int32_t y = std::max(0, fillTop[x]); y <= std::min(h - 1, fillBottom[x]); ++y) {
      const std::ptrdiff_t i = at(x, y);
      // Brighter than the lips as well: beside the teeth, subsampled chroma gives lip pixels theirs.
      if (!mask[i] && looksLikeTeeth(luma[i], cr[i], lip) && luma[i] >= lip.y + kBrighterThanLips) {
        mask[i] = 3;
        ++filled;
      }
    }
  return filled;
}

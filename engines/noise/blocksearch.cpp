#include "engines/noise/blocksearch.h"

#include <algorithm>
#include <cstddef>

#include "engines/noise/widestvectors.h"

namespace vtlnoise {

namespace {

constexpr int kPadBlocks = kPad / 2;
static_assert(kPad % 2 == 0, "tiles and their context start on a block");
static_assert(kBlockReach <= kPad, "tile context covers the block search's reach");
static_assert(kSearch + 2 <= kPad && 2 * kChromaTaps + 1 <= kPad, "columns");
static_assert(kSearchRows + 2 <= kBlockReach && 2 * kChromaRows + 1 <= kBlockReach, "rows");
// The padded column of offset 0's tap of a row's first pixel: even, so that even pixels' taps for even
// offsets are even columns.
constexpr int kTapColumn = kPad - kSearch;
static_assert(kTapColumn % 2 == 0, "taps");

// Block means of a padded plane: block (i, j) of rows 2i and 2i + 1 (the last row repeated when the plane
// has an odd number) and columns 2j and 2j + 1.
void blockMeans(const Plane &p, Plane &out, const NoiseRows &rows) {
  const int height = (p.height + 1) / 2;
  const int width = (p.width + 1) / 2;
  out.shape(width, height);
  for (int i = 0; i < height; ++i) {
    rows.pairMean(p.row(2 * i), p.row(std::min(2 * i + 1, p.height - 1)), out.row(i), roundUp(width));
  }
}

// The two passes multiply their weights, each pass's colour widths are wider by this, so that the pair
// crosses colour steps as the full window does.
constexpr float kPassWidening = 1.3f;

VTL_WIDEST_VECTORS void searchLuma(const RowSource &src, const NoiseRows &rows, Workspace &ws, int own, int nb) {
  const int height = src.image->height;
  constexpr int kOffsets = 2 * kSearch + 1;
  const int ringStride = nb + 2 * kBlockLanes;
  sized(ws.ring, static_cast<std::size_t>(2 * kOffsets * ringStride));
  // Pair rows t (rows 2t - 1 and 2t), two at a time: the patch of block b covers pair rows b and b + 1.
  auto ringRow = [&](int k, int t) {
    return ws.ring.data() + static_cast<std::size_t>((t % 2) * kOffsets + k) * static_cast<std::size_t>(ringStride);
  };
  const int groups = nb / kBlockLanes;
  // The luma as even and odd columns, so that a block's weight multiplies its pixels' taps as they are.
  const int halfStride = ws.y.stride / 2;
  ws.yEven.shape(halfStride, ws.y.height);
  ws.yOdd.shape(halfStride, ws.y.height);
  for (int r = 0; r < ws.y.height; ++r) {
    rows.split(ws.y.row(r), ws.yEven.row(r), ws.yOdd.row(r), halfStride);
  }
  // Rows present for every row offset searched: a block's two such rows get the same weights in the same
  // order, so the second row takes the first's.
  int always0 = 0, always1 = own;
  for (int dy = -kSearchRows; dy <= kSearchRows; ++dy) {
    const int first = std::max(0, -dy - src.own0);
    const int last = std::min(own, height - dy - src.own0);
    if (first < last) {
      always0 = std::max(always0, first);
      always1 = std::min(always1, last);
    }
  }
  auto shared = [&](int b) { return 2 * b >= always0 && 2 * b + 1 < always1; };
  const float *pa[kOffsets], *pb[kOffsets];
  for (int dy = -kSearchRows; dy <= kSearchRows; ++dy) {
    // Rows beyond the picture are compared, never averaged in.
    const int first = std::max(0, -dy - src.own0);
    const int last = std::min(own, height - dy - src.own0);
    if (first >= last) {
      continue;
    }
    const int skip = dy == 0 ? kSearch : -1;
    const int b0 = first / 2, b1 = (last - 1) / 2 + 1;
    for (int t = b0; t <= b1; ++t) {
      const int a = 2 * t - 1 + kPad;
      const SplitRows p{{ws.yEven.row(a), ws.yEven.row(a + 1)}, {ws.yOdd.row(a), ws.yOdd.row(a + 1)}};
      const SplitRows q{{ws.yEven.row(a + dy), ws.yEven.row(a + 1 + dy)}, {ws.yOdd.row(a + dy), ws.yOdd.row(a + 1 + dy)}};
      float *dist[kOffsets];
      for (int k = 0; k < kOffsets; ++k) {
        dist[k] = ringRow(k, t);
      }
      rows.pairDistance(p, q, kPad - 1, kPad - 1 - kSearch, kOffsets, skip, dist, nb + kBlockLanes);
      if (t == b0) {
        continue;
      }
      const int b = t - 1;
      for (int k = 0; k < kOffsets; ++k) {
        pa[k] = ringRow(k, b);
        pb[k] = ringRow(k, t);
      }
      BlockRows out;
      for (int i = 0; i < 2; ++i) {
        const int r = 2 * b + i;
        const bool present = r >= first && r < last;
        const int tapRow = r + kPad + dy;
        out.even[i] = present ? ws.yEven.row(tapRow) + kTapColumn / 2 : nullptr;
        out.odd[i] = present ? ws.yOdd.row(tapRow) + kTapColumn / 2 : nullptr;
        out.sumEven[i] = ws.accEven.row(r);
        out.sumOdd[i] = ws.accOdd.row(r);
        out.weights[i] = ws.blockWsum.row(r);
        out.largest[i] = ws.blockWmax.row(r);
      }
      if (shared(b)) {
        out.weights[1] = out.largest[1] = nullptr;
      }
      rows.weighBlocks(pa, pb, kOffsets, skip, ws.active.data() + static_cast<std::size_t>(b) * groups,
                       ws.offset.row(b + kChromaRows), ws.scale.row(b + kChromaRows), out, nb);
    }
  }
  for (int b = 0; 2 * b + 1 < own; ++b) {
    if (shared(b)) {
      std::copy_n(ws.blockWsum.row(2 * b), nb, ws.blockWsum.row(2 * b + 1));
      std::copy_n(ws.blockWmax.row(2 * b), nb, ws.blockWmax.row(2 * b + 1));
    }
  }
}

constexpr int kReach = 2 * kChromaRows;
// Rows kept of the first pass: what the second pass of one row reads.
constexpr int kRing = 2 * kReach + 1;

// The colour widths of row of blocks i (of the level planes) for its pixels, in the workspace's rows of
// `slot` (0 for the first pass, 1 for the second).
ChromaCentre slotWidths(Workspace &ws, int nb, int slot) {
  const std::size_t length = static_cast<std::size_t>(2 * nb + kRowLanes);
  sized(ws.widths, 4 * length);
  const float *g = ws.widths.data() + 2 * slot * length;
  return {nullptr, nullptr, nullptr, g, g + length};
}

ChromaCentre widened(const NoiseRows &rows, Workspace &ws, int nb, int i, int slot) {
  const std::size_t length = static_cast<std::size_t>(2 * nb + kRowLanes);
  sized(ws.widths, 4 * length);
  float *g = ws.widths.data() + 2 * slot * length;
  rows.widen(ws.invG2.row(i), g, nb);
  rows.widen(ws.invC2.row(i), g + length, nb);
  return {nullptr, nullptr, nullptr, g, g + length};
}

// The colour mean as two passes of its taps, along rows and then across them (the product of their
// spatial weights is the full window's), both a row at a time: the first over the tile's rows within the
// second's reach (rows -kReach .. own + kReach - 1), its means kept in rings (cbh and crh) as long as the
// second reads them; the smoothed colours (cbs and crs) too live in rings.
void startChroma(Workspace &ws, int w) {
  startSmoothing(ws);
  ws.cbh.shape(w, kRing);
  ws.crh.shape(w, kRing);
  ws.passRows = 0;
}

// The first pass up to its row q.
VTL_WIDEST_VECTORS void passTo(const NoiseRows &rows, Workspace &ws, int n, int q) {
  sized(ws.passWeights, static_cast<std::size_t>(n));
  float *sw = ws.passWeights.data();
  ChromaTaps taps;
  for (; ws.passRows <= q; ++ws.passRows) {
    const int r = ws.passRows;
    const int pc = r - kReach + kPad;
    smoothTo(ws, pc);
    const float *cbs = smoothedRow(ws.cbs, pc), *crs = smoothedRow(ws.crs, pc);
    taps.count = 0;
    for (int i = -kChromaTaps; i <= kChromaTaps; ++i) {
      const int cq = kPad + 2 * i;
      taps.add(ws.guide.row(pc) + cq, cbs + cq, crs + cq, ws.cb.row(pc) + cq, ws.cr.row(pc) + cq,
               chromaSpatial(i, 0), i == 0);
    }
    // Rows 2i and 2i + 1 lie in row of blocks i: the odd row takes the even one's widths.
    const ChromaCentre widths = r % 2 == 0 ? widened(rows, ws, n / 2, r / 2, 0) : slotWidths(ws, n / 2, 0);
    const ChromaCentre centre{ws.guide.row(pc) + kPad, cbs + kPad, crs + kPad, widths.invG2, widths.invC2};
    float *b = ws.cbh.row(r % kRing), *red = ws.crh.row(r % kRing);
    rows.chromaRow(centre, taps, b, red, sw, n);
    // The centre tap weighs 1, so no sum of weights is 0.
    for (int x = 0; x < n; ++x) {
      b[x] /= sw[x];
      red[x] /= sw[x];
    }
  }
}

// The second pass of the colour mean for own row r (rows in order from 0): its sums.
VTL_WIDEST_VECTORS void chromaSums(const RowSource &src, const NoiseRows &rows, Workspace &ws, int n, int r, float *sumB, float *sumR,
                float *sumW) {
  const int height = src.image->height;
  passTo(rows, ws, n, r + 2 * kReach);
  smoothTo(ws, r + kPad + kReach);
  const int pc = r + kPad;
  ChromaTaps taps;
  for (int j = -kChromaRows; j <= kChromaRows; ++j) {
    // Rows beyond the picture are never averaged in.
    const int y = src.own0 + r + 2 * j;
    if (y < 0 || y >= height) {
      continue;
    }
    const int pq = pc + 2 * j, q = (r + kReach + 2 * j) % kRing;
    taps.add(ws.guide.row(pq) + kPad, smoothedRow(ws.cbs, pq) + kPad, smoothedRow(ws.crs, pq) + kPad,
             ws.cbh.row(q), ws.crh.row(q), chromaSpatial(0, j), j == 0);
  }
  const ChromaCentre widths = widened(rows, ws, n / 2, r / 2 + kChromaRows, 1);
  const ChromaCentre centre{ws.guide.row(pc) + kPad, smoothedRow(ws.cbs, pc) + kPad, smoothedRow(ws.crs, pc) + kPad,
                            widths.invG2, widths.invC2};
  rows.chromaRow(centre, taps, sumB, sumR, sumW, n);
}

// Colour at half size. Block rows and columns count from the tile's own first block; the padded block planes
// start kPadBlocks before it. The means are made for blocks -1 .. ownBlocks (each pixel's upsampling reads its
// own block and the nearest other), from the first pass over kChromaRows more rows each side, whose taps reach
// kChromaTaps more columns each side: within the padded planes. The planes of block means are made of the
// loaded luma and colour differences, which hold real neighbours in their padding (a box mean's edge would
// not), so chunks and tiles agree. The pixels take the smoothed colour as it is: where this path runs, the
// colour holds no detail finer than the blocks.
constexpr int kHalfRows = kChromaRows + 1; // the first pass's rows of blocks beyond the own ones, each side
static_assert(kHalfRows + 1 <= kPadBlocks && kChromaTaps + 1 <= kPadBlocks, "half-size colour within the pads");
static_assert(2 * (kHalfRows + 1) <= kHalfChromaReach && kHalfChromaReach <= kPad, "half-size colour rows");

// Whether block row t holds a row of the picture.
bool blockInPicture(const RowSource &src, int t) {
  const int y = src.own0 + 2 * t;
  return y >= 0 && y < src.image->height;
}

VTL_WIDEST_VECTORS void halfChroma(const RowSource &src, const LevelTables &tables, const NoiseRows &rows, Workspace &ws, int w) {
  const int ownBlocks = (src.own1 - src.own0 + 1) / 2;
  // Block columns -1 .. roundUp(w) / 2, from padded block column kPadBlocks - 1 (the pixels' rows are worked
  // out to roundUp(w)).
  const int n = roundUp(roundUp(w) / 2 + 2);
  constexpr int c0 = kPadBlocks - 1;
  blockMeans(ws.y, ws.lumaBlocks, rows);
  blockMeans(ws.cb, ws.cbBlocks, rows);
  blockMeans(ws.cr, ws.crBlocks, rows);
  const int passRows = ownBlocks + 2 * kHalfRows;
  for (Plane *p : {&ws.blockInvG2, &ws.blockInvC2, &ws.blockUnused, &ws.cbh, &ws.crh}) {
    p->shape(n, passRows);
  }
  ws.cbMeans.shape(n, ownBlocks + 2);
  ws.crMeans.shape(n, ownBlocks + 2);
  sized(ws.passWeights, static_cast<std::size_t>(n));
  float *sw = ws.passWeights.data();
  auto padded = [](const Plane &p, int t) { return p.row(t + kPadBlocks) + c0; };
  // The first pass, along rows of blocks.
  ChromaTaps taps;
  for (int t = -kHalfRows; t < ownBlocks + kHalfRows; ++t) {
    const int i = t + kHalfRows;
    float *unused = ws.blockUnused.row(i);
    rows.levelsRow(padded(ws.lumaBlocks, t), tables, unused, unused, unused, ws.blockInvG2.row(i),
                   ws.blockInvC2.row(i), n);
    const float *g = padded(ws.lumaBlocks, t), *b = padded(ws.cbBlocks, t), *r = padded(ws.crBlocks, t);
    taps.count = 0;
    for (int k = -kChromaTaps; k <= kChromaTaps; ++k) {
      taps.add(g + k, b + k, r + k, b + k, r + k, chromaSpatial(k, 0), k == 0);
    }
    const ChromaCentre centre{g, b, r, ws.blockInvG2.row(i), ws.blockInvC2.row(i)};
    float *meanB = ws.cbh.row(i), *meanR = ws.crh.row(i);
    rows.chromaRow(centre, taps, meanB, meanR, sw, n);
    // The centre tap weighs 1, so no sum of weights is 0.
    for (int x = 0; x < n; ++x) {
      meanB[x] /= sw[x];
      meanR[x] /= sw[x];
    }
  }
  // The second pass, across them.
  for (int t = -1; t <= ownBlocks; ++t) {
    float *meanB2 = ws.cbMeans.row(t + 1), *meanR2 = ws.crMeans.row(t + 1);
    if (!blockInPicture(src, t)) {
      std::copy_n(padded(ws.cbBlocks, t), n, meanB2);
      std::copy_n(padded(ws.crBlocks, t), n, meanR2);
      continue;
    }
    taps.count = 0;
    for (int j = -kChromaRows; j <= kChromaRows; ++j) {
      // Rows beyond the picture are never averaged in.
      if (!blockInPicture(src, t + j)) {
        continue;
      }
      const int q = t + j + kHalfRows;
      taps.add(padded(ws.lumaBlocks, t + j), padded(ws.cbBlocks, t + j), padded(ws.crBlocks, t + j), ws.cbh.row(q),
               ws.crh.row(q), chromaSpatial(0, j), j == 0);
    }
    const int i = t + kHalfRows;
    const float *b = padded(ws.cbBlocks, t), *r = padded(ws.crBlocks, t);
    const ChromaCentre centre{padded(ws.lumaBlocks, t), b, r, ws.blockInvG2.row(i), ws.blockInvC2.row(i)};
    rows.chromaRow(centre, taps, meanB2, meanR2, sw, n);
    for (int x = 0; x < n; ++x) {
      meanB2[x] /= sw[x];
      meanR2[x] /= sw[x];
    }
  }
}

// Own row r's colour sums from the blocks' means, each pixel's the bilinear mix of its own block's and of
// the nearest other blocks' (a block beyond the picture's rows gives nothing), as a sum of weight 1.
VTL_WIDEST_VECTORS void halfChromaSums(const RowSource &src, const NoiseRows &rows, Workspace &ws, int w, int r, float *sumB,
                    float *sumR, float *sumW) {
  const int n = roundUp(w), nb = n / 2;
  const int b = r / 2, other = r % 2 == 0 ? b - 1 : b + 1;
  const float near = blockInPicture(src, other) ? 0.25f : 0.0f;
  // Each plane's mix of the two rows of blocks (elements 0 .. nb + 1), then its even and its odd pixels.
  const std::size_t length = static_cast<std::size_t>(nb + kRowLanes);
  sized(ws.widths, 4 * length);
  float *mix = ws.widths.data(), *even = mix + length, *odd = even + length;
  for (int plane = 0; plane < 2; ++plane) {
    const Plane &means = plane == 0 ? ws.cbMeans : ws.crMeans;
    const float *m0 = means.row(b + 1), *m1 = means.row(other + 1);
    for (int e = 0; e < nb + 2; ++e) {
      mix[e] = (1.0f - near) * m0[e] + near * m1[e];
    }
    // Pixel 2j lies in block column j (element j + 1), its nearest other block left of it; pixel 2j + 1's
    // right of it.
    for (int j = 0; j < nb; ++j) {
      even[j] = 0.75f * mix[j + 1] + 0.25f * mix[j];
      odd[j] = 0.75f * mix[j + 1] + 0.25f * mix[j + 2];
    }
    rows.merge(even, odd, plane == 0 ? sumB : sumR, nb);
  }
  std::fill(sumW, sumW + n, 1.0f);
}

} // namespace

void searchBlocks(const RowSource &src, LevelTables tables, ChromaScale chroma, const NoiseRows &rows,
                  Workspace &ws, int w) {
  const int own = src.own1 - src.own0;
  const int ownBlocks = (own + 1) / 2;
  const int n = roundUp(w);
  const int nb = n / 2;
  // Levels per block, of the rows of blocks the colour passes reach too (kChromaRows more each side).
  blockMeans(ws.guide, ws.blockGuide, rows);
  const int levelRows = ownBlocks + 2 * kChromaRows;
  for (Plane *p : {&ws.sigma, &ws.offset, &ws.scale, &ws.invG2, &ws.invC2}) {
    p->shape(nb, levelRows);
  }
  tables.patch = 16.0f;
  tables.chromaWidth *= kPassWidening;
  for (int i = 0; i < levelRows; ++i) {
    // A row loop: over a multiple of kRowLanes blocks, within the planes' slack.
    rows.levelsRow(ws.blockGuide.row(i - kChromaRows + kPadBlocks) + kPadBlocks, tables, ws.sigma.row(i),
                   ws.offset.row(i), ws.scale.row(i), ws.invG2.row(i), ws.invC2.row(i), roundUp(nb));
  }
  // Luma: blocks of kBlockLanes blocks with a level worth a search.
  const int groups = nb / kBlockLanes;
  ws.active.assign(static_cast<std::size_t>(ownBlocks) * groups, 0);
  bool noisy = false;
  for (int b = 0; b < ownBlocks; ++b) {
    const float *sigma = ws.sigma.row(b + kChromaRows);
    std::uint8_t *active = ws.active.data() + static_cast<std::size_t>(b) * groups;
    for (int j = 0; j < (w + 1) / 2; ++j) {
      if (sigma[j] >= kQuietLuma) {
        active[j / kBlockLanes] = 1;
        noisy = true;
      }
    }
  }
  for (Plane *p : {&ws.accEven, &ws.accOdd, &ws.blockWsum, &ws.blockWmax}) {
    p->shape(nb, own);
    p->clear(nb);
  }
  if (noisy && tables.lumaH > 0.0f) {
    searchLuma(src, rows, ws, own, nb);
  }
  if (chroma == ChromaScale::Half) {
    halfChroma(src, tables, rows, ws, w);
  } else if (chroma == ChromaScale::Full) {
    startChroma(ws, w);
  }
}

void blockRowSums(const RowSource &src, const NoiseRows &rows, Workspace &ws, int w, int r, ChromaScale chroma,
                  float *const *out) {
  const int n = roundUp(w);
  const int nb = n / 2;
  rows.merge(ws.accEven.row(r), ws.accOdd.row(r), out[0], nb);
  rows.widen(ws.blockWsum.row(r), out[1], nb);
  rows.widen(ws.blockWmax.row(r), out[2], nb);
  if (chroma == ChromaScale::Half) {
    halfChromaSums(src, rows, ws, w, r, out[3], out[4], out[5]);
  } else if (chroma == ChromaScale::Full) {
    chromaSums(src, rows, ws, n, r, out[3], out[4], out[5]);
  }
}

} // namespace vtlnoise

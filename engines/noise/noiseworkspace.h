#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engines/common/pixelaccess.h"
#include "engines/noise/noiserows.h"

namespace vtlnoise {

constexpr int kPad = 8; // context rows and columns around a tile (at least the filter's reach)
// Windows reach less far across rows than along them: the pipeline cuts pictures into bands of
// rows, and the less a pixel depends on rows beyond a band's edge, the closer the bands' versions
// agree in the cross-faded seams.
constexpr int kSearch = 4;       // luma search window radius along a row
constexpr int kSearchRows = 3;   // and across rows
constexpr int kChromaTaps = 3;   // chroma taps each side along a row, every second pixel
constexpr int kChromaRows = 2;   // and across rows
constexpr float kChromaSpatialSigma = 4.0f;
// Luma noise below half an 8-bit step: what the search would take away of it does not survive the
// rounding of the result, so blocks of pixels with no higher level keep their luma as it is.
constexpr float kQuietLuma = 0.5f / 255.0f;
static_assert(2 * kSearch + 1 <= kMaxOffsets, "offsets");

// Where the colour is smoothed: not at all, on the pixels, or on the means of blocks of 2 x 2 pixels.
enum class ChromaScale { None, Full, Half };

inline int roundUp(int n) { return (n + kRowLanes - 1) / kRowLanes * kRowLanes; }

inline void sized(std::vector<float> &v, std::size_t n) {
  if (v.size() < n) {
    v.resize(n);
  }
}

// A plane of floats with rows `stride` apart, and the row slack the inner loops read beyond a row.
struct Plane {
  int width = 0, height = 0, stride = 0;
  std::vector<float> data;

  void shape(int w, int h) {
    width = w;
    height = h;
    stride = roundUp(w) + 2 * kRowLanes;
    sized(data, static_cast<std::size_t>(stride) * (h + 1));
  }
  float *row(int r) { return data.data() + static_cast<std::size_t>(r) * stride; }
  const float *row(int r) const { return data.data() + static_cast<std::size_t>(r) * stride; }
  // The first n values of every row zero.
  void clear(int n) {
    for (int r = 0; r < height; ++r) {
      std::fill(row(r), row(r) + n, 0.0f);
    }
  }
};

// The sums one output row is mixed from: the luma search's, and the colour mean's (when it ran).
struct RowSums {
  const float *sum = nullptr, *weights = nullptr, *largest = nullptr;
  const float *sumB = nullptr, *sumR = nullptr, *sumW = nullptr;
};

// Scratch memory of one worker, reused from tile to tile and from call to call (fresh allocations
// of this size would cost more in page faults than the filter itself). Planes span a chunk of a tile;
// whatever is needed one output row at a time lives in rows of its own, so that the workers' memory
// stays small however many there are.
struct Workspace {
  Plane y, cb, cr, guide, cbs, crs;
  Plane invG2, invC2;
  Plane sigma, offset, scale, acc, wsum, wmax;
  // The block search: block means of the guide over the padded tile, the per-block sums of each pixel row,
  // and the colour means along rows; the luma and the luma sums as even and odd columns.
  Plane blockGuide, blockWsum, blockWmax, cbh, crh;
  Plane yEven, yOdd, accEven, accOdd;
  // The colour at half size: block means of luma and colour differences, the widths per block, and each
  // block's smoothed colour.
  Plane lumaBlocks, cbBlocks, crBlocks, blockInvG2, blockInvC2, blockUnused, cbMeans, crMeans;
  std::vector<float> diff, ring, boxRing;
  std::vector<std::uint8_t> active; // per block of kRowLanes pixels of a row: searched
  std::vector<float> rgb, planar, rowSums, widths, passWeights;
  int smoothedRows = 0, summedRows = 0, passRows = 0; // rows of the colour rings made so far
  std::vector<std::uint8_t> bytes;
  // Original bytes the chunks before have overwritten: the kPad columns left of a chunk in the tile's own
  // rows, and the last kPad rows of the tile (the next tile's context above), as the chunk before and the
  // tile before saw them; each with the version being saved for the next.
  std::vector<std::uint8_t> left, leftNext, carry, carryNext;
};

// The row sums (of three neighbours) of padded row p of a plane into its row of a ring of three.
inline void rowSums3(const Plane &in, float *ring, int p) {
  const int width = in.width;
  const float *s = in.row(p);
  float *d = ring + static_cast<std::size_t>(p % 3) * static_cast<std::size_t>(in.stride);
  d[0] = 3.0f * s[0];
  d[width - 1] = 3.0f * s[width - 1];
  for (int x = 1; x < width - 1; ++x) {
    d[x] = s[x - 1] + s[x] + s[x + 1];
  }
}

// Padded row p of the 3 x 3 mean of a plane (its outermost ring repeats its neighbours) from the row sums
// of its rows in a ring of three.
inline void boxMeanRow(const Plane &in, const float *sums, int p, float *d) {
  const int width = in.width, height = in.height;
  const std::size_t stride = static_cast<std::size_t>(in.stride);
  const float *h0 = sums + static_cast<std::size_t>(std::max(0, p - 1) % 3) * stride;
  const float *h1 = sums + static_cast<std::size_t>(p % 3) * stride;
  const float *h2 = sums + static_cast<std::size_t>(std::min(height - 1, p + 1) % 3) * stride;
  for (int x = 0; x < width; ++x) {
    d[x] = (h0[x] + h1[x] + h2[x]) * (1.0f / 9.0f);
  }
}

// 3 x 3 mean of a plane; the row sums in a ring of three rows.
inline void boxMean3(const Plane &p, Plane &out, std::vector<float> &ring) {
  out.shape(p.width, p.height);
  sized(ring, 3 * static_cast<std::size_t>(p.stride));
  rowSums3(p, ring.data(), 0);
  for (int r = 0; r < p.height; ++r) {
    if (r + 1 < p.height) {
      rowSums3(p, ring.data(), r + 1);
    }
    boxMeanRow(p, ring.data(), r, out.row(r));
  }
}

// The 3 x 3 means of the colour differences (cbs and crs) live in rings of rows, made as the colour mean
// reaches them (rows in order): a row's mean reads 2 kChromaRows rows either side.
constexpr int kSmoothRing = 4 * kChromaRows + 1;

// Before the first row of a chunk's colour mean: the first row it reads is the first own row's reach above.
inline void startSmoothing(Workspace &ws) {
  ws.cbs.shape(ws.cb.width, kSmoothRing);
  ws.crs.shape(ws.cr.width, kSmoothRing);
  ws.smoothedRows = kPad - 2 * kChromaRows;
  ws.summedRows = ws.smoothedRows - 1;
  sized(ws.boxRing, 6 * static_cast<std::size_t>(ws.cb.stride));
}

// The smoothed colours of padded rows up to p (each row's sums made once, as the rows go down).
inline void smoothTo(Workspace &ws, int p) {
  const std::size_t ring = 3 * static_cast<std::size_t>(ws.cb.stride);
  float *sumsB = ws.boxRing.data(), *sumsR = sumsB + ring;
  for (; ws.smoothedRows <= p; ++ws.smoothedRows) {
    for (; ws.summedRows <= std::min(ws.smoothedRows + 1, ws.cb.height - 1); ++ws.summedRows) {
      rowSums3(ws.cb, sumsB, ws.summedRows);
      rowSums3(ws.cr, sumsR, ws.summedRows);
    }
    boxMeanRow(ws.cb, sumsB, ws.smoothedRows, ws.cbs.row(ws.smoothedRows % kSmoothRing));
    boxMeanRow(ws.cr, sumsR, ws.smoothedRows, ws.crs.row(ws.smoothedRows % kSmoothRing));
  }
}

inline const float *smoothedRow(const Plane &ring, int p) { return ring.row(p % kSmoothRing); }

// The spatial weights of the colour mean's taps, two pixels apart.
inline float chromaSpatial(int i, int j) {
  return std::exp(-static_cast<float>(4 * (i * i + j * j)) / (2.0f * kChromaSpatialSigma * kChromaSpatialSigma));
}

// Where the rows of a tile come from: its own rows live in the picture (but for the columns the chunk
// before overwrote, kept in the workspace); the context rows above were copied before anything above them
// was written (by the tile before it, or for its group), and so were the rows below the last tile of a
// group; the rows below any other tile are still unwritten.
struct RowSource {
  const vtlengine::ImageView *image;
  int own0, own1;
  const std::uint8_t *above;           // rows from aboveFrom up to own0
  int aboveFrom;
  const std::uint8_t *below;           // rows from own1 on, or null to read them from the picture
  std::size_t rowBytes;
  bool carry = false;                  // the next tile of the group takes its context above from this one
};

// Padded rows of a tile: its own rows with kPad rows each side.
inline int tileRows(const RowSource &src) { return src.own1 - src.own0 + 2 * kPad; }

} // namespace vtlnoise

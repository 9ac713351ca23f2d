#pragma once

#include <cstdint>

namespace vtlnoise {

// The noise filter's inner loops, one set per instruction path. Every path does each element's
// arithmetic in the same order with the same operations (no fused multiply-add), so all give the same
// bytes; only the vector width differs. Each loop runs over n elements, n a multiple of kRowLanes, so
// callers size their rows with that slack.
constexpr int kRowLanes = 16;

enum class NoisePath { Scalar = 0, Sse2 = 1, Avx2 = 2, Avx512 = 3 };

// The centre row of the colour mean: guide, smoothed colour differences, and the weights' inverse
// squared widths divided by 64.
struct ChromaCentre {
  const float *guide, *blue, *red, *invG2, *invC2;
};

constexpr int kMaxChromaTaps = 35;

// The taps of one row, each a row pointer at the tap's column: guide, smoothed and raw colour
// differences, and its spatial weight. The `centre` tap (or none, -1) reads the centre's own guide and
// smoothed colours: with finite widths its steps are 0 and its weight its spatial weight alone.
struct ChromaTaps {
  int count = 0;
  int centre = -1;
  const float *guide[kMaxChromaTaps], *blue[kMaxChromaTaps], *red[kMaxChromaTaps];
  const float *rawBlue[kMaxChromaTaps], *rawRed[kMaxChromaTaps];
  float spatial[kMaxChromaTaps];

  // Appends a tap: the guide, the smoothed and the raw colour planes at its place, and its spatial weight.
  void add(const float *g, const float *b, const float *r, const float *rawB, const float *rawR, float weight,
           bool isCentre) {
    if (isCentre) {
      centre = count;
    }
    guide[count] = g;
    blue[count] = b;
    red[count] = r;
    rawBlue[count] = rawB;
    rawRed[count] = rawR;
    spatial[count] = weight;
    ++count;
  }
};

// The profile's levels per intensity band of luma and what the filter's settings make of them.
struct LevelTables {
  const float *luma, *chroma; // kBands levels each
  float lumaH;                // the luma weights' width relative to the level
  float chromaWidth;          // how wide the colour steps are that the colour smoothing crosses
  float patch = 9.0f;         // pixels of a search patch
};

// Loops over blocks of 2 x 2 pixels run over a multiple of kBlockLanes blocks (kRowLanes pixels).
constexpr int kBlockLanes = kRowLanes / 2;
constexpr int kMaxOffsets = 9;

// The two pixel rows of a row of blocks for one row offset of the search, each pixel row's values as its
// even and its odd columns (element j: column 2j, or 2j + 1): each row's taps (offset k's tap of pixel x
// is column k + x of the tap row; null for a row left out: beyond the picture or below it), its sums per
// pixel, and its weights and largest weight per block. With both rows present, weights[1] and largest[1]
// may be null: the second row's are then the first's (they are, while both rows take part in every row
// offset).
struct BlockRows {
  const float *even[2], *odd[2];
  float *sumEven[2], *sumOdd[2];
  float *weights[2], *largest[2];
};

// Two pixel rows as their even columns (element i: column 2i) and their odd ones (column 2i + 1).
struct SplitRows {
  const float *even[2], *odd[2];
};

// One row's results and what they are mixed from: the luma sums of the search and the colour sums
// (null when the colour was not smoothed).
struct CombineInputs {
  const float *luma, *blue, *red;       // the row's luma and colour differences
  const float *sum, *weights, *largest; // of the luma search
  const float *sumB, *sumR, *sumW;      // of the colour mean, or null
  float keep;                           // share of the removed luma texture given back
  float chromaAmount;                   // how far the colour moves to its smoothed value
};

struct NoiseRows {
  // out = (a - b)^2
  void (*squaredDifference)(const float *a, const float *b, float *out, int n);
  // out[x] = d[x] + d[x + 1] + d[x + 2]
  void (*sum3)(const float *d, float *out, int n);
  // The search offsets of one row offset for one row: offset k's patch distance comes from three rows of
  // horizontal sums (h0[k], h1[k], h2[k]: the rows above, at and below) less the pixel's `offset`, its tap
  // is q[k + x]; offset `skip` (or none, when out of range) is left out, and so is every block of
  // kRowLanes pixels whose `active` byte is 0. Each distance d becomes the weight (1 - d scale)^16
  // (clamped to [0, 1]), accumulated in offset order: sum += w * tap, weights += w,
  // largest = max(largest, w).
  void (*weighRow)(const float *const *h0, const float *const *h1, const float *const *h2, const float *q,
                   int count, int skip, const std::uint8_t *active, const float *offset, const float *scale,
                   float *sum, float *weights, float *largest, int n);
  // The taps of the edge-aware colour mean for one row, in tap order: a weight from the guide and
  // (smoothed) colour steps between the centre and the tap, times the tap's spatial weight, summed from 0
  // over the tap's colour differences into sumB, sumR and weights.
  void (*chromaRow)(const ChromaCentre &centre, const ChromaTaps &taps, float *sumB, float *sumR, float *weights,
                    int n);
  // Per pixel of a row, from its guide (smoothed luma): the luma level (sigma), the search's distance
  // offset and weight scale, and the colour mean's inverse squared widths divided by 64.
  void (*levelsRow)(const float *guide, const LevelTables &tables, float *sigma, float *offset, float *scale,
                    float *invG2, float *invC2, int n);
  // The filtered row as red, green and blue planes.
  void (*combineRow)(const CombineInputs &in, float *red, float *green, float *blue, int n);

  // Searches on blocks of 2 x 2 pixels, whose weights come from the 4 x 4 patch about the block and are
  // shared by its pixels (nb blocks, a multiple of kBlockLanes):
  // For each offset k < count but `skip` (or none, when out of range), the cells: c[j] = sums of (a - b)^2
  // over rows 0 and 1 and a's columns aColumn + 2j and aColumn + 2j + 1, b's columns bColumn - aColumn + k
  // from them (c[j] = (column sums of the first) + (of the second), each the sum of row 0 and row 1); each
  // row given as its even and odd columns (as in BlockRows). out[k][j] = c[j] + c[j + 1] for the first
  // nb - kBlockLanes blocks (the cells of nb blocks are worked out).
  void (*pairDistance)(const SplitRows &a, const SplitRows &b, int aColumn, int bColumn, int count, int skip,
                       float *const *out, int nb);
  // out[j] = the mean of rows a and b at columns 2j and 2j + 1.
  void (*pairMean)(const float *a, const float *b, float *out, int nb);
  // pixels[x] = blocks[x / 2] for 2 nb pixels.
  void (*widen)(const float *blocks, float *pixels, int nb);
  // even[j] = pixels[2 j], odd[j] = pixels[2 j + 1], for nb of each; merge is the inverse.
  void (*split)(const float *pixels, float *even, float *odd, int nb);
  void (*merge)(const float *even, const float *odd, float *pixels, int nb);
  // The search offsets of one row offset for one row of blocks: offset k's distance of block j is
  // pa[k][j] + pb[k][j] (pairDistance's sums of the rows above and below) less the block's `offset`;
  // weighted as in weighRow,
  // each into the sums of the block's pixels of every row present, in offset order.
  // (Blocks of kBlockLanes whose `active` byte is 0 are left out.)
  void (*weighBlocks)(const float *const *pa, const float *const *pb, int count, int skip,
                      const std::uint8_t *active, const float *offset, const float *scale, const BlockRows &rows,
                      int nb);
  // out[x] = in[x] clamped to [0, 1] as a byte of 0..255, rounded to nearest (halves up).
  void (*toBytes)(const float *in, std::uint8_t *out, int n);
};

// The widest path this build and processor run.
NoisePath bestNoisePath();
// The loops of a path; a path the processor cannot run gives the best one it can.
const NoiseRows &noiseRows(NoisePath path);

} // namespace vtlnoise

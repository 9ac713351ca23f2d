/*
 * Answers weak classifiers on one window from its integral image, for eight orientations of the
 * window. Templates build one evaluator per feature kind and geometry, so the orientation costs no
 * branch while scanning. Each evaluator places its blocks through blockCorners, sums them, and
 * turns the sums into an index into the record's response table. FaceDetector_BoxBlocks runs the
 * same placement code but returns the rectangles and weights, so its list matches what the box
 * evaluators sum.
 */
#include "faceengine/detector/featureevaluators.h"

#include <utility>

#include "faceengine/detector/cascademodel.h"

namespace {

// Which pattern axis the image x axis shows, and which image axes run mirrored.
struct Geometry {
  bool swap;
  bool mirrorX;
  bool mirrorY;
};

// The order must follow EvaluatorGeometry, because the enum value indexes this table and the
// tables built from it.
constexpr Geometry kGeometries[EvaluatorGeometryCount] = {
    {false, false, false}, // identity
    {true, true, false},   // rotated 90: x shows pattern y mirrored, y shows pattern x
    {false, true, true},   // rotated 180
    {true, false, true},   // rotated 270
    {false, true, false},  // mirrored in x
    {true, true, true},    // anti-transposed
    {false, false, true},  // mirrored in y
    {true, false, false},  // transposed
};

struct Shape {
  int columns;
  int rows;
  int weights[9];
};

// Box kinds 9..16, weights row by row from the top.
constexpr Shape kBoxShapes[8] = {
    {2, 1, {1, -1}},        {1, 2, {1, -1}},        {3, 1, {1, -2, 1}},
    {1, 3, {1, -2, 1}},     {2, 2, {1, -1, -1, 1}}, {3, 3, {1, 1, 1, 1, -8, 1, 1, 1, 1}},
    {4, 1, {1, -1, -1, 1}}, {1, 4, {1, -1, -1, 1}},
};

// Four corner reads give the sum over x0 <= x < x1 and y0 <= y < y1. Unsigned wrap-around in the
// integral image cancels out as long as the box's own sum fits in 32 bits.
inline std::uint32_t box(const WindowContext *c, int x0, int x1, int y0, int y1) {
  const std::uint32_t *o = c->integralOrigin;
  const std::ptrdiff_t s = c->stride;
  return o[y1 * s + x1] - o[y1 * s + x0] - o[y0 * s + x1] + o[y0 * s + x0];
}

// Placement of one image axis: anchor, block size and the block count of the pattern axis it shows.
struct Axis {
  int anchor;
  int block;
  int count;
  bool mirror;
  // k runs from -1 to count - 2, so the anchor is the start of the second block, not the first.
  // Mirroring reverses the order: with count 3, k -1 lands on offset 1 and k 1 on offset -1.
  int at(int k) const { return anchor + (mirror ? count - 3 - k : k) * block; }
};

inline Axis placeAxis(int s, int N, int p, int count, int size, int block, bool mirror) {
  // Position and block size are rounded separately, and blocks are laid out in multiples of the
  // rounded size, so they touch without gaps. Mirrored at scale 1024 with N 24, p 6, size 4 and
  // count 3, the anchor is 14 and the blocks start at 18, 14 and 10; the pattern's first block, 2
  // to 6, becomes 18 to 22.
  const int anchor = mirror ? (s * (N - p - (count - 2) * size)) >> 10 : (s * p) >> 10;
  return Axis{anchor, block, count, mirror};
}

// Top-left corners of the kind's blocks in pattern raster order, with the set's geometry built in.
template <int Set, int Columns, int Rows>
inline void blockCorners(std::int32_t s, std::int32_t N, int px, int py, int sizeX, int sizeY, int blockX,
                         int blockY, int *x0s, int *y0s) {
  constexpr Geometry g = kGeometries[Set];
  const Axis imageX = g.swap ? placeAxis(s, N, py, Rows, sizeY, blockY, g.mirrorX)
                             : placeAxis(s, N, px, Columns, sizeX, blockX, g.mirrorX);
  const Axis imageY = g.swap ? placeAxis(s, N, px, Columns, sizeX, blockX, g.mirrorY)
                             : placeAxis(s, N, py, Rows, sizeY, blockY, g.mirrorY);
  for (int j = 0; j < Rows; ++j) {
    for (int i = 0; i < Columns; ++i) {
      // The output index stays in pattern order while the image offsets swap, so weights and code
      // bits apply unchanged in every geometry.
      const int kx = g.swap ? j - 1 : i - 1;
      const int ky = g.swap ? i - 1 : j - 1;
      x0s[j * Columns + i] = imageX.at(kx);
      y0s[j * Columns + i] = imageY.at(ky);
    }
  }
}

// The image block size of a pattern block of blockX by blockY: the axes swap with the geometry.
template <int Set> inline void imageBlock(int blockX, int blockY, int *width, int *height) {
  constexpr Geometry g = kGeometries[Set];
  *width = g.swap ? blockY : blockX;
  *height = g.swap ? blockX : blockY;
}

// Sums of the kind's blocks in pattern raster order, with the set's geometry built in.
template <int Set, int Columns, int Rows>
inline void blockSums(const WindowContext *c, int px, int py, int sizeX, int sizeY, int blockX, int blockY,
                      std::uint32_t *sums) {
  int x0s[Columns * Rows], y0s[Columns * Rows], bw, bh;
  blockCorners<Set, Columns, Rows>(c->scale, c->baseSize, px, py, sizeX, sizeY, blockX, blockY, x0s, y0s);
  imageBlock<Set>(blockX, blockY, &bw, &bh);
  for (int k = 0; k < Columns * Rows; ++k)
    sums[k] = box(c, x0s[k], x0s[k] + bw, y0s[k], y0s[k] + bh);
}

template <int Kind, int Set>
std::int32_t evaluatePattern(const WindowContext *c, const WeakClassifier *record) {
  // The cast relies on the evaluator having been chosen by the record's own kind, as the two
  // record layouts differ after the shared head.
  const auto *r = reinterpret_cast<const PatternClassifier *>(record);
  std::uint32_t b[9];
  blockSums<Set, 3, 3>(c, r->x, r->y, 1, 1, c->unitScale, c->unitScale, b);
  std::uint32_t total = 0;
  // The block numbered Kind is left out of both the total and the code, leaving eight blocks and
  // so an index of 0 to 255.
  for (int i = 0; i < 9; ++i)
    total += i == Kind ? 0 : b[i];
  unsigned code = 0;
  for (int i = 0; i < 9; ++i) {
    if (i == Kind)
      continue;
    // A bit is set when the block exceeds the mean of the eight, compared without division; the
    // first block ends up in the top bit. With sums of 20 and seven times 10 the total is 90: 90 -
    // 160 is negative and 90 - 80 is not, so the code is 128. Equal sums give code 0.
    code = (code << 1) | (std::int32_t(total - 8 * b[i]) < 0 ? 1u : 0u);
  }
  return r->responses[code];
}

template <int Kind, int Set> std::int32_t evaluateBox(const WindowContext *c, const WeakClassifier *record) {
  constexpr Shape shape = kBoxShapes[Kind - BoxEdgeH];
  const auto *r = reinterpret_cast<const BoxClassifier *>(record);
  const int s = c->scale;
  std::uint32_t b[shape.columns * shape.rows];
  blockSums<Set, shape.columns, shape.rows>(c, r->x, r->y, r->w, r->h, (s * r->w) >> 10, (s * r->h) >> 10, b);
  std::uint32_t sum = 0;
  // Negative weights work through unsigned wrap-around; the cast to signed below recovers the
  // sign.
  for (int i = 0; i < shape.columns * shape.rows; ++i)
    sum += std::uint32_t(shape.weights[i]) * b[i];
  std::int32_t v = std::int32_t(sum * std::uint32_t(c->contrastNormaliser)) >> (r->shift & 31);
  v = std::int32_t(std::uint32_t(v) * std::uint32_t(c->areaNormaliser));
  // Limits the value to 21 signed bits, so that the index below stays within 0 to 63. Each entry
  // covers 32768 values, and a value of 0 picks entry 32.
  v = v < -1048576 ? -1048576 : v > 1048575 ? 1048575 : v;
  return r->responses[(v + 1048576) >> 15];
}

template <int Kind, int Set>
int boxBlocks(std::int32_t scale, std::int32_t baseSize, const BoxClassifier *r, FeatureBlock *blocks) {
  constexpr Shape shape = kBoxShapes[Kind - BoxEdgeH];
  constexpr int n = shape.columns * shape.rows;
  int x0s[n], y0s[n], bw, bh;
  // These sizes must be computed exactly as in evaluateBox, or the blocks listed would differ from
  // those summed.
  const int blockX = (scale * r->w) >> 10, blockY = (scale * r->h) >> 10;
  blockCorners<Set, shape.columns, shape.rows>(scale, baseSize, r->x, r->y, r->w, r->h, blockX, blockY, x0s,
                                               y0s);
  imageBlock<Set>(blockX, blockY, &bw, &bh);
  for (int k = 0; k < n; ++k)
    blocks[k] = FeatureBlock{x0s[k], x0s[k] + bw, y0s[k], y0s[k] + bh, shape.weights[k]};
  return n;
}

typedef int (*BoxBlocksFunction)(std::int32_t, std::int32_t, const BoxClassifier *, FeatureBlock *);

// A struct around the array, because a constexpr function cannot return a bare array.
struct BoxBlocksRow {
  BoxBlocksFunction kinds[FeatureKindCount - BoxEdgeH];
};

template <int Set> constexpr BoxBlocksRow boxBlocksRow() {
  return BoxBlocksRow{{boxBlocks<9, Set>, boxBlocks<10, Set>, boxBlocks<11, Set>, boxBlocks<12, Set>,
                       boxBlocks<13, Set>, boxBlocks<14, Set>, boxBlocks<15, Set>, boxBlocks<16, Set>}};
}

constexpr BoxBlocksRow kBoxBlocks[EvaluatorGeometryCount] = {
    boxBlocksRow<0>(), boxBlocksRow<1>(), boxBlocksRow<2>(), boxBlocksRow<3>(),
    boxBlocksRow<4>(), boxBlocksRow<5>(), boxBlocksRow<6>(), boxBlocksRow<7>(),
};

template <int Kind, int Set> constexpr FeatureEvaluator evaluatorOf() {
  // The compile-time branch is required: evaluateBox for a kind below 9 would index kBoxShapes
  // with a negative number and fail to compile.
  if constexpr (Kind < BoxEdgeH)
    return evaluatePattern<Kind, Set>;
  else
    return evaluateBox<Kind, Set>;
}

template <int Set, std::size_t... Kinds> constexpr EvaluatorSet makeSet(std::index_sequence<Kinds...>) {
  // Seventeen evaluators and three nulls fill the 20 entries, so a caller must not call through a
  // kind of 17 or more.
  return EvaluatorSet{{evaluatorOf<int(Kinds), Set>()..., nullptr, nullptr, nullptr}};
}

template <std::size_t... Sets> constexpr auto makeSets(std::index_sequence<Sets...>) {
  struct All {
    EvaluatorSet sets[sizeof...(Sets)];
  };
  return All{{makeSet<int(Sets)>(std::make_index_sequence<FeatureKindCount>())...}};
}

constexpr auto kSets = makeSets(std::make_index_sequence<EvaluatorGeometryCount>());

} // namespace

const EvaluatorSet FaceDetector_EvaluatorSets[EvaluatorGeometryCount] = {
    kSets.sets[0], kSets.sets[1], kSets.sets[2], kSets.sets[3],
    kSets.sets[4], kSets.sets[5], kSets.sets[6], kSets.sets[7],
};

int FaceDetector_BoxBlocks(int geometry, std::int32_t scale, std::int32_t baseSize,
                           const BoxClassifier *record, FeatureBlock *blocks) {
  // Both indexes are checked before the table lookup; pattern kinds have no weighted blocks and
  // return 0 with the output untouched. The caller's array needs room for FeatureMaxBlocks
  // entries, the size of the 3 x 3 shape.
  if (geometry < 0 || geometry >= EvaluatorGeometryCount || record->kind < BoxEdgeH ||
      record->kind >= FeatureKindCount)
    return 0;
  return kBoxBlocks[geometry].kinds[record->kind - BoxEdgeH](scale, baseSize, record, blocks);
}

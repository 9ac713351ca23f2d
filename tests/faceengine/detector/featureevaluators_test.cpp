/*
 * Scores classifier records with every evaluator set on a window turned to match, and expects the
 * answer the identity set gives on the unturned window. Pixels go into a WindowImage, build() sums
 * them, context() wraps the sums for one set, and the evaluator picked by the record's kind reads
 * both. Because the response table returns its own index, the result is the computed code itself.
 * build() must run after the last pixel change, and the image must outlive its contexts, which
 * point into its integral.
 */
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "faceengine/detector/cascademodel.h"
#include "faceengine/detector/featureevaluators.h"

namespace {

// Response tables that name their entry, so equal responses mean equal codes.
struct Tables {
  std::int16_t entries[256];
  Tables() {
    for (int i = 0; i < 256; ++i)
      entries[i] = std::int16_t(i);
  }
};
const Tables kTables;

// A side x side window with a zero border row and column, and its integral.
struct WindowImage {
  int side;
  std::vector<std::uint8_t> pixels;
  std::vector<std::uint32_t> integral;
  explicit WindowImage(int s) : side(s), pixels(std::size_t(s) * s) {}
  std::uint8_t &at(int x, int y) { return pixels[std::size_t(y) * side + x]; }
  // Can be called again after pixels change, since assign() zeroes the whole table first and the
  // loops skip row 0 and column 0. Each entry is its pixel plus the sum above plus the sum to the
  // left, minus the part counted twice. For pixels 1 2 / 3 4 the last entry is 4 + 3 + 4 - 1 = 10.
  void build() {
    const int w = side + 1;
    integral.assign(std::size_t(w) * w, 0);
    for (int y = 1; y < w; ++y)
      for (int x = 1; x < w; ++x)
        integral[y * w + x] = at(x - 1, y - 1) + integral[(y - 1) * w + x] + integral[y * w + x - 1] -
                              integral[(y - 1) * w + x - 1];
  }
  WindowContext context(int scale, int set) const {
    WindowContext c{};
    c.integralOrigin = integral.data();
    // One more than the side, because each integral row starts with the zero border entry.
    c.stride = side + 1;
    c.scale = scale;
    // The scale has 10 fractional bits: 1024 gives unit 1 and 2048 gives unit 2.
    c.unitScale = scale >> 10;
    c.rowStep = c.unitScale * c.stride;
    c.baseSize = 22;
    c.contrastNormaliser = 64;
    c.areaNormaliser = 1;
    c.evaluatorSet = &FaceDetector_EvaluatorSets[set];
    return c;
  }
};

// Where pixel (u, v) of the window lands under each geometry.
void mapPixel(int set, int n, int u, int v, int *x, int *y) {
  const int m = n - 1;
  switch (set) {
  case EvaluatorIdentity:
    *x = u, *y = v;
    break;
  case EvaluatorRotated90:
    *x = m - v, *y = u;
    break;
  case EvaluatorRotated180:
    *x = m - u, *y = m - v;
    break;
  case EvaluatorRotated270:
    *x = v, *y = m - u;
    break;
  case EvaluatorMirroredX:
    *x = m - u, *y = v;
    break;
  case EvaluatorAntiTransposed:
    *x = m - v, *y = m - u;
    break;
  case EvaluatorMirroredY:
    *x = u, *y = m - v;
    break;
  default:
    *x = v, *y = u;
    break;
  }
}

union Record {
  PatternClassifier pattern;
  BoxClassifier box;
};

// Kinds 0 to 8 fill the pattern member and kinds 9 to 16 the box member; a higher kind would index
// past the two tables of block counts.
Record randomRecord(int kind, std::mt19937 &rng) {
  static const int columns[8] = {2, 1, 3, 1, 2, 3, 4, 1}, rows[8] = {1, 2, 1, 3, 2, 3, 1, 4};
  Record r{};
  if (kind < 9) {
    r.pattern.kind = std::uint8_t(kind);
    // The pattern reaches one block to each side of its anchor, so 1 to 20 keeps it within columns
    // 0 to 21.
    r.pattern.x = std::uint8_t(1 + rng() % 20);
    r.pattern.y = std::uint8_t(1 + rng() % 20);
    r.pattern.responses = kTables.entries;
    return r;
  }
  const int n = columns[kind - 9], m = rows[kind - 9];
  r.box.kind = std::uint8_t(kind);
  // With at most four blocks, 22 / n is never below 5, so the width runs from 1 to 5.
  r.box.w = std::uint8_t(1 + rng() % (22 / n < 5 ? 22 / n : 5));
  r.box.h = std::uint8_t(1 + rng() % (22 / m < 5 ? 22 / m : 5));
  // The anchor is the left edge of the second column, so the box starts at x - w. Four blocks of
  // width 5 allow x from 5 to 7, which covers columns 0 to 19 up to 2 to 21.
  r.box.x = std::uint8_t(r.box.w + rng() % (22 - n * r.box.w + 1));
  r.box.y = std::uint8_t(r.box.h + rng() % (22 - m * r.box.h + 1));
  r.box.shift = std::uint8_t(rng() % 4);
  r.box.responses = kTables.entries;
  return r;
}

TEST(FeatureEvaluators, EverySymmetryOnTheTransformedWindowAnswersAsTheIdentity) {
  std::mt19937 rng(23);
  for (int scale : {1024, 2048}) {
    const int side = 22 * scale / 1024;
    WindowImage original(side);
    for (auto &p : original.pixels)
      p = std::uint8_t(rng());
    original.build();
    for (int set = 0; set < EvaluatorGeometryCount; ++set) {
      WindowImage turned(side);
      for (int v = 0; v < side; ++v)
        for (int u = 0; u < side; ++u) {
          int x, y;
          mapPixel(set, side, u, v, &x, &y);
          // Each geometry maps pixels one to one, so this fills the turned window completely.
          turned.at(x, y) = original.at(u, v);
        }
      turned.build();
      const WindowContext plain = original.context(scale, EvaluatorIdentity);
      const WindowContext symmetric = turned.context(scale, set);
      for (int kind = 0; kind < FeatureKindCount; ++kind) {
        for (int trial = 0; trial < 20; ++trial) {
          const Record r = randomRecord(kind, rng);
          const auto *record = reinterpret_cast<const WeakClassifier *>(&r);
          ASSERT_EQ(FaceDetector_EvaluatorSets[set].evaluate[kind](&symmetric, record),
                    FaceDetector_EvaluatorSets[EvaluatorIdentity].evaluate[kind](&plain, record))
              << "set " << set << " kind " << kind << " scale " << scale;
        }
      }
      for (int empty = 17; empty < 20; ++empty)
        EXPECT_EQ(FaceDetector_EvaluatorSets[set].evaluate[empty], nullptr);
    }
  }
}

// Without contrast no pattern bit is set, and a box feature lands on 32, the middle of its range
// of 0 to 63.
TEST(FeatureEvaluators, UniformWindowGivesCodeZeroAndTheMiddleIndex) {
  WindowImage flat(22);
  for (auto &p : flat.pixels)
    p = 90;
  flat.build();
  std::mt19937 rng(5);
  for (int set = 0; set < EvaluatorGeometryCount; ++set) {
    const WindowContext c = flat.context(1024, set);
    for (int kind = 0; kind < FeatureKindCount; ++kind) {
      const Record r = randomRecord(kind, rng);
      EXPECT_EQ(
          FaceDetector_EvaluatorSets[set].evaluate[kind](&c, reinterpret_cast<const WeakClassifier *>(&r)),
          kind < 9 ? 0 : 32)
          << set << " " << kind;
    }
  }
}

TEST(FeatureEvaluators, PatternBitsFollowTheBlocksInRasterOrder) {
  // Kind 0 at (5, 5) leaves out block (4, 4); (5, 4) gives bit 7 and (6, 6) bit 0.
  const int blocks[8][2] = {{5, 4}, {6, 4}, {4, 5}, {5, 5}, {6, 5}, {4, 6}, {5, 6}, {6, 6}};
  Record r{};
  r.pattern.kind = PatternNoTopLeft;
  r.pattern.x = 5;
  r.pattern.y = 5;
  r.pattern.responses = kTables.entries;
  for (int b = 0; b < 8; ++b) {
    WindowImage window(22);
    for (auto &p : window.pixels)
      p = 50;
    // The omitted block is the brightest, so reading it by mistake would disturb the code.
    window.at(4, 4) = 250;
    window.at(blocks[b][0], blocks[b][1]) = 200;
    window.build();
    const WindowContext c = window.context(1024, EvaluatorIdentity);
    EXPECT_EQ(FaceDetector_EvaluatorSets[0].evaluate[0](&c, reinterpret_cast<const WeakClassifier *>(&r)),
              1 << (7 - b));
  }
}

TEST(FeatureEvaluators, BoxContrastSaturatesAndMirroredEdgesPutThePlusBlockRight) {
  WindowImage window(22);
  for (int y = 0; y < 22; ++y)
    for (int x = 0; x < 22; ++x)
      window.at(x, y) = x >= 8 ? 255 : 0;
  window.build();
  Record r{};
  r.box.kind = BoxEdgeH;
  r.box.x = 14;
  r.box.y = 10;
  r.box.w = 3;
  r.box.h = 2;
  r.box.responses = kTables.entries;
  // Points at r itself, so the later changes to x and shift reach the evaluator without a new
  // record.
  const auto *record = reinterpret_cast<const WeakClassifier *>(&r);
  // The mirrored edge anchors at 22 - 14 = 8: its +1 block (8..10) is bright, its -1 block (5..7) dark.
  WindowContext mirrored = window.context(1024, EvaluatorMirroredX);
  // A factor this large drives any contrast to an end of the range, which leaves only its sign to
  // test.
  mirrored.contrastNormaliser = 1 << 20;
  EXPECT_EQ(FaceDetector_EvaluatorSets[EvaluatorMirroredX].evaluate[BoxEdgeH](&mirrored, record), 63);
  WindowContext plain = window.context(1024, EvaluatorIdentity);
  plain.contrastNormaliser = 1 << 20;
  // Identity at x 14 covers 11..16, bright on both sides: no contrast.
  EXPECT_EQ(FaceDetector_EvaluatorSets[0].evaluate[BoxEdgeH](&plain, record), 32);
  // Now the box covers 5..10. Identity has its +1 block on the left, over the dark columns 5..7,
  // so the result drops to 0.
  r.box.x = 8;
  EXPECT_EQ(FaceDetector_EvaluatorSets[0].evaluate[BoxEdgeH](&plain, record), 0);
  // A shift byte of 33 acts as 1.
  plain.contrastNormaliser = 4;
  r.box.shift = 1;
  const std::int32_t once = FaceDetector_EvaluatorSets[0].evaluate[BoxEdgeH](&plain, record);
  r.box.shift = 33;
  EXPECT_EQ(FaceDetector_EvaluatorSets[0].evaluate[BoxEdgeH](&plain, record), once);
  // Rules out that the two shift bytes agree merely because both gave the neutral 32.
  EXPECT_LT(once, 32);
}

} // namespace

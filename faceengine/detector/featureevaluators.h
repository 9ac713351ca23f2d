#pragma once

#include <cstddef>
#include <cstdint>

struct WindowContext;

// The head shared by every weak classifier; the kind's parameters and its table follow.
struct WeakClassifier {
  std::int32_t threshold;
  std::uint8_t kind;
  std::uint8_t x;
  std::uint8_t y;
  std::uint8_t w;
};

// Kinds 0..8: a 3 x 3 binary pattern answered from 256 entries.
struct PatternClassifier {
  std::int32_t threshold;
  std::uint8_t kind;
  std::uint8_t x;
  std::uint8_t y;
  std::uint8_t unused;
  const std::int16_t *responses;
};

// Kinds 9..16: a weighted box pattern answered from 64 entries.
struct BoxClassifier {
  std::int32_t threshold;
  std::uint8_t kind;
  std::uint8_t x;
  std::uint8_t y;
  std::uint8_t w;
  std::uint8_t h;
  std::uint8_t shift;
  std::uint8_t unused[6];
  const std::int16_t *responses;
};

static_assert(sizeof(PatternClassifier) == 16 && offsetof(PatternClassifier, responses) == 8,
              "pattern records are 16 bytes");
static_assert(sizeof(BoxClassifier) == 24 && offsetof(BoxClassifier, responses) == 16,
              "box records are 24 bytes");

enum FeatureKind : std::uint8_t {
  PatternNoTopLeft,
  PatternNoTop,
  PatternNoTopRight,
  PatternNoLeft,
  PatternNoCentre,
  PatternNoRight,
  PatternNoBottomLeft,
  PatternNoBottom,
  PatternNoBottomRight,
  BoxEdgeH,
  BoxEdgeV,
  BoxLineH,
  BoxLineV,
  BoxChecker,
  BoxCentreSurround,
  BoxDoubleLineH,
  BoxDoubleLineV,
  FeatureKindCount
};

typedef std::int32_t (*FeatureEvaluator)(const WindowContext *context, const WeakClassifier *record);

// One window geometry: entries 0..16 by kind, 17..19 empty.
struct EvaluatorSet {
  FeatureEvaluator evaluate[20];
};

// The eight symmetries of the window, in this order.
enum EvaluatorGeometry {
  EvaluatorIdentity,
  EvaluatorRotated90,
  EvaluatorRotated180,
  EvaluatorRotated270,
  EvaluatorMirroredX,
  EvaluatorAntiTransposed,
  EvaluatorMirroredY,
  EvaluatorTransposed,
  EvaluatorGeometryCount
};

extern const EvaluatorSet FaceDetector_EvaluatorSets[EvaluatorGeometryCount];

// One block of a box record as a window of some scale sees it: pixels x0 <= x < x1, y0 <= y < y1 of
// the window, and the block's weight.
struct FeatureBlock {
  int x0, x1, y0, y1;
  int weight;
};

enum : int { FeatureMaxBlocks = 9 };

// The blocks of a box record (kinds 9..16) that the evaluators of the geometry sum, in the order they
// sum them, for a window of the given Q10 scale and base size; their count, 0 for other kinds.
int FaceDetector_BoxBlocks(int geometry, std::int32_t scale, std::int32_t baseSize,
                           const BoxClassifier *record, FeatureBlock *blocks);

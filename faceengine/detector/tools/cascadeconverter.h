#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// One converted stump: a box record of kind 9..13 with its 64-entry table.
struct ConvertedRecord {
  std::int32_t threshold;
  std::uint8_t kind;
  std::uint8_t x, y, w, h;
  std::uint8_t shift;
  std::array<std::int16_t, 64> table;
  // The source's stump threshold as a box value per unit area and contrast; the table steps there.
  double boundary;
  // The table's values below and from the boundary.
  std::int16_t low, high;
};

// A stump cascade of 20-unit windows as one cumulative walk over 22-unit windows.
struct ConvertedCascade {
  std::vector<ConvertedRecord> records;
  // Record count up to the last own record of each source stage (repeats excluded).
  std::vector<std::int32_t> stageEnds;
  // Table units per unit of the source's leaf values.
  double leafScale = 0;
  // The side of the window the records are placed in: 22, or 24 until shrunk.
  int window = 22;
  // The largest response of a table; a record and its complement sum to it.
  std::int32_t maxResponse = 3462;
};

enum : std::int32_t { ConvertedMaxResponse = 3462 };

// Reads a HAAR stump cascade written by OpenCV; false with a message for trees, tilted features,
// windows other than 20 x 20 and 24 x 24 and weight patterns that match no box kind. A 20-unit cascade
// comes out in 22-unit windows, a 24-unit one in 24-unit windows (for ShrinkCascade). The tables'
// responses lie in 0..maxResponse.
bool ConvertCascade(const std::string &path, ConvertedCascade *out, std::string *error,
                    std::int32_t maxResponse = ConvertedMaxResponse);

// Whether the score of a walk of the first `records` records, its margin above their last threshold
// times scoreScale, stays inside the unsigned 32 bits the walk computes it in: the margin is at most
// what the last source stage's own records among them can add.
bool CascadeScoreFits(const ConvertedCascade &cascade, std::int32_t records, std::int32_t scoreScale);

// The cascade for windows of baseSize units (below its own): each box shrunk about its centre (at least
// one unit a block) and its boundary moved by the change of its blocks' area, the tables and thresholds
// kept.
ConvertedCascade ShrinkCascade(const ConvertedCascade &source, int baseSize);

struct ConvertedModelSource {
  std::string name; // C++ identifier of the two-model array
  const ConvertedCascade *cascade;
  std::int32_t variantZeroStages;
  std::int32_t scoreScale;
  std::int32_t strictSpan;
  std::uint8_t modelNumber;
  // Stages of variant 1, 0 for all of them.
  std::int32_t variantOneStages = 0;
  // An earlier model of the same cascade whose records this one walks (empty: its own records).
  std::string recordsOf;
  // One model of all the records (`const CascadeModel <name>`) in place of two variants.
  bool single = false;
};

// C++ source defining `const CascadeModel <name>[2]` (or one model) for each model, under a comment of
// the notice.
std::string WriteCascadeSource(const std::vector<ConvertedModelSource> &models, const std::string &notice);

// The comment before <opencv_storage> of a cascade file (its licence notice), or empty.
std::string ReadCascadeNotice(const std::string &path);

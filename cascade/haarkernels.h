#pragma once

#include <cstddef>
#include <cstdint>

namespace vtlengine {

// What one stump reads of a window: its feature's corners on the search's integral layout (relative to
// the window's top left corner), the box weights (w2 zero for two boxes) and the threshold with its two
// answers.
struct StumpTerms {
  const int *corners = nullptr;
  float w0 = 0.0f, w1 = 0.0f, w2 = 0.0f;
  float threshold = 0.0f, left = 0.0f, right = 0.0f;
};

// How many places past the integral of sums the later stages may read (and not use).
constexpr int kSumPadding = 128;

// One row of windows through the first stage: rows `sum` and `squares` of the integrals at the windows'
// top left corners, consecutive windows consecutive in memory. For each of `across` windows, its
// variance norm, whether its variance is large enough to be searched, and its first-stage sum.
struct FirstStageRow {
  const std::uint32_t *sum = nullptr;
  const std::uint32_t *squares = nullptr;
  int margin[4] = {}; // the corners of the variance's area
  double area = 0.0;
  int across = 0;
  const StumpTerms *stumps = nullptr;
  int stumpCount = 0;
  float *norm = nullptr;
  unsigned char *usable = nullptr;
  double *score = nullptr;
};

// One later stage over the windows still in the running (`live`: where each one's top left corner sits
// in `sum`; `liveNorm`: its variance norm): the windows whose stage sum reaches `threshold` are moved to
// the front, in their order, and their number returned.
struct LaterStage {
  const std::uint32_t *sum = nullptr; // readable for kSumPadding places past its last value
  int *live = nullptr;
  float *liveNorm = nullptr;
  std::size_t count = 0;
  const StumpTerms *stumps = nullptr;
  int stumpCount = 0;
  float threshold = 0.0f;
  double *total = nullptr; // room for count sums, for the portable loops
};

// The same floating-point operations in the same order on every path, so the same answers: the
// portable loops (vectorised by the compiler for the build's instruction set), and AVX-512 for a
// processor that has it (only the file that holds them is built for it).
void firstStageRowPortable(const FirstStageRow &row);
std::size_t laterStagePortable(const LaterStage &stage);
void firstStageRowAvx512(const FirstStageRow &row);
std::size_t laterStageAvx512(const LaterStage &stage);
bool haveAvx512Kernels();

} // namespace vtlengine

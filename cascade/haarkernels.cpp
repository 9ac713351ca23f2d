/*
 * Scores windows of an integral image against the stumps of one cascade stage, in plain C++. The
 * first kernel takes a whole row of windows and leaves a norm, a usable flag and a score for each;
 * its caller applies the stage threshold. Survivors go as positions and norms to the second
 * kernel, which runs once per later stage and shortens that list itself. Both work in arrays the
 * caller provides. Box sums and stump values are floats and totals doubles, added in stump order;
 * changing either can change the rounding and so which windows pass.
 */
#include "cascade/haarkernels.h"

#include <cmath>

namespace vtlengine {

void firstStageRowPortable(const FirstStageRow &row) {
  const std::uint32_t *p = row.sum;
  const std::uint32_t *q = row.squares;
  const int n0 = row.margin[0], n1 = row.margin[1], n2 = row.margin[2], n3 = row.margin[3];
  const double area = row.area;
  float *norm = row.norm;
  double *score = row.score;
  unsigned char *usable = row.usable;
  for (int j = 0; j < row.across; ++j) {
    // The integrals wrap modulo 2^32, and unsigned subtraction undoes it: corners 10 and
    // 4294967290 differ by 16.
    const auto sumIn = static_cast<std::int32_t>(p[j + n0] - p[j + n1] - p[j + n2] + p[j + n3]);
    const std::uint32_t squaresIn = q[j + n0] - q[j + n1] - q[j + n2] + q[j + n3];
    // This is area squared times the variance. A flat window of 100 pixels at 10 gives 100 * 10000
    // - 1000 * 1000 = 0 and is not usable.
    const double nf = area * squaresIn - static_cast<double>(sumIn) * sumIn;
    const bool positive = nf > 0.0;
    const float factor = static_cast<float>(1.0 / std::sqrt(positive ? nf : 1.0));
    norm[j] = positive ? factor : 1.0f;
    // Area times factor is one over the standard deviation, so a window needs a deviation above
    // about 10.
    usable[j] = positive && area * factor < 1e-1 ? 1 : 0;
    score[j] = 0.0;
  }
  // Stump by stump for every window of the row at once.
  for (int k = 0; k < row.stumpCount; ++k) {
    const StumpTerms &t = row.stumps[k];
    const int *o = t.corners;
    const float w0 = t.w0, w1 = t.w1, w2 = t.w2, threshold = t.threshold, left = t.left, right = t.right;
    // A zero third weight marks a feature of two boxes, whose third lookup can be skipped.
    if (w2 != 0.0f) {
      for (int j = 0; j < row.across; ++j) {
        const float a = static_cast<float>(static_cast<std::int32_t>(p[j + o[0]] - p[j + o[1]] - p[j + o[2]] + p[j + o[3]]));
        const float b = static_cast<float>(static_cast<std::int32_t>(p[j + o[4]] - p[j + o[5]] - p[j + o[6]] + p[j + o[7]]));
        const float c = static_cast<float>(static_cast<std::int32_t>(p[j + o[8]] - p[j + o[9]] - p[j + o[10]] + p[j + o[11]]));
        float value = w0 * a + w1 * b;
        value += w2 * c;
        value *= norm[j];
        // A value equal to the threshold takes the right leaf.
        score[j] += value < threshold ? left : right;
      }
    } else {
      for (int j = 0; j < row.across; ++j) {
        const float a = static_cast<float>(static_cast<std::int32_t>(p[j + o[0]] - p[j + o[1]] - p[j + o[2]] + p[j + o[3]]));
        const float b = static_cast<float>(static_cast<std::int32_t>(p[j + o[4]] - p[j + o[5]] - p[j + o[6]] + p[j + o[7]]));
        const float value = (w0 * a + w1 * b) * norm[j];
        score[j] += value < threshold ? left : right;
      }
    }
  }
}

std::size_t laterStagePortable(const LaterStage &stage) {
  const std::size_t count = stage.count;
  int *live = stage.live;
  float *liveNorm = stage.liveNorm;
  double *total = stage.total;
  const std::uint32_t *p = stage.sum;
  for (std::size_t i = 0; i < count; ++i) {
    total[i] = 0.0;
  }
  // Stump by stump over every window: each window's sum is its own, so the windows' sums run side by side.
  for (int k = 0; k < stage.stumpCount; ++k) {
    const StumpTerms &t = stage.stumps[k];
    const int *o = t.corners;
    const float w0 = t.w0, w1 = t.w1, w2 = t.w2, threshold = t.threshold, left = t.left, right = t.right;
    if (w2 != 0.0f) {
      for (std::size_t i = 0; i < count; ++i) {
        // Corner offsets are relative to a window's top left corner, so moving the base pointer is
        // enough to reach any window.
        const std::uint32_t *w = p + live[i];
        const float a = static_cast<float>(static_cast<std::int32_t>(w[o[0]] - w[o[1]] - w[o[2]] + w[o[3]]));
        const float b = static_cast<float>(static_cast<std::int32_t>(w[o[4]] - w[o[5]] - w[o[6]] + w[o[7]]));
        const float c = static_cast<float>(static_cast<std::int32_t>(w[o[8]] - w[o[9]] - w[o[10]] + w[o[11]]));
        float value = w0 * a + w1 * b;
        value += w2 * c;
        value *= liveNorm[i];
        total[i] += value < threshold ? left : right;
      }
    } else {
      for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t *w = p + live[i];
        const float a = static_cast<float>(static_cast<std::int32_t>(w[o[0]] - w[o[1]] - w[o[2]] + w[o[3]]));
        const float b = static_cast<float>(static_cast<std::int32_t>(w[o[4]] - w[o[5]] - w[o[6]] + w[o[7]]));
        const float value = (w0 * a + w1 * b) * liveNorm[i];
        total[i] += value < threshold ? left : right;
      }
    }
  }
  std::size_t kept = 0;
  for (std::size_t i = 0; i < count; ++i) {
    // A sum equal to the threshold stays. Compacting in place works because kept never passes i:
    // sums 5, 1, 7 against 3 move entries 0 and 2 to places 0 and 1 and return 2. Entries from
    // kept onwards are leftovers, which the caller cuts off.
    if (!(total[i] < stage.threshold)) {
      live[kept] = live[i];
      liveNorm[kept] = liveNorm[i];
      ++kept;
    }
  }
  return kept;
}

} // namespace vtlengine

/*
 * Merges histograms bin by bin and answers queries by walking the bins, with percentile treating
 * the counts as spread evenly within a bin.
 */
#include "engines/common/valuehistogram.h"

namespace vtlengine {

void Histogram::merge(const Histogram &other) {
  for (int i = 0; i < kBins; ++i) {
    counts[i] += other.counts[i];
  }
  total += other.total;
}

float Histogram::percentile(float fraction) const {
  if (total == 0) {
    return 0.0f;
  }
  const double target = static_cast<double>(fraction) * static_cast<double>(total);
  double seen = 0.0;
  for (int i = 0; i < kBins; ++i) {
    const double next = seen + counts[i];
    if (next >= target && counts[i] > 0) {
      // With four counts, all in bin 512, a fraction of 0.5 gives target 2, within 0.5 and a
      // result of 512.5 / 1024.
      const double within = (target - seen) / counts[i];
      return static_cast<float>((i + within) / kBins);
    }
    seen = next;
  }
  return 1.0f;
}

float Histogram::fractionAbove(float value) const {
  if (total == 0) {
    return 0.0f;
  }
  int bin = static_cast<int>(value * kBins);
  // A value of 1 or more leaves no bin to sum, so the result is 0.
  bin = bin < 0 ? 0 : (bin > kBins ? kBins : bin);
  std::uint64_t above = 0;
  for (int i = bin; i < kBins; ++i) {
    above += counts[i];
  }
  return static_cast<float>(static_cast<double>(above) / static_cast<double>(total));
}

} // namespace vtlengine

#pragma once

#include <array>
#include <cstdint>

namespace vtlengine {

// Counts of values 0..1 in kBins equal bins (values outside are clamped into the end bins).
struct Histogram {
  static constexpr int kBins = 1024;
  std::array<std::uint32_t, kBins> counts{};
  std::uint64_t total = 0;

  // Inline: the per-pixel statistics add several values for every pixel.
  void add(float value) {
    int bin = static_cast<int>(value * kBins);
    if (!(value > 0.0f)) {
      bin = 0;
    }
    if (bin >= kBins) {
      bin = kBins - 1;
    }
    ++counts[bin];
    ++total;
  }
  void merge(const Histogram &other);
  // The value below which the given fraction (0..1) of the counts lie; 0 when empty.
  float percentile(float fraction) const;
  // Fraction of the counts at or above a value.
  float fractionAbove(float value) const;
};

} // namespace vtlengine

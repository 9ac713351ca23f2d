#pragma once

#include <array>
#include <cstdint>

namespace vtlengine {

// Counts of values 0..1 in kBins equal bins (values outside are clamped into the end bins).
struct Histogram {
  static constexpr int kBins = 1024;
  std::array<std::uint32_t, kBins> counts{};
  std::uint64_t total = 0;

  void add(float value);
  void merge(const Histogram &other);
  // The value below which the given fraction (0..1) of the counts lie; 0 when empty.
  float percentile(float fraction) const;
  // Fraction of the counts at or above a value.
  float fractionAbove(float value) const;
};

} // namespace vtlengine

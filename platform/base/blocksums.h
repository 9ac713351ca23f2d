#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

// The two steps of averaging a 3-channel picture over blocks, shared by the block reduction of the
// cubic scaler and the averager fed with rows, so that both give the same bytes.

// sums += in over n samples, in runs of a fixed length that the compiler vectorises.
template <typename Sample>
inline void addToColumnSums(std::uint32_t *__restrict sums, const Sample *__restrict in, std::size_t n) {
  constexpr std::size_t kRun = 16;
  std::size_t i = 0;
  for (; i + kRun <= n; i += kRun)
    for (std::size_t k = 0; k < kRun; ++k)
      sums[i + k] += in[i + k];
  for (; i < n; ++i)
    sums[i] += in[i];
}

// One row of block averages, rounded to nearest, from the column sums of `rows` source rows of
// `width` pixels; a partial block at the right edge averages what it holds.
template <typename Sample>
inline void averageBlocksAcross(const std::uint32_t *sums, int width, int blockX, int rows, Sample *out) {
  constexpr int kChannels = 3;
  const int blocks = (width + blockX - 1) / blockX;
  for (int x = 0; x < blocks; ++x) {
    const int x0 = x * blockX;
    const int x1 = std::min(x0 + blockX, width);
    std::uint32_t sum[kChannels] = {0u, 0u, 0u};
    for (int sx = x0; sx < x1; ++sx)
      for (int c = 0; c < kChannels; ++c)
        sum[c] += sums[static_cast<std::size_t>(sx) * kChannels + c];
    const std::uint32_t count = static_cast<std::uint32_t>(rows) * static_cast<std::uint32_t>(x1 - x0);
    for (int c = 0; c < kChannels; ++c)
      out[x * kChannels + c] = static_cast<Sample>((sum[c] + count / 2) / count);
  }
}

#include "faceengine/network/pointwiseconvolution.h"

#include <cstddef>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VTL_NETWORK_WIDE 1
#include <immintrin.h>
#endif

#ifdef VTL_NETWORK_WIDE

namespace {

constexpr std::int32_t TileRows = 6;
constexpr std::int32_t TileColumns = 16;

__attribute__((target("avx2,fma"))) inline void Finish(__m256 sum, const float *bias, float *out,
                                                      NetworkPointwiseMode mode) {
  if (bias)
    sum = _mm256_add_ps(sum, _mm256_loadu_ps(bias));
  if (mode == NetworkPointwiseMode::Accumulate)
    sum = _mm256_add_ps(_mm256_loadu_ps(out), sum);
  else if (mode == NetworkPointwiseMode::StoreRelu)
    sum = _mm256_max_ps(sum, _mm256_setzero_ps());
  _mm256_storeu_ps(out, sum);
}

// Rows pixels by 16 output channels, all sums in registers while the input channels go by.
template <int Rows>
__attribute__((target("avx2,fma"))) void Tile(const float *input, std::int32_t inputChannels,
                                              const float *weights, const float *bias,
                                              std::int32_t outputChannels, NetworkPointwiseMode mode,
                                              float *output) {
  __m256 low[Rows];
  __m256 high[Rows];
  for (int r = 0; r < Rows; ++r) {
    low[r] = _mm256_setzero_ps();
    high[r] = _mm256_setzero_ps();
  }
  for (std::int32_t ci = 0; ci < inputChannels; ++ci) {
    const float *row = weights + static_cast<std::ptrdiff_t>(ci) * outputChannels;
    const __m256 w0 = _mm256_loadu_ps(row);
    const __m256 w1 = _mm256_loadu_ps(row + 8);
    for (int r = 0; r < Rows; ++r) {
      const __m256 value = _mm256_broadcast_ss(input + static_cast<std::ptrdiff_t>(r) * inputChannels + ci);
      low[r] = _mm256_fmadd_ps(value, w0, low[r]);
      high[r] = _mm256_fmadd_ps(value, w1, high[r]);
    }
  }
  for (int r = 0; r < Rows; ++r) {
    float *out = output + static_cast<std::ptrdiff_t>(r) * outputChannels;
    Finish(low[r], bias, out, mode);
    Finish(high[r], bias ? bias + 8 : nullptr, out + 8, mode);
  }
}

using TileFunction = void (*)(const float *, std::int32_t, const float *, const float *, std::int32_t,
                              NetworkPointwiseMode, float *);
constexpr TileFunction Tiles[TileRows + 1] = {nullptr, Tile<1>, Tile<2>, Tile<3>, Tile<4>, Tile<5>, Tile<6>};

} // namespace

void Network_PointwiseConvolutionWide(const float *input, std::size_t pixels, std::int32_t inputChannels,
                                      const float *weights, const float *bias, std::int32_t outputChannels,
                                      NetworkPointwiseMode mode, float *output) {
  const std::int32_t wideColumns = outputChannels / TileColumns * TileColumns;
  for (std::size_t p = 0; p < pixels; p += TileRows) {
    const int rows = static_cast<int>(pixels - p < TileRows ? pixels - p : TileRows);
    const float *in = input + p * static_cast<std::size_t>(inputChannels);
    float *out = output + p * static_cast<std::size_t>(outputChannels);
    for (std::int32_t co = 0; co < wideColumns; co += TileColumns)
      Tiles[rows](in, inputChannels, weights + co, bias ? bias + co : nullptr, outputChannels, mode, out + co);
    // Output channels past the last multiple of 16 take the portable path one pixel at a time.
    for (std::int32_t co = wideColumns; co < outputChannels; ++co) {
      for (int r = 0; r < rows; ++r) {
        const float *pixel = in + static_cast<std::ptrdiff_t>(r) * inputChannels;
        float sum = 0.0f;
        for (std::int32_t ci = 0; ci < inputChannels; ++ci)
          sum += pixel[ci] * weights[static_cast<std::ptrdiff_t>(ci) * outputChannels + co];
        float *target = out + static_cast<std::ptrdiff_t>(r) * outputChannels + co;
        const float value = sum + (bias ? bias[co] : 0.0f);
        if (mode == NetworkPointwiseMode::Accumulate)
          *target += value;
        else if (mode == NetworkPointwiseMode::StoreRelu)
          *target = value > 0.0f ? value : 0.0f;
        else
          *target = value;
      }
    }
  }
}

bool Network_PointwiseWideAvailable() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

#else

void Network_PointwiseConvolutionWide(const float *input, std::size_t pixels, std::int32_t inputChannels,
                                      const float *weights, const float *bias, std::int32_t outputChannels,
                                      NetworkPointwiseMode mode, float *output) {
  Network_PointwiseConvolutionPortable(input, pixels, inputChannels, weights, bias, outputChannels, mode, output);
}

bool Network_PointwiseWideAvailable() {
  return false;
}

#endif

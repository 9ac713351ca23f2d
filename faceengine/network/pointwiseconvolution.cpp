#include "faceengine/network/pointwiseconvolution.h"

#include <algorithm>
#include <cstddef>

namespace {

constexpr std::int32_t PortableChunk = 64;

} // namespace

void Network_PointwiseConvolutionPortable(const float *input, std::size_t pixels, std::int32_t inputChannels,
                                          const float *weights, const float *bias, std::int32_t outputChannels,
                                          NetworkPointwiseMode mode, float *output) {
  for (std::size_t p = 0; p < pixels; ++p) {
    const float *__restrict in = input + p * static_cast<std::size_t>(inputChannels);
    float *__restrict out = output + p * static_cast<std::size_t>(outputChannels);
    for (std::int32_t co0 = 0; co0 < outputChannels; co0 += PortableChunk) {
      const std::int32_t width = std::min(PortableChunk, outputChannels - co0);
      // A chunk of sums small enough to stay in the first-level cache while the inputs stream past.
      float sums[PortableChunk] = {};
      for (std::int32_t ci = 0; ci < inputChannels; ++ci) {
        const float value = in[ci];
        const float *__restrict row = weights + static_cast<std::ptrdiff_t>(ci) * outputChannels + co0;
        for (std::int32_t c = 0; c < width; ++c)
          sums[c] += value * row[c];
      }
      for (std::int32_t c = 0; c < width; ++c) {
        const float value = sums[c] + (bias ? bias[co0 + c] : 0.0f);
        if (mode == NetworkPointwiseMode::Accumulate)
          out[co0 + c] += value;
        else if (mode == NetworkPointwiseMode::StoreRelu)
          out[co0 + c] = value > 0.0f ? value : 0.0f;
        else
          out[co0 + c] = value;
      }
    }
  }
}

void Network_PointwiseConvolution(const float *input, std::size_t pixels, std::int32_t inputChannels,
                                  const float *weights, const float *bias, std::int32_t outputChannels,
                                  NetworkPointwiseMode mode, float *output) {
  static const bool wide = Network_PointwiseWideAvailable();
  if (wide)
    Network_PointwiseConvolutionWide(input, pixels, inputChannels, weights, bias, outputChannels, mode, output);
  else
    Network_PointwiseConvolutionPortable(input, pixels, inputChannels, weights, bias, outputChannels, mode,
                                         output);
}

#pragma once

#include <cstddef>
#include <cstdint>

// What a 1x1 convolution does with its result (after the bias): store it, store it through ReLU, or
// add it to what the output already holds.
enum class NetworkPointwiseMode { Store, StoreRelu, Accumulate };

// Output channels are taken 16 at a time; each such block's weights lie together, so a block stays in
// the first-level cache while the pixels go by.
constexpr std::int32_t NetworkPointwiseBlock = 16;

// Where weight [input][output] of a 1x1 convolution lies in its packed form (as many floats as the
// [inputs][outputs] matrix): the full blocks of 16 output channels, each [inputs][16], then the
// remaining channels as [inputs][remainder].
inline std::size_t Network_PointwisePackedIndex(std::int32_t input, std::int32_t output, std::int32_t inputs,
                                                std::int32_t outputs) {
  const std::int32_t full = outputs / NetworkPointwiseBlock * NetworkPointwiseBlock;
  if (output < full)
    return (static_cast<std::size_t>(output / NetworkPointwiseBlock) * inputs + input) *
               NetworkPointwiseBlock +
           output % NetworkPointwiseBlock;
  return static_cast<std::size_t>(full) * inputs + static_cast<std::size_t>(input) * (outputs - full) +
         (output - full);
}

// Packs a [inputs][outputs] matrix (TensorFlow's order) into packed (not overlapping it).
void Network_PointwisePack(const float *weights, std::int32_t inputs, std::int32_t outputs, float *packed);

// 1x1 convolution plus bias (null for none) over pixels in HWC order, with packed weights; output
// must not overlap input. Takes the AVX2 path where the processor has it.
void Network_PointwiseConvolution(const float *input, std::size_t pixels, std::int32_t inputChannels,
                                  const float *packedWeights, const float *bias, std::int32_t outputChannels,
                                  NetworkPointwiseMode mode, float *output);

// The two paths on their own, for the tests. The wide one needs Network_WidePathAvailable().
void Network_PointwiseConvolutionPortable(const float *input, std::size_t pixels, std::int32_t inputChannels,
                                          const float *packedWeights, const float *bias,
                                          std::int32_t outputChannels, NetworkPointwiseMode mode,
                                          float *output);
void Network_PointwiseConvolutionWide(const float *input, std::size_t pixels, std::int32_t inputChannels,
                                      const float *packedWeights, const float *bias,
                                      std::int32_t outputChannels, NetworkPointwiseMode mode, float *output);

// The output channels past the last full block of 16, which both paths leave to this.
void Network_PointwiseConvolutionRemainder(const float *input, std::size_t pixels, std::int32_t inputChannels,
                                           const float *packedWeights, const float *bias,
                                           std::int32_t outputChannels, NetworkPointwiseMode mode,
                                           float *output);

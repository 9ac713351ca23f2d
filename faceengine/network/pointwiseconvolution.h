#pragma once

#include <cstddef>
#include <cstdint>

// What a 1x1 convolution does with its result (after the bias): store it, store it through ReLU, or
// add it to what the output already holds.
enum class NetworkPointwiseMode { Store, StoreRelu, Accumulate };

// 1x1 convolution plus bias over pixels in HWC order. weights: [inputChannels][outputChannels]
// (TensorFlow's order); output must not overlap input. Takes the AVX2 path where the processor has
// it; both paths agree to rounding.
void Network_PointwiseConvolution(const float *input, std::size_t pixels, std::int32_t inputChannels,
                                  const float *weights, const float *bias, std::int32_t outputChannels,
                                  NetworkPointwiseMode mode, float *output);

// The two paths on their own, for the tests and the benchmark. The wide one exists only where
// Network_PointwiseWideAvailable() says so.
void Network_PointwiseConvolutionPortable(const float *input, std::size_t pixels, std::int32_t inputChannels,
                                          const float *weights, const float *bias, std::int32_t outputChannels,
                                          NetworkPointwiseMode mode, float *output);
void Network_PointwiseConvolutionWide(const float *input, std::size_t pixels, std::int32_t inputChannels,
                                      const float *weights, const float *bias, std::int32_t outputChannels,
                                      NetworkPointwiseMode mode, float *output);
bool Network_PointwiseWideAvailable();

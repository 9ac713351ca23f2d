#pragma once

#include <cstdint>

#include "faceengine/network/networkshape.h"

// Both take the AVX2 path where the processor has it.

// Full 2-D convolution of a square kernel plus bias. filters: [kernel][kernel][input channels]
// [outputChannels] (TensorFlow's order); bias: outputChannels values, or null for none. output holds
// Network_OutputShape(input, kernel, stride, padding, outputChannels) values and must not overlap input.
void Network_Convolution(const float *input, NetworkShape inputShape, const float *filters, const float *bias,
                         std::int32_t kernel, std::int32_t outputChannels, std::int32_t stride,
                         NetworkPadding padding, float *output);

// Depthwise convolution, one square kernel per channel and no bias. filters: [kernel][kernel][channels].
void Network_DepthwiseConvolution(const float *input, NetworkShape inputShape, const float *filters,
                                  std::int32_t kernel, std::int32_t stride, NetworkPadding padding,
                                  float *output);

// Output rows firstRow..firstRow + rowCount - 1 of the depthwise convolution of the whole map of
// inputShape, each value as the whole convolution gives it: input holds the map's rows from
// inputFirstRow on (at least those the output rows read), output only the rows asked for.
void Network_DepthwiseConvolutionRows(const float *input, NetworkShape inputShape, std::int32_t inputFirstRow,
                                      const float *filters, std::int32_t kernel, std::int32_t stride,
                                      NetworkPadding padding, std::int32_t firstRow, std::int32_t rowCount,
                                      float *output);

// The paths on their own, for the tests. The wide ones need Network_WidePathAvailable() and output
// channels in multiples of 8 (else they take the portable path).
void Network_ConvolutionPortable(const float *input, NetworkShape inputShape, const float *filters,
                                 const float *bias, std::int32_t kernel, std::int32_t outputChannels,
                                 std::int32_t stride, NetworkPadding padding, float *output);
void Network_ConvolutionWide(const float *input, NetworkShape inputShape, const float *filters,
                             const float *bias, std::int32_t kernel, std::int32_t outputChannels,
                             std::int32_t stride, NetworkPadding padding, float *output);
void Network_DepthwiseConvolutionPortable(const float *input, NetworkShape inputShape, const float *filters,
                                          std::int32_t kernel, std::int32_t stride, NetworkPadding padding,
                                          float *output);
void Network_DepthwiseConvolutionWide(const float *input, NetworkShape inputShape, const float *filters,
                                      std::int32_t kernel, std::int32_t stride, NetworkPadding padding,
                                      float *output);
void Network_DepthwiseConvolutionRowsPortable(const float *input, NetworkShape inputShape,
                                              std::int32_t inputFirstRow, const float *filters,
                                              std::int32_t kernel, std::int32_t stride,
                                              NetworkPadding padding, std::int32_t firstRow,
                                              std::int32_t rowCount, float *output);
void Network_DepthwiseConvolutionRowsWide(const float *input, NetworkShape inputShape,
                                          std::int32_t inputFirstRow, const float *filters,
                                          std::int32_t kernel, std::int32_t stride, NetworkPadding padding,
                                          std::int32_t firstRow, std::int32_t rowCount, float *output);

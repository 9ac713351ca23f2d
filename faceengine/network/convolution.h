#pragma once

#include <cstdint>

#include "faceengine/network/networkshape.h"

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

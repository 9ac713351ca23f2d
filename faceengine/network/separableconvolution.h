#pragma once

#include <cstddef>
#include <cstdint>

#include "faceengine/network/networkparameters.h"
#include "faceengine/network/networkshape.h"
#include "faceengine/network/pointwiseconvolution.h"

// A depthwise-separable convolution: a 3x3 depthwise convolution with "same" padding, then a 1x1
// convolution and a bias, as the face-api networks name them under one prefix.
struct NetworkSeparableConvolution {
  const float *depthwise;
  // Packed as Network_PointwisePackedIndex lays it out.
  const float *pointwise;
  const float *bias;
  std::int32_t inputChannels;
  std::int32_t outputChannels;
};

constexpr std::int32_t NetworkSeparableKernel = 3;

constexpr std::size_t NetworkSeparableConvolution_Footprint(std::int32_t inputChannels,
                                                            std::int32_t outputChannels) {
  return NetworkParameters_Footprint(
             static_cast<std::size_t>(NetworkSeparableKernel * NetworkSeparableKernel) *
             static_cast<std::size_t>(inputChannels)) +
         NetworkParameters_Footprint(static_cast<std::size_t>(inputChannels) *
                                     static_cast<std::size_t>(outputChannels)) +
         NetworkParameters_Footprint(static_cast<std::size_t>(outputChannels));
}

// Takes <prefix>/depthwise_filter, <prefix>/pointwise_filter and <prefix>/bias.
NetworkSeparableConvolution NetworkSeparableConvolution_Take(NetworkParameters &parameters,
                                                             const char *prefix, std::int32_t inputChannels,
                                                             std::int32_t outputChannels);

// temporary holds the depthwise result (the output size times the input channels); output must
// overlap neither input nor temporary. Returns the output's shape.
NetworkShape NetworkSeparableConvolution_Run(const NetworkSeparableConvolution &layer, const float *input,
                                             NetworkShape inputShape, std::int32_t stride, float *temporary,
                                             NetworkPointwiseMode mode, float *output);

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

// The layer at stride 1 followed by a 2x2 max pool of stride 2 ("same" padding), for rows
// firstRow..firstRow + rowCount - 1 of the pooled map, each value as the whole layer and pool give it,
// two layer rows at a time: no whole map of the layer is held. input holds the input map's rows from
// inputFirstRow on, at least those the asked rows read (their layer rows and one either side);
// temporary holds two rows of the input map, layerRows two rows of the layer's output, and output the
// pooled rows asked for. Returns the pooled map's shape.
NetworkShape NetworkSeparableConvolution_RunPooledRows(const NetworkSeparableConvolution &layer,
                                                       const float *input, NetworkShape inputShape,
                                                       std::int32_t inputFirstRow, std::int32_t firstRow,
                                                       std::int32_t rowCount, float *temporary,
                                                       float *layerRows, float *output);

#include "faceengine/network/separableconvolution.h"

#include <cstdio>

#include "faceengine/network/convolution.h"

NetworkSeparableConvolution NetworkSeparableConvolution_Take(NetworkParameters &parameters,
                                                             const char *prefix, std::int32_t inputChannels,
                                                             std::int32_t outputChannels) {
  char name[128];
  NetworkSeparableConvolution layer{};
  layer.inputChannels = inputChannels;
  layer.outputChannels = outputChannels;
  std::snprintf(name, sizeof name, "%s/depthwise_filter", prefix);
  layer.depthwise = parameters.Take(name, {NetworkSeparableKernel, NetworkSeparableKernel, inputChannels, 1});
  std::snprintf(name, sizeof name, "%s/pointwise_filter", prefix);
  const NetworkWeightTensor *pointwise = parameters.Find(name, {1, 1, inputChannels, outputChannels});
  float *packed = pointwise ? parameters.Reserve(pointwise->count) : nullptr;
  if (packed) {
    // Dequantised straight into the packed order the 1x1 convolution reads.
    for (std::int32_t ci = 0; ci < inputChannels; ++ci)
      for (std::int32_t co = 0; co < outputChannels; ++co)
        packed[Network_PointwisePackedIndex(ci, co, inputChannels, outputChannels)] =
            NetworkWeights::Value(*pointwise, static_cast<std::size_t>(ci) * outputChannels + co);
  }
  layer.pointwise = packed;
  std::snprintf(name, sizeof name, "%s/bias", prefix);
  layer.bias = parameters.Take(name, {outputChannels});
  return layer;
}

NetworkShape NetworkSeparableConvolution_Run(const NetworkSeparableConvolution &layer, const float *input,
                                             NetworkShape inputShape, std::int32_t stride, float *temporary,
                                             NetworkPointwiseMode mode, float *output) {
  Network_DepthwiseConvolution(input, inputShape, layer.depthwise, NetworkSeparableKernel, stride,
                               NetworkPadding::Same, temporary);
  const NetworkShape shape = Network_OutputShape(inputShape, NetworkSeparableKernel, stride,
                                                 NetworkPadding::Same, layer.outputChannels);
  Network_PointwiseConvolution(temporary, static_cast<std::size_t>(shape.height) * shape.width,
                               layer.inputChannels, layer.pointwise, layer.bias, layer.outputChannels, mode,
                               output);
  return shape;
}

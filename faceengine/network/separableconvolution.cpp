/*
 * Loads the weights of a depthwise-separable layer and runs it, either whole or a pair of rows at
 * a time with a 2x2 max pool behind it. Data goes from the input through the depthwise step into
 * temporary, then through the 1x1 step into the output, or into layerRows and on through the pool.
 * The caller supplies every buffer, and the layer struct holds bare pointers that it does not own.
 * No activation is applied after the pool; the caller does that.
 */
#include "faceengine/network/separableconvolution.h"

#include <algorithm>
#include <cstdio>

#include "faceengine/network/convolution.h"
#include "faceengine/network/pooling.h"

NetworkSeparableConvolution NetworkSeparableConvolution_Take(NetworkParameters &parameters,
                                                             const char *prefix, std::int32_t inputChannels,
                                                             std::int32_t outputChannels) {
  // Prefixes of up to 110 characters fit with the longest suffix and the terminator; a longer one
  // would be cut and look up another name.
  char name[128];
  NetworkSeparableConvolution layer{};
  layer.inputChannels = inputChannels;
  layer.outputChannels = outputChannels;
  std::snprintf(name, sizeof name, "%s/depthwise_filter", prefix);
  layer.depthwise = parameters.Take(name, {NetworkSeparableKernel, NetworkSeparableKernel, inputChannels, 1});
  std::snprintf(name, sizeof name, "%s/pointwise_filter", prefix);
  // Only looked up here, since its values have to change order as they become floats. Packing
  // moves values without adding padding, so the tensor's own count is the room to reserve.
  const NetworkWeightTensor *pointwise = parameters.Find(name, {1, 1, inputChannels, outputChannels});
  float *packed = pointwise ? parameters.Reserve(pointwise->count) : nullptr;
  if (packed) {
    // Dequantised straight into the packed order the 1x1 convolution reads.
    for (std::int32_t ci = 0; ci < inputChannels; ++ci)
      for (std::int32_t co = 0; co < outputChannels; ++co)
        packed[Network_PointwisePackedIndex(ci, co, inputChannels, outputChannels)] =
            NetworkWeights::Value(*pointwise, static_cast<std::size_t>(ci) * outputChannels + co);
  }
  // Null when the tensor was not found or no room was left, so the parameters must be checked
  // before the layer is run.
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
  // The stride acts in the depthwise step alone, so this height and width are also those of
  // temporary, and their product is the pixel count for the 1x1 step.
  const NetworkShape shape = Network_OutputShape(inputShape, NetworkSeparableKernel, stride,
                                                 NetworkPadding::Same, layer.outputChannels);
  Network_PointwiseConvolution(temporary, static_cast<std::size_t>(shape.height) * shape.width,
                               layer.inputChannels, layer.pointwise, layer.bias, layer.outputChannels, mode,
                               output);
  return shape;
}

NetworkShape NetworkSeparableConvolution_RunPooledRows(const NetworkSeparableConvolution &layer,
                                                       const float *input, NetworkShape inputShape,
                                                       std::int32_t inputFirstRow, std::int32_t firstRow,
                                                       std::int32_t rowCount, float *temporary,
                                                       float *layerRows, float *output) {
  const NetworkShape layerShape =
      Network_OutputShape(inputShape, NetworkSeparableKernel, 1, NetworkPadding::Same, layer.outputChannels);
  const NetworkShape pooled =
      Network_OutputShape(layerShape, 2, 2, NetworkPadding::Same, layer.outputChannels);
  const std::size_t pooledRow =
      static_cast<std::size_t>(pooled.width) * static_cast<std::size_t>(pooled.channels);
  // The pool pads only after the map, so pooled row q reads layer rows 2q and 2q + 1, and a pair of
  // layer rows pooled on its own gives the same row as the whole map pooled.
  for (std::int32_t q = firstRow; q < firstRow + rowCount; ++q) {
    // An odd layer height leaves one row for the last pair: with 13 rows, q = 6 gives y = 12 and
    // rows = 1.
    const std::int32_t y = 2 * q, rows = std::min(2, layerShape.height - y);
    // y counts rows of the whole map, and inputFirstRow says which of them input starts with. For
    // q = 2 the layer rows 4 and 5 read input rows 3 to 6, so input must start at row 3 or
    // earlier.
    Network_DepthwiseConvolutionRows(input, inputShape, inputFirstRow, layer.depthwise,
                                     NetworkSeparableKernel, 1, NetworkPadding::Same, y, rows, temporary);
    // Store is needed because layerRows is used again for each pair; accumulating would mix in the
    // rows of the pair before.
    Network_PointwiseConvolution(temporary,
                                 static_cast<std::size_t>(rows) * static_cast<std::size_t>(layerShape.width),
                                 layer.inputChannels, layer.pointwise, layer.bias, layer.outputChannels,
                                 NetworkPointwiseMode::Store, layerRows);
    // Output is counted from the first row asked for: with firstRow = 5, pooled row 6 lands one
    // pooledRow into it.
    Network_MaxPool(layerRows, NetworkShape{rows, layerShape.width, layer.outputChannels}, 2, 2,
                    NetworkPadding::Same, output + static_cast<std::size_t>(q - firstRow) * pooledRow);
  }
  // This is the shape of the whole pooled map, even when only rowCount rows of it were written.
  return pooled;
}

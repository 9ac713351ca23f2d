#pragma once

#include <cstdint>

#include "faceengine/network/networkshape.h"

// Square pooling windows per channel. Padded positions take no part: a window at the border takes
// the maximum, or the mean, of the inputs it covers (as TensorFlow does).
void Network_MaxPool(const float *input, NetworkShape inputShape, std::int32_t kernel, std::int32_t stride,
                     NetworkPadding padding, float *output);
void Network_AveragePool(const float *input, NetworkShape inputShape, std::int32_t kernel,
                         std::int32_t stride, NetworkPadding padding, float *output);

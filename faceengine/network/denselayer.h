#pragma once

#include <cstddef>
#include <cstdint>

// Fully connected layer: output[o] = bias[o] + sum over i of input[i] * weights[i][o]. weights:
// [inputCount][outputCount] (TensorFlow's order); bias may be null.
void Network_Dense(const float *input, std::int32_t inputCount, const float *weights, const float *bias,
                   std::int32_t outputCount, float *output);

// In place: values below zero become zero.
void Network_Relu(float *values, std::size_t count);

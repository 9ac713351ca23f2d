/*
 * Accumulates a dense layer into its output, one input at a time, and clamps negative values in
 * place.
 */
#include "faceengine/network/denselayer.h"

void Network_Dense(const float *__restrict input, std::int32_t inputCount, const float *__restrict weights,
                   const float *__restrict bias, std::int32_t outputCount, float *__restrict output) {
  for (std::int32_t o = 0; o < outputCount; ++o)
    output[o] = 0.0f;
  // With inputs in the outer loop the weights are read in storage order; output must not overlap
  // the other arrays, as __restrict promises.
  for (std::int32_t i = 0; i < inputCount; ++i) {
    const float value = input[i];
    const float *row = weights + static_cast<std::ptrdiff_t>(i) * outputCount;
    for (std::int32_t o = 0; o < outputCount; ++o)
      output[o] += value * row[o];
  }
  if (bias)
    for (std::int32_t o = 0; o < outputCount; ++o)
      output[o] += bias[o];
}

void Network_Relu(float *values, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    values[i] = values[i] > 0.0f ? values[i] : 0.0f;
}

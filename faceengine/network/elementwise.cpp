/*
 * Adds one array to another and turns scores into shares of their total, both in place.
 */
#include "faceengine/network/elementwise.h"

#include <cmath>

void Network_Add(float *__restrict values, const float *__restrict addend, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    values[i] += addend[i];
}

void Network_Softmax(float *values, std::int32_t count) {
  if (count <= 0)
    return;
  float largest = values[0];
  for (std::int32_t i = 1; i < count; ++i)
    largest = values[i] > largest ? values[i] : largest;
  float sum = 0.0f;
  for (std::int32_t i = 0; i < count; ++i) {
    // For finite values the largest gives exp(0) = 1, so sum is at least 1 and never divides by
    // zero.
    values[i] = std::exp(values[i] - largest);
    sum += values[i];
  }
  for (std::int32_t i = 0; i < count; ++i)
    values[i] /= sum;
}

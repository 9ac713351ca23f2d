#pragma once

#include <cstddef>
#include <cstdint>

// In place: values[i] += addend[i] (a residual connection).
void Network_Add(float *values, const float *addend, std::size_t count);

// In place: exp(v - max) / sum, as TensorFlow.js takes it (the largest value subtracted first so
// that no exponent overflows).
void Network_Softmax(float *values, std::int32_t count);

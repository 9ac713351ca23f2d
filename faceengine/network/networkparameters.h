#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "faceengine/network/networkweights.h"

// Floats a tensor of count values takes in a parameter store: each starts on a 32-byte boundary.
constexpr std::size_t NetworkParameters_Footprint(std::size_t count) {
  return (count + 7) / 8 * 8;
}

// Fills a network's float parameters from a read weight file into storage the caller owns (32-byte
// aligned, sized with NetworkParameters_Footprint), checking each tensor against the shape the
// network's code expects. The first failure sticks, so a network takes all it needs and asks once.
class NetworkParameters {
public:
  NetworkParameters(const NetworkWeights &weights, float *storage, std::size_t capacity)
      : m_weights(weights), m_storage(storage), m_capacity(capacity) {}

  // The named tensor's values, or null when it is missing, has another shape or does not fit.
  const float *Take(const char *name, std::initializer_list<std::int32_t> shape);

  // The parts of Take, for a layer that lays its values out in an order of its own: the named
  // tensor if it has that shape, and room for count floats; null (and Failed) otherwise.
  const NetworkWeightTensor *Find(const char *name, std::initializer_list<std::int32_t> shape);
  float *Reserve(std::size_t count);

  bool Failed() const { return m_failed; }

private:
  const NetworkWeights &m_weights;
  float *m_storage;
  std::size_t m_capacity;
  std::size_t m_used = 0;
  bool m_failed = false;
};

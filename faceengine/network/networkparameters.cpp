/*
 * Copies named tensors from a weight file into one caller-owned float array, front to back. Take
 * joins Find, which checks name and shape, with Reserve, which moves the fill mark; a failure in
 * either sets a flag that nothing here clears.
 */
#include "faceengine/network/networkparameters.h"

const NetworkWeightTensor *NetworkParameters::Find(const char *name,
                                                   std::initializer_list<std::int32_t> shape) {
  const NetworkWeightTensor *tensor = m_weights.Find(name);
  bool matches = tensor && tensor->rank == static_cast<std::int32_t>(shape.size());
  std::int32_t d = 0;
  for (const std::int32_t dimension : shape) {
    if (!matches)
      break;
    matches = tensor->dimensions[d++] == dimension;
  }
  if (!matches) {
    m_failed = true;
    return nullptr;
  }
  return tensor;
}

float *NetworkParameters::Reserve(std::size_t count) {
  const std::size_t footprint = NetworkParameters_Footprint(count);
  // m_used never exceeds m_capacity, so this subtraction cannot wrap.
  if (footprint > m_capacity - m_used) {
    m_failed = true;
    return nullptr;
  }
  float *values = m_storage + m_used;
  m_used += footprint;
  return values;
}

const float *NetworkParameters::Take(const char *name, std::initializer_list<std::int32_t> shape) {
  const NetworkWeightTensor *tensor = Find(name, shape);
  float *values = tensor ? Reserve(tensor->count) : nullptr;
  if (values)
    NetworkWeights::Dequantise(*tensor, values);
  return values;
}

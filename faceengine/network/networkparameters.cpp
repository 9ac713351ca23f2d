#include "faceengine/network/networkparameters.h"

const float *NetworkParameters::Take(const char *name, std::initializer_list<std::int32_t> shape) {
  const NetworkWeightTensor *tensor = m_weights.Find(name);
  bool matches = tensor && tensor->rank == static_cast<std::int32_t>(shape.size());
  std::int32_t d = 0;
  for (const std::int32_t dimension : shape) {
    if (!matches)
      break;
    matches = tensor->dimensions[d++] == dimension;
  }
  const std::size_t footprint = matches ? NetworkParameters_Footprint(tensor->count) : 0;
  if (!matches || footprint > m_capacity - m_used) {
    m_failed = true;
    return nullptr;
  }
  float *values = m_storage + m_used;
  m_used += footprint;
  NetworkWeights::Dequantise(*tensor, values);
  return values;
}

/*
 * Parses a binary weight file into a table of tensor descriptors and converts stored values to
 * floats on request. Read checks the header, then lets ReadTensor walk the tensors through one
 * shared ByteReader, which checks the remaining length before handing out bytes. Descriptors point
 * into the caller's data instead of copying it, so that data must outlive them. Find sees tensors
 * only after a Read that succeeded in full, because the count is stored last.
 */
#include "faceengine/network/networkweights.h"

#include <cstring>

namespace {

constexpr std::size_t HeaderBytes = 16;

// Reads little-endian fields in order; once a field does not fit, every later read fails too.
class ByteReader {
public:
  ByteReader(const std::uint8_t *data, std::size_t size) : m_data(data), m_size(size) {}

  // m_offset never passes m_size, so the subtraction cannot wrap, whereas m_offset + bytes could.
  bool Fits(std::size_t bytes) const { return bytes <= m_size - m_offset; }

  const std::uint8_t *Take(std::size_t bytes) {
    if (!Fits(bytes))
      return nullptr;
    const std::uint8_t *start = m_data + m_offset;
    m_offset += bytes;
    return start;
  }

  // Builds the value byte by byte, so host byte order and alignment do not matter: bytes 0x10,
  // 0x01 give 0x0110 = 272. bytes must be at most 4, the width of the result.
  bool Unsigned(std::size_t bytes, std::uint32_t *value) {
    const std::uint8_t *start = Take(bytes);
    if (!start)
      return false;
    *value = 0;
    for (std::size_t i = 0; i < bytes; ++i)
      *value |= static_cast<std::uint32_t>(start[i]) << (8 * i);
    return true;
  }

  bool Double(double *value) {
    const std::uint8_t *start = Take(8);
    if (!start)
      return false;
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
      bits |= static_cast<std::uint64_t>(start[i]) << (8 * i);
    std::memcpy(value, &bits, sizeof bits);
    return true;
  }

  std::size_t Remaining() const { return m_size - m_offset; }

private:
  const std::uint8_t *m_data;
  std::size_t m_size;
  std::size_t m_offset = 0;
};

// Reads the name length, name, rank, type, dimensions, then scale and minimum for Uint8 only, and
// last the values. A failure can leave the tensor half filled; Read then keeps its count at zero,
// so Find does not reach it.
NetworkWeightsStatus ReadTensor(ByteReader &reader, NetworkWeightTensor *tensor) {
  std::uint32_t nameLength = 0;
  std::uint32_t rank = 0;
  std::uint32_t type = 0;
  if (!reader.Unsigned(2, &nameLength))
    return NetworkWeightsStatus::Truncated;
  // The name stays in the file's bytes with no terminator added, so nameLength has to go with it.
  tensor->name = reinterpret_cast<const char *>(reader.Take(nameLength));
  tensor->nameLength = static_cast<std::int32_t>(nameLength);
  if (!tensor->name || !reader.Unsigned(1, &rank) || !reader.Unsigned(1, &type))
    return NetworkWeightsStatus::Truncated;
  // Checked before the cast and the loop, so that type is 0 or 1 and at most four dimensions are
  // written.
  if (nameLength == 0 || rank < 1 || rank > 4 || type > 1)
    return NetworkWeightsStatus::BadTensor;
  tensor->rank = static_cast<std::int32_t>(rank);
  tensor->type = static_cast<NetworkWeightType>(type);
  const std::size_t elementBytes = tensor->type == NetworkWeightType::Uint8 ? 1 : 4;
  std::size_t count = 1;
  for (std::uint32_t d = 0; d < rank; ++d) {
    std::uint32_t dimension = 0;
    if (!reader.Unsigned(4, &dimension))
      return NetworkWeightsStatus::Truncated;
    // Zero would divide by zero in the check below, and a larger value would not fit the signed
    // field.
    if (dimension == 0 || dimension > 0x7fffffffu)
      return NetworkWeightsStatus::BadTensor;
    tensor->dimensions[d] = static_cast<std::int32_t>(dimension);
    // A product past the bytes left cannot be read anyway; stopping here also keeps it from wrapping.
    if (count > reader.Remaining() / dimension)
      return NetworkWeightsStatus::Truncated;
    count *= dimension;
  }
  tensor->count = count;
  tensor->scale = 1.0;
  tensor->minimum = 0.0;
  if (tensor->type == NetworkWeightType::Uint8 &&
      (!reader.Double(&tensor->scale) || !reader.Double(&tensor->minimum)))
    return NetworkWeightsStatus::Truncated;
  // The loop allowed for one byte per element, but a float takes four, and a Uint8 tensor has
  // since used 16 bytes for scale and minimum. With 100 bytes left, 25 floats still fit and 26 do
  // not.
  if (count > reader.Remaining() / elementBytes)
    return NetworkWeightsStatus::Truncated;
  tensor->values = reader.Take(count * elementBytes);
  return NetworkWeightsStatus::Ok;
}

} // namespace

const char *NetworkWeights_StatusText(NetworkWeightsStatus status) {
  switch (status) {
  case NetworkWeightsStatus::Ok:
    return "the weights were read";
  case NetworkWeightsStatus::Truncated:
    return "the weight file ends inside a tensor";
  case NetworkWeightsStatus::NotWeightFile:
    return "the data is not a network weight file";
  case NetworkWeightsStatus::UnknownVersion:
    return "the weight file has a version this program does not read";
  case NetworkWeightsStatus::SizeMismatch:
    return "the weight file's length differs from the one its header gives";
  case NetworkWeightsStatus::BadTensor:
    return "a tensor of the weight file has an impossible name, rank, type or dimension";
  case NetworkWeightsStatus::TooManyTensors:
    return "the weight file has more tensors than a network may have";
  }
  return "unknown weight file status";
}

NetworkWeightsStatus NetworkWeights::Read(const std::uint8_t *data, std::size_t size) {
  // Cleared first, so a failed read leaves nothing to find even after an earlier success.
  m_count = 0;
  if (!data || size < 4)
    return NetworkWeightsStatus::Truncated;
  if (std::memcmp(data, "VFNW", 4) != 0)
    return NetworkWeightsStatus::NotWeightFile;
  if (size < HeaderBytes)
    return NetworkWeightsStatus::Truncated;
  ByteReader reader(data, size);
  // The size check above guarantees all 16 header bytes, so these four reads cannot fail and their
  // results are not tested.
  reader.Take(4);
  std::uint32_t version = 0;
  std::uint32_t count = 0;
  std::uint32_t totalBytes = 0;
  reader.Unsigned(4, &version);
  reader.Unsigned(4, &count);
  reader.Unsigned(4, &totalBytes);
  if (version != 1)
    return NetworkWeightsStatus::UnknownVersion;
  if (totalBytes > size)
    return NetworkWeightsStatus::Truncated;
  if (totalBytes != size)
    return NetworkWeightsStatus::SizeMismatch;
  if (count == 0 || count > static_cast<std::uint32_t>(MaximumTensors))
    return count == 0 ? NetworkWeightsStatus::BadTensor : NetworkWeightsStatus::TooManyTensors;
  for (std::uint32_t i = 0; i < count; ++i) {
    const NetworkWeightsStatus status = ReadTensor(reader, &m_tensors[i]);
    if (status != NetworkWeightsStatus::Ok)
      return status;
  }
  // Bytes left after the last tensor mean that the count and the length in the header disagree.
  if (reader.Remaining() != 0)
    return NetworkWeightsStatus::SizeMismatch;
  m_count = static_cast<std::int32_t>(count);
  return NetworkWeightsStatus::Ok;
}

// Searches in file order, so the first of two equal names wins. The result points into m_tensors,
// which the next Read overwrites.
const NetworkWeightTensor *NetworkWeights::Find(const char *name) const {
  const std::size_t length = std::strlen(name);
  for (std::int32_t i = 0; i < m_count; ++i) {
    const NetworkWeightTensor &tensor = m_tensors[i];
    if (static_cast<std::size_t>(tensor.nameLength) == length && std::memcmp(tensor.name, name, length) == 0)
      return &tensor;
  }
  return nullptr;
}

// A Uint8 value is scaled in double and then rounded to float: byte 128 with scale 0.01 and
// minimum -1 gives 0.28.
float NetworkWeights::Value(const NetworkWeightTensor &tensor, std::size_t index) {
  if (tensor.type == NetworkWeightType::Uint8)
    return static_cast<float>(tensor.values[index] * tensor.scale + tensor.minimum);
  std::uint32_t bits = 0;
  for (int b = 0; b < 4; ++b)
    bits |= static_cast<std::uint32_t>(tensor.values[index * 4 + b]) << (8 * b);
  float value = 0;
  std::memcpy(&value, &bits, sizeof bits);
  return value;
}

// values must have room for tensor.count floats.
void NetworkWeights::Dequantise(const NetworkWeightTensor &tensor, float *values) {
  for (std::size_t i = 0; i < tensor.count; ++i)
    values[i] = Value(tensor, i);
}

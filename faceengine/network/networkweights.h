#pragma once

#include <cstddef>
#include <cstdint>

// The face engine's network weight file (scripts/face-model-convert.js writes it), little-endian:
//   "VFNW", u32 version 1, u32 tensor count, u32 byte count of the whole file, then per tensor:
//   u16 name length, the name, u8 rank (1..4), u8 type, rank x u32 dimensions, for uint8 tensors
//   f64 scale and f64 min, then the values (row-major, 1 or 4 bytes each).
enum class NetworkWeightType : std::uint8_t { Float32 = 0, Uint8 = 1 };

enum class NetworkWeightsStatus {
  Ok,
  Truncated,
  NotWeightFile,
  UnknownVersion,
  SizeMismatch,
  BadTensor,
  TooManyTensors,
};

// A short English sentence for the status, for logs and test failures.
const char *NetworkWeights_StatusText(NetworkWeightsStatus status);

struct NetworkWeightTensor {
  // Not terminated: nameLength characters.
  const char *name;
  std::int32_t nameLength;
  std::int32_t rank;
  std::int32_t dimensions[4];
  NetworkWeightType type;
  double scale;
  double minimum;
  // count values of the type, unaligned, inside the file's bytes.
  const std::uint8_t *values;
  std::size_t count;
};

// A read weight file: descriptors that point into the caller's bytes, which must outlive it. Reading
// checks every length against the bytes there are, so a cut or damaged file gives a status, never a
// read past the end.
class NetworkWeights {
public:
  static constexpr std::int32_t MaximumTensors = 128;

  NetworkWeightsStatus Read(const std::uint8_t *data, std::size_t size);

  std::int32_t TensorCount() const { return m_count; }
  const NetworkWeightTensor &Tensor(std::int32_t index) const { return m_tensors[index]; }
  // The tensor of that name, or null.
  const NetworkWeightTensor *Find(const char *name) const;

  // The tensor's values as floats: uint8 values become q * scale + min, worked in double as
  // TensorFlow.js does.
  static void Dequantise(const NetworkWeightTensor &tensor, float *values);
  // One value of the tensor, as Dequantise gives it.
  static float Value(const NetworkWeightTensor &tensor, std::size_t index);

private:
  NetworkWeightTensor m_tensors[MaximumTensors] = {};
  std::int32_t m_count = 0;
};

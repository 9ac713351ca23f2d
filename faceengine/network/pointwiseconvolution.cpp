#include "faceengine/network/pointwiseconvolution.h"

#include <cstring>

#include "faceengine/network/widepath.h"

namespace {

inline void Finish(float value, NetworkPointwiseMode mode, float *out) {
  if (mode == NetworkPointwiseMode::Accumulate)
    *out += value;
  else if (mode == NetworkPointwiseMode::StoreRelu)
    *out = value > 0.0f ? value : 0.0f;
  else
    *out = value;
}

// One pixel through `width` output channels whose weights lie as [inputs][width].
inline void Columns(const float *__restrict in, std::int32_t inputs, const float *__restrict weights,
                    std::int32_t width, const float *bias, NetworkPointwiseMode mode, float *out) {
  float sums[NetworkPointwiseBlock] = {};
  for (std::int32_t ci = 0; ci < inputs; ++ci) {
    const float value = in[ci];
    const float *__restrict row = weights + static_cast<std::ptrdiff_t>(ci) * width;
    for (std::int32_t c = 0; c < width; ++c)
      sums[c] += value * row[c];
  }
  for (std::int32_t c = 0; c < width; ++c)
    Finish(sums[c] + (bias ? bias[c] : 0.0f), mode, out + c);
}

constexpr int PortableRows = 2;

// Four-lane vectors, which GCC and Clang map to SSE (or NEON) without a processor check.
typedef float Float4 __attribute__((vector_size(16)));

inline Float4 Load4(const float *values) {
  Float4 vector;
  std::memcpy(&vector, values, sizeof vector);
  return vector;
}

inline void Store4(float *values, Float4 vector) {
  std::memcpy(values, &vector, sizeof vector);
}

// Two pixels by one block of 16 output channels, the eight sums in registers while the inputs go by.
void PortableTile(const float *in0, const float *in1, std::int32_t inputs, const float *block, float *sums0,
                  float *sums1) {
  Float4 a0 = {}, a1 = {}, a2 = {}, a3 = {}, b0 = {}, b1 = {}, b2 = {}, b3 = {};
  for (std::int32_t ci = 0; ci < inputs; ++ci) {
    const float *row = block + static_cast<std::ptrdiff_t>(ci) * NetworkPointwiseBlock;
    const Float4 w0 = Load4(row), w1 = Load4(row + 4), w2 = Load4(row + 8), w3 = Load4(row + 12);
    const Float4 u = {in0[ci], in0[ci], in0[ci], in0[ci]};
    const Float4 v = {in1[ci], in1[ci], in1[ci], in1[ci]};
    a0 += u * w0;
    a1 += u * w1;
    a2 += u * w2;
    a3 += u * w3;
    b0 += v * w0;
    b1 += v * w1;
    b2 += v * w2;
    b3 += v * w3;
  }
  Store4(sums0, a0);
  Store4(sums0 + 4, a1);
  Store4(sums0 + 8, a2);
  Store4(sums0 + 12, a3);
  Store4(sums1, b0);
  Store4(sums1 + 4, b1);
  Store4(sums1 + 8, b2);
  Store4(sums1 + 12, b3);
}

} // namespace

void Network_PointwisePack(const float *weights, std::int32_t inputs, std::int32_t outputs, float *packed) {
  for (std::int32_t ci = 0; ci < inputs; ++ci)
    for (std::int32_t co = 0; co < outputs; ++co)
      packed[Network_PointwisePackedIndex(ci, co, inputs, outputs)] =
          weights[static_cast<std::size_t>(ci) * outputs + co];
}

void Network_PointwiseConvolutionPortable(const float *input, std::size_t pixels, std::int32_t inputChannels,
                                          const float *packedWeights, const float *bias,
                                          std::int32_t outputChannels, NetworkPointwiseMode mode,
                                          float *output) {
  const std::int32_t full = outputChannels / NetworkPointwiseBlock * NetworkPointwiseBlock;
  const std::size_t blockFloats = static_cast<std::size_t>(inputChannels) * NetworkPointwiseBlock;
  // Block by block, so that one block's weights stay in the first-level cache over all pixels.
  for (std::int32_t co = 0; co < full; co += NetworkPointwiseBlock) {
    const float *block = packedWeights + co / NetworkPointwiseBlock * blockFloats;
    for (std::size_t p = 0; p < pixels; p += PortableRows) {
      const int rows = pixels - p < PortableRows ? static_cast<int>(pixels - p) : PortableRows;
      const float *in = input + p * static_cast<std::size_t>(inputChannels);
      float sums[PortableRows][NetworkPointwiseBlock];
      PortableTile(in, rows == PortableRows ? in + inputChannels : in, inputChannels, block, sums[0],
                   sums[1]);
      for (int r = 0; r < rows; ++r) {
        float *out =
            output + (p + static_cast<std::size_t>(r)) * static_cast<std::size_t>(outputChannels) + co;
        for (std::int32_t c = 0; c < NetworkPointwiseBlock; ++c)
          Finish(sums[r][c] + (bias ? bias[co + c] : 0.0f), mode, out + c);
      }
    }
  }
  Network_PointwiseConvolutionRemainder(input, pixels, inputChannels, packedWeights, bias, outputChannels,
                                        mode, output);
}

void Network_PointwiseConvolutionRemainder(const float *input, std::size_t pixels, std::int32_t inputChannels,
                                           const float *packedWeights, const float *bias,
                                           std::int32_t outputChannels, NetworkPointwiseMode mode,
                                           float *output) {
  const std::int32_t full = outputChannels / NetworkPointwiseBlock * NetworkPointwiseBlock;
  if (full == outputChannels)
    return;
  for (std::size_t p = 0; p < pixels; ++p)
    Columns(input + p * static_cast<std::size_t>(inputChannels), inputChannels,
            packedWeights + static_cast<std::size_t>(full) * inputChannels, outputChannels - full,
            bias ? bias + full : nullptr, mode, output + p * static_cast<std::size_t>(outputChannels) + full);
}

void Network_PointwiseConvolution(const float *input, std::size_t pixels, std::int32_t inputChannels,
                                  const float *packedWeights, const float *bias, std::int32_t outputChannels,
                                  NetworkPointwiseMode mode, float *output) {
  if (Network_WidePathAvailable())
    Network_PointwiseConvolutionWide(input, pixels, inputChannels, packedWeights, bias, outputChannels, mode,
                                     output);
  else
    Network_PointwiseConvolutionPortable(input, pixels, inputChannels, packedWeights, bias, outputChannels,
                                         mode, output);
}

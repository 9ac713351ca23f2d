/*
 * Puts a 1x1 convolution's weights into blocks of 16 output channels and runs the convolution over
 * them, by the AVX2 path or the portable one. The channel counts given to a run must be those the
 * weights were packed with, since every block offset is worked out from them again. A portable run
 * does the full blocks first and leaves the other channels to
 * Network_PointwiseConvolutionRemainder. The two write separate channels, so Accumulate adds to
 * each output value once.
 */
#include "faceengine/network/pointwiseconvolution.h"

#include "faceengine/network/widepath.h"

namespace {

// StoreRelu gives 0 for NaN and for negative zero too, since neither is greater than 0.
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
  // The sums stay local until every input is in, so the output is touched once per channel. width
  // must not exceed 16, the size of this array.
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

} // namespace

void Network_PointwisePack(const float *weights, std::int32_t inputs, std::int32_t outputs, float *packed) {
  // With 3 inputs and 20 outputs, weight [1][2] moves from float 22 to (0 * 3 + 1) * 16 + 2 = 18,
  // and weight [1][17], past the full block, from 37 to 48 + 1 * 4 + 1 = 53.
  for (std::int32_t ci = 0; ci < inputs; ++ci)
    for (std::int32_t co = 0; co < outputs; ++co)
      packed[Network_PointwisePackedIndex(ci, co, inputs, outputs)] =
          weights[static_cast<std::size_t>(ci) * outputs + co];
}

void Network_PointwiseConvolutionPortable(const float *input, std::size_t pixels, std::int32_t inputChannels,
                                          const float *packedWeights, const float *bias,
                                          std::int32_t outputChannels, NetworkPointwiseMode mode,
                                          float *output) {
  // Rounded down to whole blocks: 40 outputs give 32, and fewer than 16 give 0, which leaves all
  // the work to the remainder.
  const std::int32_t full = outputChannels / NetworkPointwiseBlock * NetworkPointwiseBlock;
  const std::size_t blockFloats = static_cast<std::size_t>(inputChannels) * NetworkPointwiseBlock;
  for (std::size_t p = 0; p < pixels; ++p) {
    const float *in = input + p * static_cast<std::size_t>(inputChannels);
    float *out = output + p * static_cast<std::size_t>(outputChannels);
    for (std::int32_t co = 0; co < full; co += NetworkPointwiseBlock)
      Columns(in, inputChannels, packedWeights + co / NetworkPointwiseBlock * blockFloats,
              NetworkPointwiseBlock, bias ? bias + co : nullptr, mode, out + co);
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
  // The leftover weights follow the full blocks in rows of outputChannels - full floats. With 40
  // outputs, Columns runs 8 wide, from channel 32 on.
  for (std::size_t p = 0; p < pixels; ++p)
    Columns(input + p * static_cast<std::size_t>(inputChannels), inputChannels,
            packedWeights + static_cast<std::size_t>(full) * inputChannels, outputChannels - full,
            bias ? bias + full : nullptr, mode, output + p * static_cast<std::size_t>(outputChannels) + full);
}

void Network_PointwiseConvolution(const float *input, std::size_t pixels, std::int32_t inputChannels,
                                  const float *packedWeights, const float *bias, std::int32_t outputChannels,
                                  NetworkPointwiseMode mode, float *output) {
  // Both paths read the same packed layout, so weights need no repacking for either. Their results
  // may differ in the last bits, as the wide path rounds once per fused multiply-add.
  if (Network_WidePathAvailable())
    Network_PointwiseConvolutionWide(input, pixels, inputChannels, packedWeights, bias, outputChannels, mode,
                                     output);
  else
    Network_PointwiseConvolutionPortable(input, pixels, inputChannels, packedWeights, bias, outputChannels,
                                         mode, output);
}

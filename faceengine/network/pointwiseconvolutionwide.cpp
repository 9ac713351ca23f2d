/*
 * Runs the packed 1x1 convolution with AVX2 and FMA on x86-64 under GCC or Clang, and hands the
 * call to the portable path elsewhere. The wide version goes through the blocks of 16 output
 * channels and, within each, through tiles of up to six pixels: Tile gathers the sums, and Finish
 * applies the bias and the mode to eight channels at a time. The target attributes let these
 * functions use the instructions whatever the build's own flags, so the processor has to be
 * checked before the call.
 */
#include "faceengine/network/pointwiseconvolution.h"

#include <cstddef>

#include "faceengine/network/widepath.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VTL_NETWORK_WIDE 1
#include <immintrin.h>
#endif

#ifdef VTL_NETWORK_WIDE

namespace {

// Six pixels of two vectors each take 12 of the 16 vector registers; two weight vectors and the
// spread input value bring it to 15.
constexpr int TileRows = 6;

// The bias goes in before the mode is applied, so ReLU clips the sum with its bias, as in the
// portable path.
__attribute__((target("avx2,fma"))) inline void Finish(__m256 sum, const float *bias, float *out,
                                                       NetworkPointwiseMode mode) {
  if (bias)
    sum = _mm256_add_ps(sum, _mm256_loadu_ps(bias));
  // The zero has to be the second operand of the maximum: the instruction returns that one for NaN
  // and for two zeros, so NaN and negative zero become 0 as in the portable path.
  if (mode == NetworkPointwiseMode::Accumulate)
    sum = _mm256_add_ps(_mm256_loadu_ps(out), sum);
  else if (mode == NetworkPointwiseMode::StoreRelu)
    sum = _mm256_max_ps(sum, _mm256_setzero_ps());
  _mm256_storeu_ps(out, sum);
}

// Six pixels by one block of 16 output channels, the twelve sums in registers while the inputs go by
// (named one by one: GCC spills an array of them to memory every step). Fewer pixels repeat the last
// one's input and store only their own rows.
__attribute__((target("avx2,fma"))) void Tile(const float *input, int rows, std::int32_t inputChannels,
                                              const float *block, const float *bias,
                                              std::int32_t outputChannels, NetworkPointwiseMode mode,
                                              float *output) {
  const float *in[TileRows];
  // With rows = 4, entries 4 and 5 point to pixel 3 again, so the loop below needs no case for a
  // short tile and reads nothing past the input. rows must be at least 1.
  for (int r = 0; r < TileRows; ++r)
    in[r] = input + static_cast<std::ptrdiff_t>(r < rows ? r : rows - 1) * inputChannels;
  const float *in0 = in[0], *in1 = in[1], *in2 = in[2], *in3 = in[3], *in4 = in[4], *in5 = in[5];
  __m256 l0 = _mm256_setzero_ps(), h0 = l0, l1 = l0, h1 = l0, l2 = l0, h2 = l0;
  __m256 l3 = l0, h3 = l0, l4 = l0, h4 = l0, l5 = l0, h5 = l0;
  for (std::int32_t ci = 0; ci < inputChannels; ++ci) {
    // The loads are unaligned, so the packed weights need no more than float alignment. Each pair
    // of weight vectors is loaded once and serves all six pixels.
    const __m256 w0 = _mm256_loadu_ps(block + ci * NetworkPointwiseBlock);
    const __m256 w1 = _mm256_loadu_ps(block + ci * NetworkPointwiseBlock + 8);
    __m256 value = _mm256_broadcast_ss(in0 + ci);
    l0 = _mm256_fmadd_ps(value, w0, l0);
    h0 = _mm256_fmadd_ps(value, w1, h0);
    value = _mm256_broadcast_ss(in1 + ci);
    l1 = _mm256_fmadd_ps(value, w0, l1);
    h1 = _mm256_fmadd_ps(value, w1, h1);
    value = _mm256_broadcast_ss(in2 + ci);
    l2 = _mm256_fmadd_ps(value, w0, l2);
    h2 = _mm256_fmadd_ps(value, w1, h2);
    value = _mm256_broadcast_ss(in3 + ci);
    l3 = _mm256_fmadd_ps(value, w0, l3);
    h3 = _mm256_fmadd_ps(value, w1, h3);
    value = _mm256_broadcast_ss(in4 + ci);
    l4 = _mm256_fmadd_ps(value, w0, l4);
    h4 = _mm256_fmadd_ps(value, w1, h4);
    value = _mm256_broadcast_ss(in5 + ci);
    l5 = _mm256_fmadd_ps(value, w0, l5);
    h5 = _mm256_fmadd_ps(value, w1, h5);
  }
  const __m256 low[TileRows] = {l0, l1, l2, l3, l4, l5};
  const __m256 high[TileRows] = {h0, h1, h2, h3, h4, h5};
  // The sums of repeated pixels are dropped here, as storing them would write past the last
  // pixel's row. Rows lie outputChannels apart because a tile fills only 16 channels of each
  // pixel.
  for (int r = 0; r < rows; ++r) {
    float *out = output + static_cast<std::ptrdiff_t>(r) * outputChannels;
    Finish(low[r], bias, out, mode);
    Finish(high[r], bias ? bias + 8 : nullptr, out + 8, mode);
  }
}

} // namespace

void Network_PointwiseConvolutionWide(const float *input, std::size_t pixels, std::int32_t inputChannels,
                                      const float *packedWeights, const float *bias,
                                      std::int32_t outputChannels, NetworkPointwiseMode mode, float *output) {
  const std::int32_t full = outputChannels / NetworkPointwiseBlock * NetworkPointwiseBlock;
  const std::size_t blockFloats = static_cast<std::size_t>(inputChannels) * NetworkPointwiseBlock;
  // Block by block, so that one block's weights stay in the first-level cache over all pixels.
  for (std::int32_t co = 0; co < full; co += NetworkPointwiseBlock) {
    const float *block = packedWeights + co / NetworkPointwiseBlock * blockFloats;
    for (std::size_t p = 0; p < pixels; p += TileRows) {
      // 20 pixels go as tiles of 6, 6, 6 and 2. The subtraction cannot wrap, since p is below
      // pixels inside the loop.
      const int rows = static_cast<int>(pixels - p < TileRows ? pixels - p : TileRows);
      Tile(input + p * static_cast<std::size_t>(inputChannels), rows, inputChannels, block,
           bias ? bias + co : nullptr, outputChannels, mode,
           output + p * static_cast<std::size_t>(outputChannels) + co);
    }
  }
  Network_PointwiseConvolutionRemainder(input, pixels, inputChannels, packedWeights, bias, outputChannels,
                                        mode, output);
}

#else

// Keeps the function defined on every platform. The portable path does the remainder itself, so it
// must not be run again here.
void Network_PointwiseConvolutionWide(const float *input, std::size_t pixels, std::int32_t inputChannels,
                                      const float *packedWeights, const float *bias,
                                      std::int32_t outputChannels, NetworkPointwiseMode mode, float *output) {
  Network_PointwiseConvolutionPortable(input, pixels, inputChannels, packedWeights, bias, outputChannels,
                                       mode, output);
}

#endif

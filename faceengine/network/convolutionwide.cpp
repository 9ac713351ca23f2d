/*
 * Computes the convolutions with AVX2 and fused multiply-add, eight channels per register, keeping
 * an output pixel's sums in registers until its window is done. The entry points work out which
 * kernel taps lie inside the input, send suitable interior positions to faster routines (four
 * pixels of 16 channels, or a run of 3x3 depthwise windows) and the rest to the single-pixel ones.
 * Channel counts that are not a multiple of 8 go to the portable functions, as does each call in a
 * build without the AVX2 code.
 */
#include "faceengine/network/convolution.h"

#include <algorithm>
#include <cstddef>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The target attribute lets the functions below use AVX2 and FMA without compiling the whole
// program for them. They may therefore run only after Network_WidePathAvailable() has said yes.
#define VTL_NETWORK_WIDE 1
#include <immintrin.h>
#endif

#ifdef VTL_NETWORK_WIDE

namespace {

// The valid kernel taps of one output position along one side: [first, last).
struct TapRange {
  // Kernel indices, not input coordinates; added to the window's origin they give input rows or
  // columns.
  std::int32_t first;
  std::int32_t last;
};

// With stride 1, padding 1, kernel 3 and side 7, output 0 has origin -1 and taps [1, 3), output 3
// has the full [0, 3), and output 6 has origin 5 and taps [0, 2). Leaving a tap out equals
// multiplying it by a zero of padding.
inline TapRange Taps(std::int32_t output, std::int32_t stride, std::int32_t before, std::int32_t kernel,
                     std::int32_t side) {
  const std::int32_t origin = output * stride - before;
  TapRange range{origin < 0 ? -origin : 0, kernel};
  if (origin + kernel > side)
    range.last = side - origin;
  return range;
}

// Vectors x 8 output channels of one output pixel, the sums in registers over all taps and inputs.
template <int Vectors>
__attribute__((target("avx2,fma"))) void
ConvolutionPixel(const float *input, NetworkShape inputShape, const float *filters, std::int32_t kernel,
                 std::int32_t outputChannels, std::int32_t originY, std::int32_t originX, TapRange rows,
                 TapRange columns, const float *bias, float *out) {
  // filters, bias and out already point at the first output channel of this group, while
  // outputChannels is still the full count, because it is the distance between the weights of two
  // input channels.
  __m256 sums[Vectors];
  for (int v = 0; v < Vectors; ++v)
    sums[v] = _mm256_setzero_ps();
  const std::int32_t inputs = inputShape.channels;
  for (std::int32_t ky = rows.first; ky < rows.last; ++ky) {
    for (std::int32_t kx = columns.first; kx < columns.last; ++kx) {
      // originY and originX may be negative at the edges; the tap ranges start late enough that
      // the sums with ky and kx are not.
      const float *pixel =
          input + (static_cast<std::ptrdiff_t>(originY + ky) * inputShape.width + originX + kx) * inputs;
      const float *tap = filters + static_cast<std::ptrdiff_t>(ky * kernel + kx) * inputs * outputChannels;
      for (std::int32_t ci = 0; ci < inputs; ++ci) {
        const __m256 value = _mm256_broadcast_ss(pixel + ci);
        const float *weights = tap + static_cast<std::ptrdiff_t>(ci) * outputChannels;
        for (int v = 0; v < Vectors; ++v)
          sums[v] = _mm256_fmadd_ps(value, _mm256_loadu_ps(weights + 8 * v), sums[v]);
      }
    }
  }
  // The bias comes after all taps, as in the portable version, and a null bias is never loaded
  // from.
  for (int v = 0; v < Vectors; ++v)
    _mm256_storeu_ps(out + 8 * v, bias ? _mm256_add_ps(sums[v], _mm256_loadu_ps(bias + 8 * v)) : sums[v]);
}

// Four neighbouring output pixels of one row whose windows lie wholly inside the input, 16 output
// channels each: eight independent sums, named so that they stay in registers, keep both multipliers
// busy where one pixel would wait on its own sum. Each sum is formed in the same order as
// ConvolutionPixel's, so the results are equal.
__attribute__((target("avx2,fma"))) void
ConvolutionFourPixels(const float *input, NetworkShape inputShape, const float *filters, std::int32_t kernel,
                      std::int32_t outputChannels, std::int32_t stride, std::int32_t originY,
                      std::int32_t originX, const float *bias, float *out) {
  // a, b, c and d are the four pixels from left to right; 0 and 1 are their output channels 0 to 7
  // and 8 to 15. With two weight registers and one broadcast value this needs 11 of the 16
  // registers.
  __m256 a0 = _mm256_setzero_ps(), a1 = a0, b0 = a0, b1 = a0, c0 = a0, c1 = a0, d0 = a0, d1 = a0;
  const std::int32_t inputs = inputShape.channels;
  // Distance in floats between the windows of neighbouring output pixels: stride 2 over 3 channels
  // gives 6.
  const std::ptrdiff_t step = static_cast<std::ptrdiff_t>(stride) * inputs;
  for (std::int32_t ky = 0; ky < kernel; ++ky) {
    const float *row =
        input + (static_cast<std::ptrdiff_t>(originY + ky) * inputShape.width + originX) * inputs;
    const float *tap = filters + static_cast<std::ptrdiff_t>(ky * kernel) * inputs * outputChannels;
    // The kernel's row is one run of kernel x inputs values in both the picture and the filters.
    const std::int32_t values = kernel * inputs;
    // k counts kernel column and input channel together: with 3 inputs, k = 5 is column 1, channel
    // 2. This holds only while no tap is left out, which is why the caller passes just windows
    // that lie wholly inside.
    for (std::int32_t k = 0; k < values; ++k, tap += outputChannels) {
      const __m256 w0 = _mm256_loadu_ps(tap), w1 = _mm256_loadu_ps(tap + 8);
      const float *p = row + k;
      __m256 v = _mm256_broadcast_ss(p);
      a0 = _mm256_fmadd_ps(v, w0, a0);
      a1 = _mm256_fmadd_ps(v, w1, a1);
      v = _mm256_broadcast_ss(p + step);
      b0 = _mm256_fmadd_ps(v, w0, b0);
      b1 = _mm256_fmadd_ps(v, w1, b1);
      v = _mm256_broadcast_ss(p + 2 * step);
      c0 = _mm256_fmadd_ps(v, w0, c0);
      c1 = _mm256_fmadd_ps(v, w1, c1);
      v = _mm256_broadcast_ss(p + 3 * step);
      d0 = _mm256_fmadd_ps(v, w0, d0);
      d1 = _mm256_fmadd_ps(v, w1, d1);
    }
  }
  const __m256 e0 = bias ? _mm256_loadu_ps(bias) : _mm256_setzero_ps();
  const __m256 e1 = bias ? _mm256_loadu_ps(bias + 8) : _mm256_setzero_ps();
  // Output pixels are outputChannels apart. The caller passes 16, so the eight stores fill 64
  // floats without gaps.
  const std::ptrdiff_t n = outputChannels;
  _mm256_storeu_ps(out, bias ? _mm256_add_ps(a0, e0) : a0);
  _mm256_storeu_ps(out + 8, bias ? _mm256_add_ps(a1, e1) : a1);
  _mm256_storeu_ps(out + n, bias ? _mm256_add_ps(b0, e0) : b0);
  _mm256_storeu_ps(out + n + 8, bias ? _mm256_add_ps(b1, e1) : b1);
  _mm256_storeu_ps(out + 2 * n, bias ? _mm256_add_ps(c0, e0) : c0);
  _mm256_storeu_ps(out + 2 * n + 8, bias ? _mm256_add_ps(c1, e1) : c1);
  _mm256_storeu_ps(out + 3 * n, bias ? _mm256_add_ps(d0, e0) : d0);
  _mm256_storeu_ps(out + 3 * n + 8, bias ? _mm256_add_ps(d1, e1) : d1);
}

// Same scheme as ConvolutionPixel, but each channel has its own weight per tap, so input and
// weights are multiplied lane by lane, with no loop over input channels and no bias.
template <int Vectors>
__attribute__((target("avx2,fma"))) void
DepthwisePixel(const float *input, NetworkShape inputShape, const float *filters, std::int32_t kernel,
               std::int32_t originY, std::int32_t originX, TapRange rows, TapRange columns, float *out) {
  __m256 sums[Vectors];
  for (int v = 0; v < Vectors; ++v)
    sums[v] = _mm256_setzero_ps();
  const std::int32_t channels = inputShape.channels;
  for (std::int32_t ky = rows.first; ky < rows.last; ++ky) {
    for (std::int32_t kx = columns.first; kx < columns.last; ++kx) {
      const float *pixel =
          input + (static_cast<std::ptrdiff_t>(originY + ky) * inputShape.width + originX + kx) * channels;
      const float *tap = filters + static_cast<std::ptrdiff_t>(ky * kernel + kx) * channels;
      for (int v = 0; v < Vectors; ++v)
        sums[v] = _mm256_fmadd_ps(_mm256_loadu_ps(pixel + 8 * v), _mm256_loadu_ps(tap + 8 * v), sums[v]);
    }
  }
  for (int v = 0; v < Vectors; ++v)
    _mm256_storeu_ps(out + 8 * v, sums[v]);
}

// Channels covered by one call with four vectors; it has to stay 8 times the template argument 4
// used with it.
constexpr std::int32_t WideChannels = 32;

// A run of output pixels of one row whose 3 x 3 windows lie wholly inside the input, 8 channels at a
// time: the nine taps of the group stay in registers across the run, so every multiply loads only its
// input.
__attribute__((target("avx2,fma"))) void DepthwiseRun3(const float *input, NetworkShape inputShape,
                                                       const float *filters, std::int32_t stride,
                                                       std::int32_t originY, std::int32_t firstOriginX,
                                                       std::int32_t count, float *out) {
  const std::int32_t channels = inputShape.channels;
  const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(inputShape.width) * channels;
  const std::ptrdiff_t step = static_cast<std::ptrdiff_t>(stride) * channels;
  // The channel groups are the outer loop, so the taps are loaded once per group and not once per
  // pixel. channels has to be a multiple of 8, or the last group would reach into the next pixel;
  // the caller tests this.
  for (std::int32_t c = 0; c < channels; c += 8) {
    __m256 taps[9];
    // Tap t is kernel row t / 3 and column t % 3, so t = 5 is the last column of the middle row.
    for (int t = 0; t < 9; ++t)
      taps[t] = _mm256_loadu_ps(filters + static_cast<std::ptrdiff_t>(t) * channels + c);
    const float *pixel = input + originY * row + static_cast<std::ptrdiff_t>(firstOriginX) * channels + c;
    float *o = out + c;
    for (std::int32_t i = 0; i < count; ++i, pixel += step, o += channels) {
      // Starting with a plain product gives the same value as adding it to zero in DepthwisePixel,
      // so the two routines agree on a position.
      __m256 sum = _mm256_mul_ps(_mm256_loadu_ps(pixel), taps[0]);
      sum = _mm256_fmadd_ps(_mm256_loadu_ps(pixel + channels), taps[1], sum);
      sum = _mm256_fmadd_ps(_mm256_loadu_ps(pixel + 2 * channels), taps[2], sum);
      sum = _mm256_fmadd_ps(_mm256_loadu_ps(pixel + row), taps[3], sum);
      sum = _mm256_fmadd_ps(_mm256_loadu_ps(pixel + row + channels), taps[4], sum);
      sum = _mm256_fmadd_ps(_mm256_loadu_ps(pixel + row + 2 * channels), taps[5], sum);
      sum = _mm256_fmadd_ps(_mm256_loadu_ps(pixel + 2 * row), taps[6], sum);
      sum = _mm256_fmadd_ps(_mm256_loadu_ps(pixel + 2 * row + channels), taps[7], sum);
      sum = _mm256_fmadd_ps(_mm256_loadu_ps(pixel + 2 * row + 2 * channels), taps[8], sum);
      _mm256_storeu_ps(o, sum);
    }
  }
}

} // namespace

void Network_ConvolutionWide(const float *input, NetworkShape inputShape, const float *filters,
                             const float *bias, std::int32_t kernel, std::int32_t outputChannels,
                             std::int32_t stride, NetworkPadding padding, float *output) {
  // The routines above store eight floats at a time, so another count would write past the pixel's
  // channels.
  if (outputChannels % 8 != 0) {
    Network_ConvolutionPortable(input, inputShape, filters, bias, kernel, outputChannels, stride, padding,
                                output);
    return;
  }
  const NetworkShape outputShape = Network_OutputShape(inputShape, kernel, stride, padding, outputChannels);
  const std::int32_t top = Network_PaddingBefore(inputShape.height, kernel, stride, padding);
  const std::int32_t left = Network_PaddingBefore(inputShape.width, kernel, stride, padding);
  // The output columns whose windows lie wholly inside the input: [innerFirst, innerEnd).
  const std::int32_t innerFirst = (left + stride - 1) / stride;
  // With width 224, output width 112, kernel 3, stride 2 and left 0 this is min(112, 221 / 2 + 1)
  // = 111: column 111 starts at 222 and would need input column 224. The width test is needed
  // because division rounds toward zero: width 2 would give -1 / 2 + 1 = 1 and claim a window that
  // does not fit.
  const std::int32_t innerEnd =
      inputShape.width >= kernel
          ? std::max(innerFirst, std::min(outputShape.width, (inputShape.width - kernel + left) / stride + 1))
          : innerFirst;
  for (std::int32_t oy = 0; oy < outputShape.height; ++oy) {
    const TapRange rows = Taps(oy, stride, top, kernel, inputShape.height);
    const bool fullRows = rows.first == 0 && rows.last == kernel;
    for (std::int32_t ox = 0; ox < outputShape.width; ++ox) {
      const TapRange columns = Taps(ox, stride, left, kernel, inputShape.width);
      float *out = output + (static_cast<std::ptrdiff_t>(oy) * outputShape.width + ox) * outputChannels;
      // Sixteen output channels (the first layer after a picture), four pixels at a time.
      if (fullRows && outputChannels == 16 && ox >= innerFirst && ox + 4 <= innerEnd) {
        // When fewer than four inner columns are left they go to ConvolutionPixel instead: 111
        // columns from 0 make 27 groups and leave three.
        ConvolutionFourPixels(input, inputShape, filters, kernel, outputChannels, stride, oy * stride - top,
                              ox * stride - left, bias, out);
        // With the loop's own increment this moves on by four pixels.
        ox += 3;
        continue;
      }
      // 48 channels go as one group of 32 and two of 8. The loops end exactly at outputChannels
      // because it is a multiple of 8.
      std::int32_t co = 0;
      for (; co + WideChannels <= outputChannels; co += WideChannels)
        ConvolutionPixel<4>(input, inputShape, filters + co, kernel, outputChannels, oy * stride - top,
                            ox * stride - left, rows, columns, bias ? bias + co : nullptr, out + co);
      for (; co < outputChannels; co += 8)
        ConvolutionPixel<1>(input, inputShape, filters + co, kernel, outputChannels, oy * stride - top,
                            ox * stride - left, rows, columns, bias ? bias + co : nullptr, out + co);
    }
  }
}

void Network_DepthwiseConvolutionWide(const float *input, NetworkShape inputShape, const float *filters,
                                      std::int32_t kernel, std::int32_t stride, NetworkPadding padding,
                                      float *output) {
  Network_DepthwiseConvolutionRowsWide(input, inputShape, 0, filters, kernel, stride, padding, 0,
                                       Network_OutputSide(inputShape.height, kernel, stride, padding),
                                       output);
}

void Network_DepthwiseConvolutionRowsWide(const float *input, NetworkShape inputShape,
                                          std::int32_t inputFirstRow, const float *filters,
                                          std::int32_t kernel, std::int32_t stride, NetworkPadding padding,
                                          std::int32_t firstRow, std::int32_t rowCount, float *output) {
  const std::int32_t channels = inputShape.channels;
  if (channels % 8 != 0) {
    Network_DepthwiseConvolutionRowsPortable(input, inputShape, inputFirstRow, filters, kernel, stride,
                                             padding, firstRow, rowCount, output);
    return;
  }
  const NetworkShape outputShape = Network_OutputShape(inputShape, kernel, stride, padding, channels);
  const std::int32_t top = Network_PaddingBefore(inputShape.height, kernel, stride, padding);
  const std::int32_t left = Network_PaddingBefore(inputShape.width, kernel, stride, padding);
  // The output columns whose windows lie wholly inside the input: [innerFirst, innerEnd).
  std::int32_t innerFirst = 0, innerEnd = 0;
  // Other kernel sizes keep the empty range [0, 0), which switches the run off and sends each
  // column through DepthwisePixel.
  if (kernel == 3 && inputShape.width >= kernel) {
    innerFirst = (left + stride - 1) / stride;
    innerEnd =
        std::max(innerFirst, std::min(outputShape.width, (inputShape.width - kernel + left) / stride + 1));
  }
  for (std::int32_t oy = firstRow; oy < firstRow + rowCount; ++oy) {
    // The taps come from the whole map's rows; the input is read from its first row held.
    const TapRange rows = Taps(oy, stride, top, kernel, inputShape.height);
    const bool fullRows = rows.first == 0 && rows.last == kernel;
    // Relative to the rows held: with stride 1, top 1 and inputFirstRow 9, output row 10 has
    // origin 0. At the top of the map it may be negative, and rows.first then skips the padding.
    const std::int32_t originY = oy * stride - top - inputFirstRow;
    for (std::int32_t ox = 0; ox < outputShape.width; ++ox) {
      float *out = output + (static_cast<std::ptrdiff_t>(oy - firstRow) * outputShape.width + ox) * channels;
      // Met at most once per row, at the first inner column. With width 56, stride 1 and left 1
      // the inner columns 1 to 54 are done in one call, and columns 0 and 55 go through the code
      // below.
      if (fullRows && ox == innerFirst && innerEnd > innerFirst) {
        DepthwiseRun3(input, inputShape, filters, stride, originY, ox * stride - left, innerEnd - ox, out);
        // This is the last column done; the loop's increment moves on to innerEnd.
        ox = innerEnd - 1;
        continue;
      }
      const TapRange columns = Taps(ox, stride, left, kernel, inputShape.width);
      std::int32_t c = 0;
      // Shifting input, filters and out by c selects the channel group, while the distances
      // between pixels and taps still come from the full channel count in inputShape.
      for (; c + WideChannels <= channels; c += WideChannels)
        DepthwisePixel<4>(input + c, inputShape, filters + c, kernel, originY, ox * stride - left, rows,
                          columns, out + c);
      for (; c < channels; c += 8)
        DepthwisePixel<1>(input + c, inputShape, filters + c, kernel, originY, ox * stride - left, rows,
                          columns, out + c);
    }
  }
}

#else

// Without the AVX2 code the wide names still exist, so the calls in convolution.cpp link in such a
// build too.
void Network_ConvolutionWide(const float *input, NetworkShape inputShape, const float *filters,
                             const float *bias, std::int32_t kernel, std::int32_t outputChannels,
                             std::int32_t stride, NetworkPadding padding, float *output) {
  Network_ConvolutionPortable(input, inputShape, filters, bias, kernel, outputChannels, stride, padding,
                              output);
}

void Network_DepthwiseConvolutionWide(const float *input, NetworkShape inputShape, const float *filters,
                                      std::int32_t kernel, std::int32_t stride, NetworkPadding padding,
                                      float *output) {
  Network_DepthwiseConvolutionPortable(input, inputShape, filters, kernel, stride, padding, output);
}

void Network_DepthwiseConvolutionRowsWide(const float *input, NetworkShape inputShape,
                                          std::int32_t inputFirstRow, const float *filters,
                                          std::int32_t kernel, std::int32_t stride, NetworkPadding padding,
                                          std::int32_t firstRow, std::int32_t rowCount, float *output) {
  Network_DepthwiseConvolutionRowsPortable(input, inputShape, inputFirstRow, filters, kernel, stride, padding,
                                           firstRow, rowCount, output);
}

#endif

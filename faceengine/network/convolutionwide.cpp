#include "faceengine/network/convolution.h"

#include <cstddef>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VTL_NETWORK_WIDE 1
#include <immintrin.h>
#endif

#ifdef VTL_NETWORK_WIDE

namespace {

// The valid kernel taps of one output position along one side: [first, last).
struct TapRange {
  std::int32_t first;
  std::int32_t last;
};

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
  __m256 sums[Vectors];
  for (int v = 0; v < Vectors; ++v)
    sums[v] = _mm256_setzero_ps();
  const std::int32_t inputs = inputShape.channels;
  for (std::int32_t ky = rows.first; ky < rows.last; ++ky) {
    for (std::int32_t kx = columns.first; kx < columns.last; ++kx) {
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
  for (int v = 0; v < Vectors; ++v)
    _mm256_storeu_ps(out + 8 * v, bias ? _mm256_add_ps(sums[v], _mm256_loadu_ps(bias + 8 * v)) : sums[v]);
}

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

constexpr std::int32_t WideChannels = 32;

} // namespace

void Network_ConvolutionWide(const float *input, NetworkShape inputShape, const float *filters,
                             const float *bias, std::int32_t kernel, std::int32_t outputChannels,
                             std::int32_t stride, NetworkPadding padding, float *output) {
  if (outputChannels % 8 != 0) {
    Network_ConvolutionPortable(input, inputShape, filters, bias, kernel, outputChannels, stride, padding,
                                output);
    return;
  }
  const NetworkShape outputShape = Network_OutputShape(inputShape, kernel, stride, padding, outputChannels);
  const std::int32_t top = Network_PaddingBefore(inputShape.height, kernel, stride, padding);
  const std::int32_t left = Network_PaddingBefore(inputShape.width, kernel, stride, padding);
  for (std::int32_t oy = 0; oy < outputShape.height; ++oy) {
    const TapRange rows = Taps(oy, stride, top, kernel, inputShape.height);
    for (std::int32_t ox = 0; ox < outputShape.width; ++ox) {
      const TapRange columns = Taps(ox, stride, left, kernel, inputShape.width);
      float *out = output + (static_cast<std::ptrdiff_t>(oy) * outputShape.width + ox) * outputChannels;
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
  const std::int32_t channels = inputShape.channels;
  if (channels % 8 != 0) {
    Network_DepthwiseConvolutionPortable(input, inputShape, filters, kernel, stride, padding, output);
    return;
  }
  const NetworkShape outputShape = Network_OutputShape(inputShape, kernel, stride, padding, channels);
  const std::int32_t top = Network_PaddingBefore(inputShape.height, kernel, stride, padding);
  const std::int32_t left = Network_PaddingBefore(inputShape.width, kernel, stride, padding);
  for (std::int32_t oy = 0; oy < outputShape.height; ++oy) {
    const TapRange rows = Taps(oy, stride, top, kernel, inputShape.height);
    for (std::int32_t ox = 0; ox < outputShape.width; ++ox) {
      const TapRange columns = Taps(ox, stride, left, kernel, inputShape.width);
      float *out = output + (static_cast<std::ptrdiff_t>(oy) * outputShape.width + ox) * channels;
      std::int32_t c = 0;
      for (; c + WideChannels <= channels; c += WideChannels)
        DepthwisePixel<4>(input + c, inputShape, filters + c, kernel, oy * stride - top, ox * stride - left,
                          rows, columns, out + c);
      for (; c < channels; c += 8)
        DepthwisePixel<1>(input + c, inputShape, filters + c, kernel, oy * stride - top, ox * stride - left,
                          rows, columns, out + c);
    }
  }
}

#else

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

#endif

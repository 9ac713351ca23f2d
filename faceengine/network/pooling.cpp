#include "faceengine/network/pooling.h"

#include <algorithm>
#include <cstddef>

namespace {

template <bool Maximum>
void Pool(const float *input, NetworkShape inputShape, std::int32_t kernel, std::int32_t stride,
          NetworkPadding padding, float *output) {
  const std::int32_t channels = inputShape.channels;
  const NetworkShape outputShape = Network_OutputShape(inputShape, kernel, stride, padding, channels);
  const std::int32_t top = Network_PaddingBefore(inputShape.height, kernel, stride, padding);
  const std::int32_t left = Network_PaddingBefore(inputShape.width, kernel, stride, padding);
  for (std::int32_t oy = 0; oy < outputShape.height; ++oy) {
    const std::int32_t y0 = std::max(oy * stride - top, 0);
    const std::int32_t y1 = std::min(oy * stride - top + kernel, inputShape.height);
    for (std::int32_t ox = 0; ox < outputShape.width; ++ox) {
      const std::int32_t x0 = std::max(ox * stride - left, 0);
      const std::int32_t x1 = std::min(ox * stride - left + kernel, inputShape.width);
      float *__restrict out = output + (static_cast<std::ptrdiff_t>(oy) * outputShape.width + ox) * channels;
      // The first pixel is copied and the others folded in, each over all channels, so that the
      // channel loops vectorise.
      for (std::int32_t y = y0; y < y1; ++y) {
        for (std::int32_t x = x0; x < x1; ++x) {
          const float *__restrict pixel =
              input + (static_cast<std::ptrdiff_t>(y) * inputShape.width + x) * channels;
          if (y == y0 && x == x0)
            std::copy(pixel, pixel + channels, out);
          else if (Maximum)
            for (std::int32_t c = 0; c < channels; ++c)
              out[c] = std::max(out[c], pixel[c]);
          else
            for (std::int32_t c = 0; c < channels; ++c)
              out[c] += pixel[c];
        }
      }
      if (!Maximum) {
        const float count = static_cast<float>((y1 - y0) * (x1 - x0));
        for (std::int32_t c = 0; c < channels; ++c)
          out[c] /= count;
      }
    }
  }
}

} // namespace

void Network_MaxPool(const float *input, NetworkShape inputShape, std::int32_t kernel, std::int32_t stride,
                     NetworkPadding padding, float *output) {
  Pool<true>(input, inputShape, kernel, stride, padding, output);
}

void Network_AveragePool(const float *input, NetworkShape inputShape, std::int32_t kernel,
                         std::int32_t stride, NetworkPadding padding, float *output) {
  Pool<false>(input, inputShape, kernel, stride, padding, output);
}

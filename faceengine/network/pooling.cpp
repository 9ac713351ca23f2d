/*
 * Takes the maximum or the mean over square windows of a map with interleaved channels, each
 * window clipped to the input. The general work is done by Pool, while 2x2 maxima at stride 1 or 2
 * go to MaxPool2, which addresses its four pixels directly. Both get the output size and the
 * padding from the same helpers, so they agree on where each window lies. The output must not
 * overlap the input, as the pointers are declared __restrict.
 */
#include "faceengine/network/pooling.h"

#include <algorithm>
#include <cstddef>

namespace {

// The choice between maximum and mean is a template constant, so it can be settled at compile time
// and not once per pixel.
template <bool Maximum>
void Pool(const float *input, NetworkShape inputShape, std::int32_t kernel, std::int32_t stride,
          NetworkPadding padding, float *output) {
  const std::int32_t channels = inputShape.channels;
  const NetworkShape outputShape = Network_OutputShape(inputShape, kernel, stride, padding, channels);
  const std::int32_t top = Network_PaddingBefore(inputShape.height, kernel, stride, padding);
  const std::int32_t left = Network_PaddingBefore(inputShape.width, kernel, stride, padding);
  for (std::int32_t oy = 0; oy < outputShape.height; ++oy) {
    // oy * stride - top is the window's first row and is negative inside the padding. With kernel
    // 3, stride 1, top 1 and height 5, output row 0 spans rows -1 to 1 and is cut to 0 and 1, and
    // row 4 spans 3 to 5 and is cut to 3 and 4.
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
          // Starting from a pixel and not from zero keeps the maximum right where every value in
          // the window is negative.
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
        // Counts the clipped window: a 3x3 window with only 2x2 pixels inside the input divides by
        // 4, not 9.
        const float count = static_cast<float>((y1 - y0) * (x1 - x0));
        for (std::int32_t c = 0; c < channels; ++c)
          out[c] /= count;
      }
    }
  }
}

// The 2 x 2 maximum with the general loop's order of folding, for the pools of the face networks: the
// window's four pixels are taken row by row, each folded in as std::max(out, pixel), so that even signed
// zeros come out the same.
void MaxPool2(const float *input, NetworkShape inputShape, std::int32_t stride, NetworkPadding padding,
              float *output) {
  const std::int32_t channels = inputShape.channels;
  const NetworkShape outputShape = Network_OutputShape(inputShape, 2, stride, padding, channels);
  const std::int32_t top = Network_PaddingBefore(inputShape.height, 2, stride, padding);
  const std::int32_t left = Network_PaddingBefore(inputShape.width, 2, stride, padding);
  // Floats from one pixel to the one below it, the step from a to c and from b to e.
  const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(inputShape.width) * channels;
  for (std::int32_t oy = 0; oy < outputShape.height; ++oy) {
    const std::int32_t y0 = std::max(oy * stride - top, 0);
    const std::int32_t y1 = std::min(oy * stride - top + 2, inputShape.height);
    for (std::int32_t ox = 0; ox < outputShape.width; ++ox) {
      const std::int32_t x0 = std::max(ox * stride - left, 0);
      const std::int32_t x1 = std::min(ox * stride - left + 2, inputShape.width);
      float *__restrict out = output + (static_cast<std::ptrdiff_t>(oy) * outputShape.width + ox) * channels;
      const float *__restrict a =
          input + static_cast<std::ptrdiff_t>(y0) * row + static_cast<std::ptrdiff_t>(x0) * channels;
      // Missing pixels at the edges repeat one that is there: the maximum stays the same.
      const float *__restrict b = x1 - x0 == 2 ? a + channels : a;
      const float *__restrict c = y1 - y0 == 2 ? a + row : a;
      // Built on b, so it follows b's fallback: with one column e is c, with one row it is b, and
      // with a single pixel all four pointers are a.
      const float *__restrict e = y1 - y0 == 2 ? b + row : b;
      // std::max returns its first argument when neither is greater, so the nesting order decides
      // which signed zero or NaN survives. Reordering the four could change the result.
      for (std::int32_t k = 0; k < channels; ++k)
        out[k] = std::max(std::max(std::max(a[k], b[k]), c[k]), e[k]);
    }
  }
}

} // namespace

void Network_MaxPool(const float *input, NetworkShape inputShape, std::int32_t kernel, std::int32_t stride,
                     NetworkPadding padding, float *output) {
  // MaxPool2 has its kernel fixed at 2, so other sizes must take the general loop.
  if (kernel == 2 && (stride == 1 || stride == 2))
    MaxPool2(input, inputShape, stride, padding, output);
  else
    Pool<true>(input, inputShape, kernel, stride, padding, output);
}

void Network_AveragePool(const float *input, NetworkShape inputShape, std::int32_t kernel,
                         std::int32_t stride, NetworkPadding padding, float *output) {
  Pool<false>(input, inputShape, kernel, stride, padding, output);
}

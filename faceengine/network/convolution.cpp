/*
 * Implements full and depthwise convolution in plain loops, and chooses at each call between them
 * and the AVX2 versions. A pixel's channels lie side by side, and so do the weights of one kernel
 * tap. The portable functions clear an output pixel, add the taps that fall inside the input and
 * skip the rest, which amounts to zero padding. The depthwise loops live in the row-range
 * function, and the whole-map one asks it for all rows.
 */
#include "faceengine/network/convolution.h"

#include <cstddef>

#include "faceengine/network/widepath.h"

namespace {

// Adds one input pixel's contribution through one kernel tap to an output pixel: the loop over
// output channels is the one the compiler vectorises.
inline void AccumulateTap(const float *__restrict pixel, std::int32_t inputChannels,
                          const float *__restrict tap, std::int32_t outputChannels, float *__restrict out) {
  // tap is a table of [input channel][output channel]: with 3 inputs and 32 outputs, the weights
  // of input 2 start at 64. The products are added to out, so the caller has to clear it first.
  for (std::int32_t ci = 0; ci < inputChannels; ++ci) {
    const float value = pixel[ci];
    const float *weights = tap + static_cast<std::ptrdiff_t>(ci) * outputChannels;
    for (std::int32_t co = 0; co < outputChannels; ++co)
      out[co] += value * weights[co];
  }
}

// Channel c of the input meets only weight c and output c, so a tap has one weight per channel and
// not inputs x outputs.
inline void MultiplyTap(const float *__restrict pixel, const float *__restrict tap, std::int32_t channels,
                        float *__restrict out) {
  for (std::int32_t c = 0; c < channels; ++c)
    out[c] += pixel[c] * tap[c];
}

} // namespace

void Network_ConvolutionPortable(const float *input, NetworkShape inputShape, const float *filters,
                                 const float *bias, std::int32_t kernel, std::int32_t outputChannels,
                                 std::int32_t stride, NetworkPadding padding, float *output) {
  const NetworkShape outputShape = Network_OutputShape(inputShape, kernel, stride, padding, outputChannels);
  // The window of output row oy starts at input row oy * stride - top. With a top of 1, stride 1
  // and a 3x3 kernel, output row 0 covers rows -1, 0 and 1.
  const std::int32_t top = Network_PaddingBefore(inputShape.height, kernel, stride, padding);
  const std::int32_t left = Network_PaddingBefore(inputShape.width, kernel, stride, padding);
  const std::ptrdiff_t tapSize = static_cast<std::ptrdiff_t>(inputShape.channels) * outputChannels;
  for (std::int32_t oy = 0; oy < outputShape.height; ++oy) {
    for (std::int32_t ox = 0; ox < outputShape.width; ++ox) {
      float *out = output + (static_cast<std::ptrdiff_t>(oy) * outputShape.width + ox) * outputChannels;
      for (std::int32_t co = 0; co < outputChannels; ++co)
        out[co] = 0.0f;
      for (std::int32_t ky = 0; ky < kernel; ++ky) {
        // Rows outside the input count as zeros: with 112 rows, stride 2, kernel 3 and a top of 0,
        // output row 55 covers 110 to 112 and the tap on 112 is skipped.
        const std::int32_t iy = oy * stride - top + ky;
        if (iy < 0 || iy >= inputShape.height)
          continue;
        for (std::int32_t kx = 0; kx < kernel; ++kx) {
          const std::int32_t ix = ox * stride - left + kx;
          if (ix < 0 || ix >= inputShape.width)
            continue;
          const float *pixel =
              input + (static_cast<std::ptrdiff_t>(iy) * inputShape.width + ix) * inputShape.channels;
          AccumulateTap(pixel, inputShape.channels, filters + (ky * kernel + kx) * tapSize, outputChannels,
                        out);
        }
      }
      if (bias)
        for (std::int32_t co = 0; co < outputChannels; ++co)
          out[co] += bias[co];
    }
  }
}

// The whole map is the row range from 0 to the output height, with the input held from its row 0.
void Network_DepthwiseConvolutionPortable(const float *input, NetworkShape inputShape, const float *filters,
                                          std::int32_t kernel, std::int32_t stride, NetworkPadding padding,
                                          float *output) {
  Network_DepthwiseConvolutionRowsPortable(input, inputShape, 0, filters, kernel, stride, padding, 0,
                                           Network_OutputSide(inputShape.height, kernel, stride, padding),
                                           output);
}

// inputShape describes the whole map even when input holds just part of it, because the padding
// and the edge tests need the real height. input must hold each map row the output rows reach;
// nothing here tests for that.
void Network_DepthwiseConvolutionRowsPortable(const float *input, NetworkShape inputShape,
                                              std::int32_t inputFirstRow, const float *filters,
                                              std::int32_t kernel, std::int32_t stride,
                                              NetworkPadding padding, std::int32_t firstRow,
                                              std::int32_t rowCount, float *output) {
  const std::int32_t channels = inputShape.channels;
  const NetworkShape outputShape = Network_OutputShape(inputShape, kernel, stride, padding, channels);
  const std::int32_t top = Network_PaddingBefore(inputShape.height, kernel, stride, padding);
  const std::int32_t left = Network_PaddingBefore(inputShape.width, kernel, stride, padding);
  for (std::int32_t oy = firstRow; oy < firstRow + rowCount; ++oy) {
    for (std::int32_t ox = 0; ox < outputShape.width; ++ox) {
      float *out = output + (static_cast<std::ptrdiff_t>(oy - firstRow) * outputShape.width + ox) * channels;
      for (std::int32_t c = 0; c < channels; ++c)
        out[c] = 0.0f;
      for (std::int32_t ky = 0; ky < kernel; ++ky) {
        const std::int32_t iy = oy * stride - top + ky;
        if (iy < 0 || iy >= inputShape.height)
          continue;
        for (std::int32_t kx = 0; kx < kernel; ++kx) {
          const std::int32_t ix = ox * stride - left + kx;
          if (ix < 0 || ix >= inputShape.width)
            continue;
          // Subtracting inputFirstRow turns a map row into a buffer row. With a 3x3 kernel, stride
          // 1 and padding 1, output row 10 reads map rows 9 to 11, which are buffer rows 0 to 2
          // when inputFirstRow is 9.
          const float *pixel =
              input + (static_cast<std::ptrdiff_t>(iy - inputFirstRow) * inputShape.width + ix) * channels;
          MultiplyTap(pixel, filters + static_cast<std::ptrdiff_t>(ky * kernel + kx) * channels, channels,
                      out);
        }
      }
    }
  }
}

// The wide version itself goes back to the portable one when the output channels are not a
// multiple of 8, so this needs to test only the processor.
void Network_Convolution(const float *input, NetworkShape inputShape, const float *filters, const float *bias,
                         std::int32_t kernel, std::int32_t outputChannels, std::int32_t stride,
                         NetworkPadding padding, float *output) {
  if (Network_WidePathAvailable())
    Network_ConvolutionWide(input, inputShape, filters, bias, kernel, outputChannels, stride, padding,
                            output);
  else
    Network_ConvolutionPortable(input, inputShape, filters, bias, kernel, outputChannels, stride, padding,
                                output);
}

void Network_DepthwiseConvolution(const float *input, NetworkShape inputShape, const float *filters,
                                  std::int32_t kernel, std::int32_t stride, NetworkPadding padding,
                                  float *output) {
  if (Network_WidePathAvailable())
    Network_DepthwiseConvolutionWide(input, inputShape, filters, kernel, stride, padding, output);
  else
    Network_DepthwiseConvolutionPortable(input, inputShape, filters, kernel, stride, padding, output);
}

// Makes the same choice as the whole-map version, so a row computed here takes the same path as in
// a full run. That matters because the paths can differ in the last bits: a fused multiply-add
// rounds once.
void Network_DepthwiseConvolutionRows(const float *input, NetworkShape inputShape, std::int32_t inputFirstRow,
                                      const float *filters, std::int32_t kernel, std::int32_t stride,
                                      NetworkPadding padding, std::int32_t firstRow, std::int32_t rowCount,
                                      float *output) {
  if (Network_WidePathAvailable())
    Network_DepthwiseConvolutionRowsWide(input, inputShape, inputFirstRow, filters, kernel, stride, padding,
                                         firstRow, rowCount, output);
  else
    Network_DepthwiseConvolutionRowsPortable(input, inputShape, inputFirstRow, filters, kernel, stride,
                                             padding, firstRow, rowCount, output);
}

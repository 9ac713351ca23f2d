#pragma once

#include <cstddef>
#include <cstdint>

// A feature map in HWC layout: rows top to bottom, pixels left to right, channels interleaved.
struct NetworkShape {
  std::int32_t height;
  std::int32_t width;
  std::int32_t channels;
};

inline std::size_t NetworkShape_Count(NetworkShape shape) {
  return static_cast<std::size_t>(shape.height) * static_cast<std::size_t>(shape.width) *
         static_cast<std::size_t>(shape.channels);
}

// The two paddings of TensorFlow: "same" keeps ceil(input / stride) outputs and pads with zeros,
// the odd padding going after the input; "valid" keeps only windows that lie wholly inside.
enum class NetworkPadding { Same, Valid };

// Outputs along one side, or 0 when no window fits.
inline std::int32_t Network_OutputSide(std::int32_t input, std::int32_t kernel, std::int32_t stride,
                                       NetworkPadding padding) {
  if (padding == NetworkPadding::Same)
    return (input + stride - 1) / stride;
  return input < kernel ? 0 : (input - kernel) / stride + 1;
}

// Padded positions before the first input along one side.
inline std::int32_t Network_PaddingBefore(std::int32_t input, std::int32_t kernel, std::int32_t stride,
                                          NetworkPadding padding) {
  if (padding == NetworkPadding::Valid)
    return 0;
  const std::int32_t needed =
      (Network_OutputSide(input, kernel, stride, padding) - 1) * stride + kernel - input;
  return needed > 0 ? needed / 2 : 0;
}

inline NetworkShape Network_OutputShape(NetworkShape input, std::int32_t kernel, std::int32_t stride,
                                        NetworkPadding padding, std::int32_t channels) {
  return {Network_OutputSide(input.height, kernel, stride, padding),
          Network_OutputSide(input.width, kernel, stride, padding), channels};
}

/*
 * Runs the network layers on small inputs and compares the results with values worked by hand,
 * with a simpler layer, with the portable path or with a loop written out in the test. The
 * sliding-window layers share a table: each WindowCase row goes through RunWindow, which sizes the
 * output, calls the layer the row names and hands the result to one parameterised test. Larger
 * inputs come from Noise, whose fixed seeds make a run repeatable, and ExpectClose compares them
 * within a tolerance that grows with the value. Tests that call a Wide function directly ask
 * Network_WidePathAvailable first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "faceengine/network/convolution.h"
#include "faceengine/network/denselayer.h"
#include "faceengine/network/elementwise.h"
#include "faceengine/network/pointwiseconvolution.h"
#include "faceengine/network/pooling.h"
#include "faceengine/network/separableconvolution.h"
#include "faceengine/network/widepath.h"

namespace {

// One channel numbered 0, 1, 2, ... in reading order, so every output names the inputs it summed.
std::vector<float> Ramp(NetworkShape shape) {
  std::vector<float> values(NetworkShape_Count(shape));
  for (std::size_t i = 0; i < values.size(); ++i)
    values[i] = static_cast<float>(i);
  return values;
}

// Selects the layer function in RunWindow's switch; a new value needs a case there, or the output
// keeps its fill value and the row fails.
enum class Operation { Convolution, Depthwise, MaxPool, AveragePool };

// One row of the table. The shape is height, width, channels, so {2, 3, 1} is two rows of three
// pixels. The kernel and the stride are single numbers, used for both directions.
struct WindowCase {
  const char *name;
  Operation operation;
  NetworkShape input;
  std::int32_t kernel;
  std::int32_t stride;
  NetworkPadding padding;
  // Convolution and depthwise: kernel * kernel weights of one channel; none for pooling.
  std::vector<float> filters;
  // One channel in reading order; its length must equal the size Network_OutputShape gives, which
  // the test asserts before it compares values.
  std::vector<float> expected;
};

// Runs one row's layer on the ramp of its input shape and returns the whole output.
std::vector<float> RunWindow(const WindowCase &c) {
  const std::vector<float> input = Ramp(c.input);
  // The channel count is fixed at 1 for all four operations. Depthwise and pooling give as many
  // channels as they take, so a row with more input channels would need a larger output than this.
  const NetworkShape shape = Network_OutputShape(c.input, c.kernel, c.stride, c.padding, 1);
  // The fill is a value no row expects, so an element the layer leaves unwritten fails the
  // comparison rather than passing as a plausible 0.
  std::vector<float> output(NetworkShape_Count(shape), -999.0f);
  switch (c.operation) {
  case Operation::Convolution:
    // No bias is passed, so the expected numbers are plain weighted sums of the ramp.
    Network_Convolution(input.data(), c.input, c.filters.data(), nullptr, c.kernel, 1, c.stride, c.padding,
                        output.data());
    break;
  case Operation::Depthwise:
    Network_DepthwiseConvolution(input.data(), c.input, c.filters.data(), c.kernel, c.stride, c.padding,
                                 output.data());
    break;
  case Operation::MaxPool:
    Network_MaxPool(input.data(), c.input, c.kernel, c.stride, c.padding, output.data());
    break;
  case Operation::AveragePool:
    Network_AveragePool(input.data(), c.input, c.kernel, c.stride, c.padding, output.data());
    break;
  }
  return output;
}

// Each output is the sum of the inputs under the window. In the 3x3 case with Same padding the
// first window covers 0, 1, 3 and 4 and gives 8; the middle one covers all nine and gives 36.
const std::vector<float> Ones3 = {1, 1, 1, 1, 1, 1, 1, 1, 1};
// Only the top-left tap: each output is the input under the window's corner, or 0 in the padding.
const std::vector<float> Corner3 = {1, 0, 0, 0, 0, 0, 0, 0, 0};

// Inputs are the ramp of their shape; the expected values are worked by hand.
const WindowCase WindowCases[] = {
    // 0 1 2 / 3 4 5 / 6 7 8 with a zero border.
    {"same_stride1_sums",
     Operation::Convolution,
     {3, 3, 1},
     3,
     1,
     NetworkPadding::Same,
     Ones3,
     {8, 15, 12, 21, 36, 27, 20, 33, 24}},
    {"same_stride1_corner_tap_reads_the_border",
     Operation::Convolution,
     {3, 3, 1},
     3,
     1,
     NetworkPadding::Same,
     Corner3,
     {0, 0, 0, 0, 0, 1, 0, 3, 4}},
    // 4x4, stride 2: one padded row and column, all after the input (TensorFlow's rule).
    {"same_stride2_pads_after",
     Operation::Convolution,
     {4, 4, 1},
     3,
     2,
     NetworkPadding::Same,
     Ones3,
     {45, 39, 66, 50}},
    {"same_stride2_corner_tap",
     Operation::Convolution,
     {4, 4, 1},
     3,
     2,
     NetworkPadding::Same,
     Corner3,
     {0, 2, 8, 10}},
    // 5x5, stride 2: two padded, one on each side.
    {"same_stride2_odd_side",
     Operation::Convolution,
     {5, 5, 1},
     3,
     2,
     NetworkPadding::Same,
     Corner3,
     {0, 0, 0, 0, 6, 8, 0, 16, 18}},
    {"valid_stride1",
     Operation::Convolution,
     {4, 4, 1},
     3,
     1,
     NetworkPadding::Valid,
     Ones3,
     {45, 54, 81, 90}},
    {"valid_stride2",
     Operation::Convolution,
     {5, 5, 1},
     3,
     2,
     NetworkPadding::Valid,
     Corner3,
     {0, 2, 10, 12}},
    {"depthwise_same_stride2",
     Operation::Depthwise,
     {4, 4, 1},
     3,
     2,
     NetworkPadding::Same,
     Ones3,
     {45, 39, 66, 50}},
    {"depthwise_valid", Operation::Depthwise, {4, 4, 1}, 3, 1, NetworkPadding::Valid, Corner3, {0, 1, 4, 5}},
    {"max_pool_valid_2x2", Operation::MaxPool, {4, 4, 1}, 2, 2, NetworkPadding::Valid, {}, {5, 7, 13, 15}},
    // Rows: 0 1 2 / 3 4 5; every window covers both rows.
    {"max_pool_same_stride1",
     Operation::MaxPool,
     {2, 3, 1},
     3,
     1,
     NetworkPadding::Same,
     {},
     {4, 5, 5, 4, 5, 5}},
    {"average_pool_valid",
     Operation::AveragePool,
     {4, 4, 1},
     2,
     2,
     NetworkPadding::Valid,
     {},
     {2.5f, 4.5f, 10.5f, 12.5f}},
    // Border windows average only the inputs they cover: the corner window holds 0, 1, 3, 4.
    {"average_pool_same_counts_covered_inputs",
     Operation::AveragePool,
     {3, 3, 1},
     3,
     1,
     NetworkPadding::Same,
     {},
     {2, 2.5f, 3, 3.5f, 4, 4.5f, 5, 5.5f, 6}},
    {"average_pool_whole_map", Operation::AveragePool, {7, 7, 1}, 7, 2, NetworkPadding::Valid, {}, {24}},
};

// Carries no state; it exists so that TEST_P can take a WindowCase as its parameter.
class WindowOperation : public testing::TestWithParam<WindowCase> {};

TEST_P(WindowOperation, MatchesHandWorkedValues) {
  const WindowCase &c = GetParam();
  const std::vector<float> output = RunWindow(c);
  // The size check has to stop the test, because the loop below indexes the expected values by the
  // output's length.
  ASSERT_EQ(output.size(), c.expected.size());
  for (std::size_t i = 0; i < output.size(); ++i)
    EXPECT_FLOAT_EQ(output[i], c.expected[i]) << "output " << i;
}

INSTANTIATE_TEST_SUITE_P(Layers, WindowOperation, testing::ValuesIn(WindowCases),
                         [](const testing::TestParamInfo<WindowCase> &row) {
                           // The row's name becomes part of the test's name, so it must be unique
                           // in the table and hold only letters, digits and underscores.
                           return std::string(row.param.name);
                         });

TEST(Layers, ConvolutionReadsFiltersAsKernelInputOutput) {
  // One pixel of two channels (1, 10), a 1x1 kernel to three outputs: weights[ci][co].
  const float input[] = {1, 10};
  // Input channel 0 owns the weights 1, 2, 3 and channel 1 owns 4, 5, 6. Output 0 is 1*1 + 10*4 +
  // 0.5 = 41.5, output 1 is 1*2 + 10*5 = 52 and output 2 is 1*3 + 10*6 - 100 = -37. Read the other
  // way round, output 0 would be 1*1 + 10*2 + 0.5 = 21.5.
  const float filters[] = {1, 2, 3, 4, 5, 6};
  const float bias[] = {0.5f, 0, -100};
  float output[3] = {};
  Network_Convolution(input, {1, 1, 2}, filters, bias, 1, 3, 1, NetworkPadding::Same, output);
  EXPECT_FLOAT_EQ(output[0], 41.5f);
  EXPECT_FLOAT_EQ(output[1], 52.0f);
  EXPECT_FLOAT_EQ(output[2], -37.0f);
}

TEST(Layers, DepthwiseKeepsChannelsApart) {
  // 1x2 pixels of two channels, a 3x3 kernel per channel that takes only the right-hand neighbour.
  const float input[] = {1, 100, 2, 200};
  std::vector<float> filters(18, 0.0f);
  // The index is (row * 3 + column) * channels + channel, so row 1, column 2 is the tap just right
  // of the centre. The two channels get different factors, so mixing them up would show.
  filters[(1 * 3 + 2) * 2 + 0] = 3.0f;
  filters[(1 * 3 + 2) * 2 + 1] = -1.0f;
  float output[4] = {};
  Network_DepthwiseConvolution(input, {1, 2, 2}, filters.data(), 3, 1, NetworkPadding::Same, output);
  // The left pixel sees its neighbour (2, 200) and gives 2*3 = 6 and 200*-1 = -200. The right
  // pixel's neighbour lies in the padding, so both of its outputs are 0.
  EXPECT_FLOAT_EQ(output[0], 6.0f);
  EXPECT_FLOAT_EQ(output[1], -200.0f);
  EXPECT_FLOAT_EQ(output[2], 0.0f);
  EXPECT_FLOAT_EQ(output[3], 0.0f);
}

TEST(Layers, PointwiseModes) {
  // Two pixels, two channels in, two out; weights[ci][co] (two outputs pack as they are).
  const float input[] = {1, 2, -3, 1};
  const float weights[] = {1, -1, 2, 0.5f};
  const float bias[] = {1, 0};
  for (const bool wide : {false, true}) {
    // The wide function may be called only where the processor supports it; elsewhere the portable
    // pass alone is tested.
    if (wide && !Network_WidePathAvailable())
      continue;
    auto run = wide ? Network_PointwiseConvolutionWide : Network_PointwiseConvolutionPortable;
    // Starts from 10 so that a Store that added to the old contents would be seen: the first
    // output would be 16 instead of 6.
    float output[4] = {10, 10, 10, 10};
    run(input, 2, 2, weights, bias, 2, NetworkPointwiseMode::Store, output);
    // The first pixel (1, 2) gives 1*1 + 2*2 + 1 = 6 and 1*-1 + 2*0.5 = 0; the second (-3, 1)
    // gives -3 + 2 + 1 = 0 and 3 + 0.5 = 3.5.
    EXPECT_FLOAT_EQ(output[0], 6.0f);
    EXPECT_FLOAT_EQ(output[1], 0.0f);
    EXPECT_FLOAT_EQ(output[2], 0.0f);
    EXPECT_FLOAT_EQ(output[3], 3.5f);
    // Runs on top of what Store left, so the order of the calls matters. The bias is added again
    // along with the products: 6 + (5 + 1) = 12, where leaving it out would give 11.
    run(input, 2, 2, weights, bias, 2, NetworkPointwiseMode::Accumulate, output);
    EXPECT_FLOAT_EQ(output[0], 12.0f);
    EXPECT_FLOAT_EQ(output[3], 7.0f);
    const float negative[] = {-1, -1, 1, 1};
    // The buffer still holds the accumulated sums, so this also shows that StoreRelu replaces
    // them. The ReLU acts after the bias: the third output is 1 + 2 + 1 = 4.
    run(negative, 2, 2, weights, bias, 2, NetworkPointwiseMode::StoreRelu, output);
    EXPECT_FLOAT_EQ(output[0], 0.0f) << "-1 -2 +1 through ReLU";
    EXPECT_FLOAT_EQ(output[1], 0.5f);
    EXPECT_FLOAT_EQ(output[2], 4.0f);
    EXPECT_FLOAT_EQ(output[3], 0.0f) << "-1 +0.5 +0 through ReLU is 0, not -0.5";
  }
}

// Repeatable pseudo-random values from -1 up to but not including 1. Equal seeds give equal
// sequences, so each array in a test takes its own seed to keep inputs, weights and bias from
// being copies of one another.
std::vector<float> Noise(std::size_t count, std::uint32_t seed) {
  std::vector<float> values(count);
  for (float &v : values) {
    // Unsigned arithmetic wraps modulo 2^32 by definition, so the sequence is the same on each
    // platform.
    seed = seed * 1664525u + 1013904223u;
    // The shift keeps the upper 24 bits, which a float holds exactly. Dividing by 2^24 brings them
    // to 0 up to 1, and the rest stretches that to -1 up to 1.
    v = static_cast<float>(seed >> 8) / 16777216.0f * 2.0f - 1.0f;
  }
  return values;
}

// Compares two results whose sums may have been added in a different order. An ASSERT here returns
// from this function only, so the calling test goes on with its next case after a failure.
void ExpectClose(const std::vector<float> &actual, const std::vector<float> &expected,
                 const std::string &what) {
  ASSERT_EQ(actual.size(), expected.size());
  // The tolerance is absolute near zero and relative for large values: 1e-5 for an expected 0,
  // 1e-4 for an expected 9.
  for (std::size_t i = 0; i < actual.size(); ++i)
    ASSERT_NEAR(actual[i], expected[i], 1e-5 * (1.0 + std::abs(expected[i]))) << what << " at " << i;
}

// The packed 1x1 convolution gives each pixel what the dense layer gives it with the plain matrix,
// for channel counts with and without a remainder past the blocks of 16.
TEST(Layers, PackedPointwiseMatchesDenseLayerPerPixel) {
  // 16 is exactly one block, 25 is one block and 9 over, and 136 is eight blocks and 8 over.
  for (const std::int32_t outputs : {16, 25, 136}) {
    const std::int32_t inputs = 19;
    const std::size_t pixels = 8;
    const std::vector<float> input = Noise(pixels * inputs, 1);
    const std::vector<float> weights = Noise(static_cast<std::size_t>(inputs) * outputs, 2);
    const std::vector<float> bias = Noise(outputs, 3);
    std::vector<float> packed(weights.size());
    // Packing only reorders the weights, so the packed array is as long as the plain one. The
    // convolution takes the packed array and the dense layer the plain one.
    Network_PointwisePack(weights.data(), inputs, outputs, packed.data());
    std::vector<float> expected(pixels * outputs);
    // The dense layer handles one vector per call, so the reference is built pixel by pixel,
    // moving on by the inputs on one side and the outputs on the other.
    for (std::size_t p = 0; p < pixels; ++p)
      Network_Dense(input.data() + p * inputs, inputs, weights.data(), bias.data(), outputs,
                    expected.data() + p * outputs);
    std::vector<float> output(expected.size());
    Network_PointwiseConvolution(input.data(), pixels, inputs, packed.data(), bias.data(), outputs,
                                 NetworkPointwiseMode::Store, output.data());
    ExpectClose(output, expected, std::to_string(outputs) + " outputs");
  }
}

// The AVX2 paths agree with the portable ones on the sizes of the face networks, including pixel
// counts and channel counts that leave remainders.
TEST(Layers, WidePathsAgreeWithPortablePaths) {
  // Must come before the first Wide call; the skip returns from the test.
  if (!Network_WidePathAvailable())
    GTEST_SKIP() << "no AVX2 on this processor";
  struct Size {
    std::size_t pixels;
    std::int32_t inputs;
    std::int32_t outputs;
  };
  for (const Size size : {Size{49, 256, 256}, Size{785, 32, 64}, Size{7, 512, 25}, Size{3, 64, 136}}) {
    const std::vector<float> input = Noise(size.pixels * size.inputs, 4);
    // These weights do not go through Network_PointwisePack. Both paths read the same layout, so
    // arbitrary numbers serve as well as packed ones for comparing them.
    const std::vector<float> weights = Noise(static_cast<std::size_t>(size.inputs) * size.outputs, 5);
    const std::vector<float> bias = Noise(size.outputs, 6);
    for (const NetworkPointwiseMode mode :
         {NetworkPointwiseMode::Store, NetworkPointwiseMode::StoreRelu, NetworkPointwiseMode::Accumulate}) {
      // Both outputs start from the same nonzero value, so Accumulate has something to add to and
      // a path that ignored the old contents would differ.
      std::vector<float> portable(size.pixels * size.outputs, 0.25f);
      std::vector<float> wide(portable);
      Network_PointwiseConvolutionPortable(input.data(), size.pixels, size.inputs, weights.data(),
                                           bias.data(), size.outputs, mode, portable.data());
      Network_PointwiseConvolutionWide(input.data(), size.pixels, size.inputs, weights.data(), bias.data(),
                                       size.outputs, mode, wide.data());
      ExpectClose(wide, portable,
                  "pointwise " + std::to_string(size.inputs) + " -> " + std::to_string(size.outputs));
    }
  }
  // One shape for the 3x3 comparisons. The outputs count applies to the full convolution alone;
  // the depthwise run gives as many channels as the input has.
  struct Window {
    NetworkShape input;
    std::int32_t outputs;
    std::int32_t stride;
    NetworkPadding padding;
  };
  for (const Window w :
       {Window{{15, 12, 3}, 32, 2, NetworkPadding::Same}, Window{{9, 8, 40}, 40, 1, NetworkPadding::Same},
        Window{{7, 9, 64}, 24, 2, NetworkPadding::Valid}, Window{{5, 5, 12}, 12, 1, NetworkPadding::Same},
        // Sixteen outputs of a picture go four pixels at a time, with a row's last pixels one by one.
        Window{{13, 6, 3}, 16, 1, NetworkPadding::Valid}, Window{{14, 7, 5}, 16, 2, NetworkPadding::Same}}) {
    const NetworkShape shape = Network_OutputShape(w.input, 3, w.stride, w.padding, w.outputs);
    const std::vector<float> input = Noise(NetworkShape_Count(w.input), 7);
    // Sized for the full convolution, nine taps for each pair of input and output channel. The
    // depthwise calls below reuse the array and need just its first 9 * channels values.
    const std::vector<float> filters = Noise(9 * static_cast<std::size_t>(w.input.channels) * w.outputs, 8);
    const std::vector<float> bias = Noise(w.outputs, 9);
    std::vector<float> portable(NetworkShape_Count(shape));
    std::vector<float> wide(portable.size());
    Network_ConvolutionPortable(input.data(), w.input, filters.data(), bias.data(), 3, w.outputs, w.stride,
                                w.padding, portable.data());
    Network_ConvolutionWide(input.data(), w.input, filters.data(), bias.data(), 3, w.outputs, w.stride,
                            w.padding, wide.data());
    ExpectClose(wide, portable, "convolution to " + std::to_string(w.outputs));
    const NetworkShape depthwiseShape =
        Network_OutputShape(w.input, 3, w.stride, w.padding, w.input.channels);
    // The depthwise output has another channel count, so both buffers are resized: {15, 12, 3} at
    // stride 2 gives 8 x 6 x 32 above and 8 x 6 x 3 here.
    portable.assign(NetworkShape_Count(depthwiseShape), 0.0f);
    wide.assign(portable.size(), 0.0f);
    Network_DepthwiseConvolutionPortable(input.data(), w.input, filters.data(), 3, w.stride, w.padding,
                                         portable.data());
    Network_DepthwiseConvolutionWide(input.data(), w.input, filters.data(), 3, w.stride, w.padding,
                                     wide.data());
    ExpectClose(wide, portable, "depthwise of " + std::to_string(w.input.channels));
  }
}

// A separable layer pooled a pair of its rows at a time, from only the input rows that pair reads,
// gives bit for bit what the whole layer and the whole pool give: odd and even sides, channel counts
// on the wide path and off it. The rows outside the window given are not a number, so a read of one
// shows.
TEST(Layers, SeparableLayerPooledByRowsMatchesTheWholeLayerPooled) {
  struct Case {
    NetworkShape input;
    std::int32_t outputs;
  };
  for (const Case c :
       {Case{{7, 9, 16}, 32}, Case{{8, 5, 12}, 24}, Case{{1, 6, 8}, 16}, Case{{10, 13, 32}, 19}}) {
    const std::int32_t inputs = c.input.channels;
    const std::vector<float> input = Noise(NetworkShape_Count(c.input), 11);
    const std::vector<float> depthwise = Noise(9 * static_cast<std::size_t>(inputs), 12);
    const std::vector<float> weights = Noise(static_cast<std::size_t>(inputs) * c.outputs, 13);
    const std::vector<float> bias = Noise(c.outputs, 14);
    std::vector<float> packed(weights.size());
    Network_PointwisePack(weights.data(), inputs, c.outputs, packed.data());
    // The layer is given pointers into the vectors above, so those must stay alive and must not be
    // resized while it is used.
    const NetworkSeparableConvolution layer{depthwise.data(), packed.data(), bias.data(), inputs, c.outputs};
    const NetworkShape layerShape = Network_OutputShape(c.input, 3, 1, NetworkPadding::Same, c.outputs);
    // The temporary buffer is as large as the input, because a depthwise pass at stride 1 with
    // Same padding keeps the shape.
    std::vector<float> temporary(NetworkShape_Count(c.input)), whole(NetworkShape_Count(layerShape));
    NetworkSeparableConvolution_Run(layer, input.data(), c.input, 1, temporary.data(),
                                    NetworkPointwiseMode::Store, whole.data());
    // With Same padding an odd side rounds up: 7 layer rows become 4 pooled rows, the last of them
    // pooled from a single row.
    const NetworkShape pooled = Network_OutputShape(layerShape, 2, 2, NetworkPadding::Same, c.outputs);
    std::vector<float> expected(NetworkShape_Count(pooled));
    Network_MaxPool(whole.data(), layerShape, 2, 2, NetworkPadding::Same, expected.data());

    const std::size_t inputRow = static_cast<std::size_t>(c.input.width) * inputs;
    const std::size_t pooledRow = static_cast<std::size_t>(pooled.width) * c.outputs;
    // Room for two rows each, however high the picture is: one pooled row needs just two rows of
    // the layer.
    std::vector<float> depthwiseRows(2 * inputRow),
        layerRows(2 * static_cast<std::size_t>(layerShape.width) * c.outputs);
    // Filled with -1 so that a pooled row left unwritten, or written in the wrong place, differs
    // from the expected bytes.
    std::vector<float> byPairs(expected.size(), -1.0f), allAtOnce(expected.size(), -1.0f);
    for (std::int32_t q = 0; q < pooled.height; ++q) {
      // Pooled row q takes layer rows 2q and 2q + 1, and the 3x3 kernel reads one input row more
      // on each side, so the range is 2q - 1 up to but not including 2q + 3. For height 7, q = 0
      // gives rows 0 to 2, q = 1 rows 1 to 4 and q = 3 rows 5 and 6.
      const std::int32_t first = std::max(0, 2 * q - 1), end = std::min(c.input.height, 2 * q + 3);
      // Four rows are the most a pair reads; the fifth is never filled. At the top and bottom
      // edges fewer are copied, and the rest stay not a number as well.
      std::vector<float> window(4 * inputRow + inputRow, std::numeric_limits<float>::quiet_NaN());
      std::copy(input.begin() + first * inputRow, input.begin() + end * inputRow, window.begin());
      // The shape passed is that of the whole input, while the window's data starts at input row
      // first. The output pointer is already moved to row q, and the shape returned is that of the
      // whole pooled map, not of the one row asked for.
      const NetworkShape shape = NetworkSeparableConvolution_RunPooledRows(
          layer, window.data(), c.input, first, q, 1, depthwiseRows.data(), layerRows.data(),
          byPairs.data() + q * pooledRow);
      EXPECT_EQ(shape.height, pooled.height);
      EXPECT_EQ(shape.width, pooled.width);
    }
    // The same function with the full input and all pooled rows in one call, still with the
    // two-row buffers, so each pair has to reuse them.
    NetworkSeparableConvolution_RunPooledRows(layer, input.data(), c.input, 0, 0, pooled.height,
                                              depthwiseRows.data(), layerRows.data(), allAtOnce.data());
    const std::string name =
        std::to_string(c.input.height) + "x" + std::to_string(c.input.width) + "x" + std::to_string(inputs);
    // Comparing bytes is stricter than comparing floats: 0.0 and -0.0 differ here, and so does any
    // change in rounding.
    EXPECT_EQ(std::memcmp(byPairs.data(), expected.data(), expected.size() * sizeof(float)), 0) << name;
    EXPECT_EQ(std::memcmp(allAtOnce.data(), expected.data(), expected.size() * sizeof(float)), 0) << name;
  }
}

TEST(Layers, DenseReadsWeightsAsInputOutput) {
  const float input[] = {2, -1};
  // Row 1, 2, 3 belongs to the first input and row 4, 5, 6 to the second. The outputs are 2*1 - 4
  // + 0 = -2, 2*2 - 5 + 1 = 0 and 2*3 - 6 - 1 = -1.
  const float weights[] = {1, 2, 3, 4, 5, 6};
  const float bias[] = {0, 1, -1};
  float output[3] = {};
  Network_Dense(input, 2, weights, bias, 3, output);
  EXPECT_FLOAT_EQ(output[0], -2.0f);
  EXPECT_FLOAT_EQ(output[1], 0.0f);
  EXPECT_FLOAT_EQ(output[2], -1.0f);
}

// Large logits would overflow exp() unless the largest is taken off first; the probabilities still
// sum to 1 and keep their ratios.
TEST(Layers, SoftmaxTakesOffTheLargestValue) {
  // A gap of log(3) means a ratio of 1 to 3, hence 0.25 and 0.75. exp(100) is about 2.7e43, beyond
  // the largest float, while the third value lies so far below the top that its share vanishes.
  float logits[] = {100.0f, 100.0f + std::log(3.0f), -5.0f};
  Network_Softmax(logits, 3);
  EXPECT_NEAR(logits[0], 0.25f, 1e-5f);
  EXPECT_NEAR(logits[1], 0.75f, 1e-5f);
  EXPECT_NEAR(logits[2], 0.0f, 1e-6f);
  // A single value is its own maximum, so it gives exp(0) / exp(0) = 1 whatever it was.
  float one[] = {-7.0f};
  Network_Softmax(one, 1);
  EXPECT_FLOAT_EQ(one[0], 1.0f);
}

// The 2 x 2 pools fold each window's pixels row by row as std::max(out, pixel) over every channel, also
// where the window is cut at the right and bottom edges: signed zeros and equal values keep the first
// pixel's sign.
TEST(Layers, TwoByTwoMaxPoolsFoldInReadingOrder) {
  struct Case {
    const char *name;
    NetworkShape input;
    std::int32_t stride;
    NetworkPadding padding;
  };
  const Case cases[] = {
      {"stride 2, odd sides cut at the edges", {5, 7, 24}, 2, NetworkPadding::Same},
      {"stride 2, valid", {6, 4, 16}, 2, NetworkPadding::Valid},
      {"stride 1, padded after", {3, 5, 8}, 1, NetworkPadding::Same},
      {"stride 1, three channels", {4, 3, 3}, 1, NetworkPadding::Same},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Few distinct values, zeros of both signs among them, so that ties are common.
    std::vector<float> input(NetworkShape_Count(c.input));
    // The index below steps by 5 modulo 7, so each run of seven elements uses all seven entries,
    // and i / 7 shifts the next run by one so that the pattern does not line up with the rows.
    const float values[] = {0.0f, -0.0f, 1.5f, -2.0f, 1.5f, -0.0f, 3.0f};
    for (std::size_t i = 0; i < input.size(); ++i)
      input[i] = values[(i * 5 + i / 7) % 7];
    const NetworkShape out = Network_OutputShape(c.input, 2, c.stride, c.padding, c.input.channels);
    std::vector<float> output(NetworkShape_Count(out), 99.0f);
    Network_MaxPool(input.data(), c.input, 2, c.stride, c.padding, output.data());
    const std::int32_t C = c.input.channels;
    // A plain reference pool. With a 2 x 2 kernel the padding comes after the input, so a window
    // starts at the output position times the stride, and cutting it at the input's edge is
    // enough.
    for (std::int32_t oy = 0; oy < out.height; ++oy)
      for (std::int32_t ox = 0; ox < out.width; ++ox)
        for (std::int32_t k = 0; k < C; ++k) {
          float expected = 0;
          // The first pixel seeds the maximum. Seeding with the 0 above would turn an all-negative
          // window into 0 and lose the sign of a negative zero.
          bool first = true;
          for (std::int32_t y = oy * c.stride; y < std::min(oy * c.stride + 2, c.input.height); ++y)
            for (std::int32_t x = ox * c.stride; x < std::min(ox * c.stride + 2, c.input.width); ++x) {
              const float v = input[(std::size_t(y) * c.input.width + x) * C + k];
              // std::max returns its first argument on a tie, so 0.0 followed by -0.0 stays 0.0
              // and the reverse stays -0.0. Swapping the arguments would keep the last sign
              // instead.
              expected = first ? v : std::max(expected, v);
              first = false;
            }
          const float got = output[(std::size_t(oy) * out.width + ox) * C + k];
          ASSERT_EQ(got, expected) << oy << "," << ox << "," << k;
          // The equality above holds between 0.0 and -0.0, so the sign needs its own check.
          ASSERT_EQ(std::signbit(got), std::signbit(expected)) << oy << "," << ox << "," << k;
        }
  }
}

TEST(Layers, AddSumsElementwise) {
  float values[] = {1, -2, 3};
  const float addend[] = {0.5f, 2, -4};
  // Adds in place: the first array is both operand and result, and the second is only read.
  Network_Add(values, addend, 3);
  EXPECT_FLOAT_EQ(values[0], 1.5f);
  EXPECT_FLOAT_EQ(values[1], 0.0f);
  EXPECT_FLOAT_EQ(values[2], -1.0f);
}

} // namespace

/*
 * Runs a convolutional network over a 112 x 112 RGB picture and writes one age and two gender
 * probabilities. The first run builds the model from the built-in weights, asking for each tensor
 * by name and shape; later runs reuse it. A run splits the caller's scratch memory into four equal
 * maps and swaps two of them after each reduction block, so that one block's result becomes the
 * next one's input. The channel tables, the tensor names, ParameterFloats and TensorCount describe
 * the same layers and have to change together.
 */
#include "faceengine/network/agegendernetwork.h"

#include <cstdint>
#include <cstdio>

#include "faceengine/network/convolution.h"
#include "faceengine/network/denselayer.h"
#include "faceengine/network/elementwise.h"
#include "faceengine/network/embeddedmodels.h"
#include "faceengine/network/networkparameters.h"
#include "faceengine/network/networkweights.h"
#include "faceengine/network/pooling.h"
#include "faceengine/network/separableconvolution.h"

// A small Xception: a convolution of stride 2 (112 to 56), three reduction blocks that halve the side
// (two separable convolutions and a 3x3 max pool, plus a strided 1x1 convolution of the block's input),
// two residual blocks of three separable convolutions between the second and third, and a last
// separable convolution to 512 channels. A 7x7 average feeds one dense layer for the age and one for
// the two gender outputs, which a softmax turns into probabilities.
namespace {

constexpr std::int32_t InputChannels = 3;
constexpr std::int32_t FirstKernel = 3;
constexpr std::int32_t FirstChannels = 32;
constexpr std::int32_t ReductionCount = 3;
// Input and output channels of each reduction block.
constexpr std::int32_t ReductionInputs[ReductionCount] = {32, 64, 128};
// The blocks form a chain: each output count is the next block's input count, and the first input
// count is FirstChannels. The main blocks sit between the second and third block, so MainChannels
// has to equal ReductionOutputs[1] and ReductionInputs[2], 128.
constexpr std::int32_t ReductionOutputs[ReductionCount] = {64, 128, 256};
constexpr std::int32_t MainBlockCount = 2;
constexpr std::int32_t MainConvolutions = 3;
constexpr std::int32_t MainChannels = 128;
constexpr std::int32_t FeatureCount = 512;
constexpr std::int32_t GenderCount = 2;
constexpr std::int32_t PoolKernel = 3;
constexpr std::int32_t AverageKernel = 7;
constexpr std::int32_t Stride = 2;
// In R, G, B order and on the input's 0 to 255 scale, since it is subtracted before the division
// by 255.
constexpr float MeanRgb[InputChannels] = {122.782f, 117.001f, 104.298f};

// The largest feature map: the first reduction block's 56 x 56 x 64.
constexpr std::size_t MapFloats =
    static_cast<std::size_t>(AgeGenderNetworkInputSide / 2) * (AgeGenderNetworkInputSide / 2) * 64;
constexpr std::size_t ScratchMaps = 4;
constexpr std::size_t ScratchAlignment = 32;

// The main path is first, second and a max pool. The expansion is the 1x1 shortcut that brings the
// block's input to the same side and channel count, so that the two can be added.
struct ReductionBlock {
  NetworkSeparableConvolution first;
  NetworkSeparableConvolution second;
  const float *expansionFilters;
  const float *expansionBias;
};

struct AgeGenderModel {
  // Set last by LoadModel; while it is false the pointers may be null and must not be used.
  bool valid;
  const float *firstFilters;
  const float *firstBias;
  ReductionBlock reductions[ReductionCount];
  NetworkSeparableConvolution main[MainBlockCount][MainConvolutions];
  NetworkSeparableConvolution last;
  const float *ageWeights;
  const float *ageBias;
  const float *genderWeights;
  const float *genderBias;
};

// Evaluated at compile time to size g_parameters, so it has to add a footprint for each tensor
// LoadModel takes.
constexpr std::size_t ParameterFloats() {
  std::size_t floats =
      NetworkParameters_Footprint(FirstKernel * FirstKernel * InputChannels * FirstChannels) +
      NetworkParameters_Footprint(FirstChannels);
  for (std::int32_t block = 0; block < ReductionCount; ++block) {
    const std::int32_t in = ReductionInputs[block], out = ReductionOutputs[block];
    floats +=
        NetworkSeparableConvolution_Footprint(in, out) + NetworkSeparableConvolution_Footprint(out, out) +
        NetworkParameters_Footprint(static_cast<std::size_t>(in) * out) + NetworkParameters_Footprint(out);
  }
  floats +=
      MainBlockCount * MainConvolutions * NetworkSeparableConvolution_Footprint(MainChannels, MainChannels);
  floats += NetworkSeparableConvolution_Footprint(ReductionOutputs[ReductionCount - 1], FeatureCount);
  return floats + NetworkParameters_Footprint(FeatureCount) + NetworkParameters_Footprint(1) +
         NetworkParameters_Footprint(static_cast<std::size_t>(FeatureCount) * GenderCount) +
         NetworkParameters_Footprint(GenderCount);
}

// A separable convolution counts as 3 tensors, so a reduction block has 2 x 3 plus its expansion's
// filters and bias, 8. In total 2 + 24 + 18 + 3 + 4 = 51.
constexpr std::int32_t TensorCount() {
  return 2 + ReductionCount * 8 + MainBlockCount * MainConvolutions * 3 + 3 + 4;
}

// Written once, while the model below is built, and only read after.
alignas(32) float g_parameters[ParameterFloats()];

const char *const ReductionNames[ReductionCount] = {
    "entry_flow/reduction_block_0", "entry_flow/reduction_block_1", "exit_flow/reduction_block"};

AgeGenderModel LoadModel() {
  AgeGenderModel model{};
  NetworkWeights weights;
  const NetworkWeightsStatus status = weights.Read(AgeGenderModelBytes, AgeGenderModelByteCount);
  if (status != NetworkWeightsStatus::Ok) {
    std::fprintf(stderr, "Age and gender network: the built-in weights cannot be read: %s\n",
                 NetworkWeights_StatusText(status));
    return model;
  }
  NetworkParameters parameters(weights, g_parameters, ParameterFloats());
  model.firstFilters =
      parameters.Take("entry_flow/conv_in/filters", {FirstKernel, FirstKernel, InputChannels, FirstChannels});
  model.firstBias = parameters.Take("entry_flow/conv_in/bias", {FirstChannels});
  char name[96];
  for (std::int32_t block = 0; block < ReductionCount; ++block) {
    const std::int32_t in = ReductionInputs[block], out = ReductionOutputs[block];
    ReductionBlock &reduction = model.reductions[block];
    std::snprintf(name, sizeof name, "%s/separable_conv0", ReductionNames[block]);
    reduction.first = NetworkSeparableConvolution_Take(parameters, name, in, out);
    std::snprintf(name, sizeof name, "%s/separable_conv1", ReductionNames[block]);
    reduction.second = NetworkSeparableConvolution_Take(parameters, name, out, out);
    std::snprintf(name, sizeof name, "%s/expansion_conv/filters", ReductionNames[block]);
    reduction.expansionFilters = parameters.Take(name, {1, 1, in, out});
    std::snprintf(name, sizeof name, "%s/expansion_conv/bias", ReductionNames[block]);
    reduction.expansionBias = parameters.Take(name, {out});
  }
  for (std::int32_t block = 0; block < MainBlockCount; ++block) {
    for (std::int32_t conv = 0; conv < MainConvolutions; ++conv) {
      std::snprintf(name, sizeof name, "middle_flow/main_block_%d/separable_conv%d", static_cast<int>(block),
                    static_cast<int>(conv));
      model.main[block][conv] =
          NetworkSeparableConvolution_Take(parameters, name, MainChannels, MainChannels);
    }
  }
  model.last = NetworkSeparableConvolution_Take(parameters, "exit_flow/separable_conv",
                                                ReductionOutputs[ReductionCount - 1], FeatureCount);
  model.ageWeights = parameters.Take("fc/age/weights", {FeatureCount, 1});
  model.ageBias = parameters.Take("fc/age/bias", {1});
  model.genderWeights = parameters.Take("fc/gender/weights", {FeatureCount, GenderCount});
  model.genderBias = parameters.Take("fc/gender/bias", {GenderCount});
  // The takes above are not checked one by one; Failed is asked once after the last. The tensor
  // count has to match too, which refuses weights holding tensors this network does not take.
  model.valid = !parameters.Failed() && weights.TensorCount() == TensorCount();
  if (!model.valid)
    std::fprintf(stderr, "Age and gender network: the built-in weights do not fit the network\n");
  return model;
}

// The static is built on the first call, and C++ makes other threads that call meanwhile wait for
// it. A failed load is kept too, so it is neither retried nor reported again.
const AgeGenderModel &Model() {
  static const AgeGenderModel model = LoadModel();
  return model;
}

// Works on a copy because both callers still need the values from before the activation:
// RunReduction for its shortcut, RunMain for its sum.
void CopyRelu(const float *from, std::size_t count, float *to) {
  for (std::size_t i = 0; i < count; ++i)
    to[i] = from[i] > 0.0f ? from[i] : 0.0f;
}

// Pointers into the scratch memory, MapFloats floats each. They have to be four different maps,
// because a block reads one while it writes another.
struct Maps {
  float *input;
  float *spare;
  float *temporary;
  float *output;
};

// Reads maps.input (left as it is), leaves the block's result in maps.output.
NetworkShape RunReduction(const ReductionBlock &block, const Maps &maps, NetworkShape shape,
                          bool activateInput) {
  // The first block's input has just been through a ReLU in AgeGenderNetwork_Run. Later blocks
  // receive a sum that may hold negative values, so they activate a copy.
  const float *first = maps.input;
  if (activateInput) {
    CopyRelu(maps.input, NetworkShape_Count(shape), maps.spare);
    first = maps.spare;
  }
  const NetworkShape wide = NetworkSeparableConvolution_Run(block.first, first, shape, 1, maps.temporary,
                                                            NetworkPointwiseMode::StoreRelu, maps.output);
  // spare can be overwritten now, as the first convolution has finished with the activated copy.
  NetworkSeparableConvolution_Run(block.second, maps.output, wide, 1, maps.temporary,
                                  NetworkPointwiseMode::Store, maps.spare);
  Network_MaxPool(maps.spare, wide, PoolKernel, Stride, NetworkPadding::Same, maps.output);
  const NetworkShape reduced =
      Network_OutputShape(wide, PoolKernel, Stride, NetworkPadding::Same, wide.channels);
  // Reads the untouched maps.input; the same stride and padding as the pool give the same shape.
  // It has to follow the separable convolutions, which are handed temporary as well.
  Network_Convolution(maps.input, shape, block.expansionFilters, block.expansionBias, 1, wide.channels,
                      Stride, NetworkPadding::Same, maps.temporary);
  Network_Add(maps.output, maps.temporary, NetworkShape_Count(reduced));
  return reduced;
}

// Adds the block's three convolutions to maps.input in place.
void RunMain(const NetworkSeparableConvolution (&block)[MainConvolutions], const Maps &maps,
             NetworkShape shape) {
  const std::size_t count = NetworkShape_Count(shape);
  CopyRelu(maps.input, count, maps.spare);
  NetworkSeparableConvolution_Run(block[0], maps.spare, shape, 1, maps.temporary,
                                  NetworkPointwiseMode::StoreRelu, maps.output);
  NetworkSeparableConvolution_Run(block[1], maps.output, shape, 1, maps.temporary,
                                  NetworkPointwiseMode::StoreRelu, maps.spare);
  // Accumulate adds to maps.input, which still holds the values from before the activation; this
  // is the residual sum. The shape stays 14 x 14 x 128 throughout.
  NetworkSeparableConvolution_Run(block[2], maps.spare, shape, 1, maps.temporary,
                                  NetworkPointwiseMode::Accumulate, maps.input);
}

} // namespace

// The extra 32 bytes cover the at most 31 that AgeGenderNetwork_Run skips to reach an aligned
// address.
std::size_t AgeGenderNetwork_ScratchBytes() {
  return ScratchMaps * MapFloats * sizeof(float) + ScratchAlignment;
}

bool AgeGenderNetwork_Run(const float *input, AgeGenderNetworkOutput *out, void *scratch) {
  const AgeGenderModel &model = Model();
  if (!model.valid)
    return false;
  // Rounds up to a multiple of 32: address 100 gives 131 / 32 * 32 = 128, and 128 stays 128.
  const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(scratch);
  float *const base =
      reinterpret_cast<float *>((address + ScratchAlignment - 1) / ScratchAlignment * ScratchAlignment);
  Maps maps{base, base + MapFloats, base + 2 * MapFloats, base + 3 * MapFloats};

  NetworkShape shape{AgeGenderNetworkInputSide, AgeGenderNetworkInputSide, InputChannels};
  const std::size_t pixels = static_cast<std::size_t>(shape.height) * shape.width;
  // Goes to spare because the convolution's output, maps.input, may not overlap what it reads. A
  // red value of 255 becomes (255 - 122.782) / 255, about 0.52, and 0 becomes about -0.48.
  for (std::size_t p = 0; p < pixels; ++p)
    for (std::int32_t c = 0; c < InputChannels; ++c)
      maps.spare[p * InputChannels + c] = (input[p * InputChannels + c] - MeanRgb[c]) / 255.0f;
  Network_Convolution(maps.spare, shape, model.firstFilters, model.firstBias, FirstKernel, FirstChannels,
                      Stride, NetworkPadding::Same, maps.input);
  shape = Network_OutputShape(shape, FirstKernel, Stride, NetworkPadding::Same, FirstChannels);
  Network_Relu(maps.input, NetworkShape_Count(shape));

  for (std::int32_t block = 0; block < ReductionCount; ++block) {
    shape = RunReduction(model.reductions[block], maps, shape, block > 0);
    // The block's result is the next block's input.
    float *const result = maps.output;
    maps.output = maps.input;
    maps.input = result;
    // Comes after the swap, so the main blocks work in place on the second block's result and may
    // overwrite maps.output.
    if (block == 1)
      for (const auto &main : model.main)
        RunMain(main, maps, shape);
  }

  const NetworkShape features = NetworkSeparableConvolution_Run(
      model.last, maps.input, shape, 1, maps.temporary, NetworkPointwiseMode::StoreRelu, maps.output);
  // The last map is 7 x 7, so the 7x7 window without padding fits once and gives 512 values,
  // exactly this array. A larger map could give more positions than it holds.
  float pooled[FeatureCount];
  Network_AveragePool(maps.output, features, AverageKernel, Stride, NetworkPadding::Valid, pooled);
  float gender[GenderCount];
  // The age is the dense layer's plain output; it is not clamped or activated here.
  Network_Dense(pooled, FeatureCount, model.ageWeights, model.ageBias, 1, &out->age);
  Network_Dense(pooled, FeatureCount, model.genderWeights, model.genderBias, GenderCount, gender);
  Network_Softmax(gender, GenderCount);
  out->male = gender[0];
  out->female = gender[1];
  return true;
}

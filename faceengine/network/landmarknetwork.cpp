/*
 * Turns a face crop into landmark coordinates, using weights that are decoded into a static float
 * array on the first run. Each run works in three equal maps cut from the caller's scratch: the
 * running sum of a block, a rectified copy of it, and working space for the layers. A block reads
 * the rectified map, builds its sum and leaves the rectified result for the next block; the last
 * result goes through the average pool and the dense layer. The model does not change after
 * loading, while the scratch is overwritten by each run.
 */
#include "faceengine/network/landmarknetwork.h"

#include <cstdint>
#include <cstdio>

#include "faceengine/network/convolution.h"
#include "faceengine/network/denselayer.h"
#include "faceengine/network/embeddedmodels.h"
#include "faceengine/network/networkparameters.h"
#include "faceengine/network/networkweights.h"
#include "faceengine/network/pooling.h"
#include "faceengine/network/separableconvolution.h"

// Four dense blocks, each halving the side (112 to 56, 28, 14, 7): a first convolution of stride 2,
// then three separable convolutions whose inputs are the ReLU of the sum of all earlier outputs of
// the block. A 7x7 average and a fully connected layer give the 136 coordinates.
namespace {

constexpr std::int32_t BlockCount = 4;
constexpr std::int32_t ConvolutionsPerBlock = 4;
constexpr std::int32_t BlockChannels[BlockCount] = {32, 64, 128, 256};
constexpr std::int32_t InputChannels = 3;
constexpr std::int32_t FirstKernel = 3;
constexpr std::int32_t FeatureCount = BlockChannels[BlockCount - 1];
constexpr std::int32_t OutputCount = 2 * LandmarkNetworkPointCount;
constexpr std::int32_t PoolKernel = 7;
constexpr std::int32_t PoolStride = 2;
// The mean colour the network was trained around, subtracted before scaling by 1 / 255.
constexpr float MeanRgb[InputChannels] = {122.782f, 117.001f, 104.298f};

// The largest feature map: the first block's output.
constexpr std::size_t MapFloats = static_cast<std::size_t>(LandmarkNetworkInputSide / 2) *
                                  (LandmarkNetworkInputSide / 2) * BlockChannels[0];
// One map each for sum, rectified and temporary in LandmarkNetwork_Run, every one 56 * 56 * 32 =
// 100352 floats long.
constexpr std::size_t ScratchMaps = 3;
constexpr std::size_t ScratchAlignment = 32;

// Adds up, at compile time, the padded sizes of the tensors LoadModel takes. The two must change
// together: a tensor missing here leaves g_parameters too small and makes the load fail.
constexpr std::size_t ParameterFloats() {
  std::size_t floats =
      NetworkParameters_Footprint(FirstKernel * FirstKernel * InputChannels * BlockChannels[0]) +
      NetworkParameters_Footprint(BlockChannels[0]);
  for (std::int32_t block = 0; block < BlockCount; ++block) {
    const std::int32_t channels = BlockChannels[block];
    // Block 0 opens with the full convolution counted above; a later block opens with a separable
    // one that widens the channels, such as 32 to 64.
    if (block > 0)
      floats += NetworkSeparableConvolution_Footprint(BlockChannels[block - 1], channels);
    floats += (ConvolutionsPerBlock - 1) * NetworkSeparableConvolution_Footprint(channels, channels);
  }
  return floats + NetworkParameters_Footprint(static_cast<std::size_t>(FeatureCount) * OutputCount) +
         NetworkParameters_Footprint(OutputCount);
}

struct LandmarkModel {
  // While this is false the pointers may be null, so it has to be tested before they are used.
  bool valid;
  const float *firstFilters;
  const float *firstBias;
  // [block][convolution]; the first block's first convolution is the full one above.
  NetworkSeparableConvolution layers[BlockCount][ConvolutionsPerBlock];
  const float *denseWeights;
  const float *denseBias;
};

// Written once, while the model below is built, and only read after.
alignas(32) float g_parameters[ParameterFloats()];

// Takes each tensor by name and shape without checking the single results, because parameters
// remembers a failure until the check at the end.
LandmarkModel LoadModel() {
  LandmarkModel model{};
  NetworkWeights weights;
  const NetworkWeightsStatus status = weights.Read(LandmarkModelBytes, LandmarkModelByteCount);
  if (status != NetworkWeightsStatus::Ok) {
    std::fprintf(stderr, "Landmark network: the built-in weights cannot be read: %s\n",
                 NetworkWeights_StatusText(status));
    return model;
  }
  NetworkParameters parameters(weights, g_parameters, ParameterFloats());
  model.firstFilters =
      parameters.Take("dense0/conv0/filters", {FirstKernel, FirstKernel, InputChannels, BlockChannels[0]});
  model.firstBias = parameters.Take("dense0/conv0/bias", {BlockChannels[0]});
  char prefix[32];
  for (std::int32_t block = 0; block < BlockCount; ++block) {
    // Block 0 starts at 1 because its first convolution is already taken, which also keeps
    // BlockChannels[block - 1] from reading index -1.
    for (std::int32_t conv = block == 0 ? 1 : 0; conv < ConvolutionsPerBlock; ++conv) {
      std::snprintf(prefix, sizeof prefix, "dense%d/conv%d", static_cast<int>(block), static_cast<int>(conv));
      const std::int32_t inputs = conv == 0 ? BlockChannels[block - 1] : BlockChannels[block];
      model.layers[block][conv] =
          NetworkSeparableConvolution_Take(parameters, prefix, inputs, BlockChannels[block]);
    }
  }
  model.denseWeights = parameters.Take("fc/weights", {FeatureCount, OutputCount});
  model.denseBias = parameters.Take("fc/bias", {OutputCount});
  // The first convolution has 2 tensors, the 15 separable ones 3 each and the dense layer 2, so 49
  // in all. Requiring equality also rejects a file with extra tensors, which no Take would notice.
  model.valid =
      !parameters.Failed() && weights.TensorCount() == 2 + 3 * (BlockCount * ConvolutionsPerBlock - 1) + 2;
  if (!model.valid)
    std::fprintf(stderr, "Landmark network: the built-in weights do not fit the network\n");
  return model;
}

// A function-local static is built once, even when several threads arrive together; a failed load
// is kept too and not tried again.
const LandmarkModel &Model() {
  static const LandmarkModel model = LoadModel();
  return model;
}

void CopyRelu(const float *from, std::size_t count, float *to) {
  for (std::size_t i = 0; i < count; ++i)
    to[i] = from[i] > 0.0f ? from[i] : 0.0f;
}

} // namespace

std::size_t LandmarkNetwork_ScratchBytes() {
  return ScratchMaps * MapFloats * sizeof(float) + ScratchAlignment;
}

bool LandmarkNetwork_Run(const float *input, float *out, void *scratch) {
  const LandmarkModel &model = Model();
  if (!model.valid)
    return false;
  const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(scratch);
  // Rounds up to a multiple of 32: address 100 becomes 131 / 32 * 32 = 128. At most 31 bytes are
  // lost, which the extra ScratchAlignment covers. MapFloats is a multiple of 8, so the other two
  // maps are aligned as well.
  float *const sum =
      reinterpret_cast<float *>((address + ScratchAlignment - 1) / ScratchAlignment * ScratchAlignment);
  float *const rectified = sum + MapFloats;
  float *const temporary = rectified + MapFloats;

  NetworkShape shape{LandmarkNetworkInputSide, LandmarkNetworkInputSide, InputChannels};
  const std::size_t pixels = static_cast<std::size_t>(shape.height) * shape.width;
  // The normalised input borrows the rectified map, where its 112 * 112 * 3 = 37632 floats fit. It
  // keeps its negative values.
  for (std::size_t p = 0; p < pixels; ++p)
    for (std::int32_t c = 0; c < InputChannels; ++c)
      rectified[p * InputChannels + c] = (input[p * InputChannels + c] - MeanRgb[c]) / 255.0f;

  for (std::int32_t block = 0; block < BlockCount; ++block) {
    // The block's first output, through ReLU, starts the running sum of its outputs.
    if (block == 0) {
      Network_Convolution(rectified, shape, model.firstFilters, model.firstBias, FirstKernel,
                          BlockChannels[0], 2, NetworkPadding::Same, sum);
      shape = Network_OutputShape(shape, FirstKernel, 2, NetworkPadding::Same, BlockChannels[0]);
      Network_Relu(sum, NetworkShape_Count(shape));
    } else {
      shape = NetworkSeparableConvolution_Run(model.layers[block][0], rectified, shape, 2, temporary,
                                              NetworkPointwiseMode::StoreRelu, sum);
    }
    // Shrinks by half with each block: 100352, 50176, 25088, then 12544 floats, so the maps sized
    // for the first block hold them all.
    const std::size_t count = NetworkShape_Count(shape);
    for (std::int32_t conv = 1; conv < ConvolutionsPerBlock; ++conv) {
      // The first output is already rectified, so the second convolution reads the sum itself.
      const float *layerInput = sum;
      if (conv > 1) {
        // The ReLU goes to a copy because later outputs must be added to the unclamped sum.
        CopyRelu(sum, count, rectified);
        layerInput = rectified;
      }
      NetworkSeparableConvolution_Run(model.layers[block][conv], layerInput, shape, 1, temporary,
                                      NetworkPointwiseMode::Accumulate, sum);
    }
    CopyRelu(sum, count, rectified);
  }

  // A 7x7 window on the final 7x7 map fits once, leaving one average per channel: the 256 values
  // the dense layer expects.
  Network_AveragePool(rectified, shape, PoolKernel, PoolStride, NetworkPadding::Valid, temporary);
  Network_Dense(temporary, FeatureCount, model.denseWeights, model.denseBias, OutputCount, out);
  return true;
}

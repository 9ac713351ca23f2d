#include "faceengine/network/tinyfacenetwork.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "faceengine/network/convolution.h"
#include "faceengine/network/embeddedmodels.h"
#include "faceengine/network/networkparameters.h"
#include "faceengine/network/networkweights.h"
#include "faceengine/network/pooling.h"
#include "faceengine/network/separableconvolution.h"

namespace {

constexpr std::int32_t InputChannels = 3;
constexpr std::int32_t FirstKernel = 3;
constexpr std::int32_t SeparableCount = 5;
constexpr std::int32_t Channels[SeparableCount + 1] = {16, 32, 64, 128, 256, 512};
constexpr std::int32_t AnchorCount = 5;
constexpr std::int32_t BoxValues = 5;
constexpr std::int32_t OutputChannels = AnchorCount * BoxValues;
constexpr float Anchors[AnchorCount][2] = {{1.603231f, 2.094468f},
                                           {6.041143f, 7.080126f},
                                           {2.882459f, 3.518061f},
                                           {4.266906f, 5.178857f},
                                           {9.041765f, 10.66308f}};
constexpr float MeanRgb[InputChannels] = {117.001f, 114.697f, 97.404f};
constexpr float LeakySlope = 0.1f;
constexpr float SuppressOverlap = 0.4f;
// Quarters of the first convolution's map: half of it for the largest output of a later layer (the
// first separable layer's), then a quarter for the pooled maps and one for the normalised input and the
// depthwise results. The first convolution's own output goes two rows at a time and takes little.
constexpr std::size_t ScratchQuarters = 4;
constexpr std::size_t ScratchAlignment = 32;

struct TinyFaceModel {
  bool valid;
  const float *firstFilters;
  const float *firstBias;
  NetworkSeparableConvolution separable[SeparableCount];
  const float *lastFilters;
  const float *lastBias;
};

constexpr std::size_t ParameterFloats() {
  std::size_t floats = NetworkParameters_Footprint(FirstKernel * FirstKernel * InputChannels * Channels[0]) +
                       NetworkParameters_Footprint(Channels[0]);
  for (std::int32_t i = 0; i < SeparableCount; ++i)
    floats += NetworkSeparableConvolution_Footprint(Channels[i], Channels[i + 1]);
  return floats + NetworkParameters_Footprint(std::size_t(Channels[SeparableCount]) * OutputChannels) +
         NetworkParameters_Footprint(OutputChannels);
}

alignas(32) float g_parameters[ParameterFloats()];

TinyFaceModel LoadModel() {
  TinyFaceModel model{};
  NetworkWeights weights;
  const NetworkWeightsStatus status = weights.Read(TinyFaceModelBytes, TinyFaceModelByteCount);
  if (status != NetworkWeightsStatus::Ok) {
    std::fprintf(stderr, "Tiny face network: the built-in weights cannot be read: %s\n",
                 NetworkWeights_StatusText(status));
    return model;
  }
  NetworkParameters parameters(weights, g_parameters, ParameterFloats());
  model.firstFilters =
      parameters.Take("conv0/filters", {FirstKernel, FirstKernel, InputChannels, Channels[0]});
  model.firstBias = parameters.Take("conv0/bias", {Channels[0]});
  char name[32];
  for (std::int32_t i = 0; i < SeparableCount; ++i) {
    std::snprintf(name, sizeof name, "conv%d", static_cast<int>(i + 1));
    model.separable[i] = NetworkSeparableConvolution_Take(parameters, name, Channels[i], Channels[i + 1]);
  }
  model.lastFilters = parameters.Take("conv8/filters", {1, 1, Channels[SeparableCount], OutputChannels});
  model.lastBias = parameters.Take("conv8/bias", {OutputChannels});
  model.valid = !parameters.Failed() && weights.TensorCount() == 3 * SeparableCount + 4;
  if (!model.valid)
    std::fprintf(stderr, "Tiny face network: the built-in weights do not fit the network\n");
  return model;
}

const TinyFaceModel &Model() {
  static const TinyFaceModel model = LoadModel();
  return model;
}

void Leaky(float *values, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    // The same as the choice by sign for a slope below 1, without a branch.
    values[i] = std::max(values[i], values[i] * LeakySlope);
}

float Sigmoid(float v) {
  return 1.0f / (1.0f + std::exp(-v));
}

float Overlap(const TinyFaceBox &a, const TinyFaceBox &b) {
  const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
  const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
  if (w <= 0 || h <= 0)
    return 0;
  const float both = w * h;
  return both / (a.width * a.height + b.width * b.height - both);
}

// The first convolution's output, (side - 2)^2 x 16, is the largest map; the first separable layer's
// output fits half of it, every later map and the normalised input a quarter.
std::size_t MapFloats(std::int32_t width, std::int32_t height) {
  return std::size_t(width) * std::size_t(height) * std::size_t(Channels[0]);
}

} // namespace

std::size_t TinyFaceNetwork_ScratchBytes(std::int32_t side) {
  return ScratchQuarters * MapFloats(side, side) / 4 * sizeof(float) + ScratchAlignment;
}

std::int32_t TinyFaceNetwork_Run(const float *input, std::int32_t side, float minScore, void *scratch,
                                 TinyFaceBox *boxes, std::int32_t capacity) {
  return TinyFaceNetwork_RunRect(input, side, side, minScore, scratch, boxes, capacity);
}

std::int32_t TinyFaceNetwork_RunRect(const float *input, std::int32_t width, std::int32_t height,
                                     float minScore, void *scratch, TinyFaceBox *boxes,
                                     std::int32_t capacity) {
  const TinyFaceModel &model = Model();
  auto supported = [](std::int32_t v) {
    return v >= TinyFaceNetworkCellSide && v <= TinyFaceNetworkMaxSide && v % TinyFaceNetworkCellSide == 0;
  };
  if (!model.valid || !supported(width) || !supported(height))
    return -1;
  const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(scratch);
  float *const base =
      reinterpret_cast<float *>((address + ScratchAlignment - 1) / ScratchAlignment * ScratchAlignment);
  const std::size_t mapFloats = MapFloats(width, height);
  float *a = base, *b = base + mapFloats / 2, *temporary = b + mapFloats / 4;

  NetworkShape shape{height, width, InputChannels};
  const std::size_t pixels = std::size_t(width) * std::size_t(height);
  // Four pixels' channels at a time, against the means repeated as often: one loop the compiler
  // vectorises, each value worked out as before.
  constexpr std::size_t Block = 4 * InputChannels;
  float means[Block];
  for (std::size_t i = 0; i < Block; ++i)
    means[i] = MeanRgb[i % InputChannels];
  const std::size_t values = pixels * InputChannels, whole = values / Block * Block;
  for (std::size_t i = 0; i < whole; i += Block)
    for (std::size_t k = 0; k < Block; ++k)
      temporary[i + k] = (input[i + k] - means[k]) / 255.0f;
  for (std::size_t i = whole; i < values; ++i)
    temporary[i] = (input[i] - MeanRgb[i % InputChannels]) / 255.0f;
  // The first convolution and its pool go two output rows at a time, so that its map, the largest of
  // all, never leaves the cache: a valid convolution's rows and a pool's pairs of rows depend on their
  // own input rows only.
  const NetworkShape convolved =
      Network_OutputShape(shape, FirstKernel, 1, NetworkPadding::Valid, Channels[0]);
  const NetworkShape pooled = Network_OutputShape(convolved, 2, 2, NetworkPadding::Same, Channels[0]);
  const std::size_t inputRow = std::size_t(shape.width) * InputChannels;
  const std::size_t pooledRow = std::size_t(pooled.width) * Channels[0];
  for (std::int32_t row = 0; row < pooled.height; ++row) {
    const std::int32_t rows = std::min(2, convolved.height - 2 * row);
    const NetworkShape slab{rows + FirstKernel - 1, shape.width, InputChannels};
    Network_Convolution(temporary + std::size_t(2 * row) * inputRow, slab, model.firstFilters,
                        model.firstBias, FirstKernel, Channels[0], 1, NetworkPadding::Valid, a);
    Network_MaxPool(a, NetworkShape{rows, convolved.width, Channels[0]}, 2, 2, NetworkPadding::Same,
                    b + std::size_t(row) * pooledRow);
  }
  shape = convolved;
  // Each activation is followed by a max pool; the leaky activation rises with its input, so it is
  // taken after the pool, on a quarter of the values, with the same result.
  for (std::int32_t i = 0; i < SeparableCount; ++i) {
    if (i > 0)
      Network_MaxPool(a, shape, 2, 2, NetworkPadding::Same, b);
    shape = Network_OutputShape(shape, 2, 2, NetworkPadding::Same, shape.channels);
    Leaky(b, NetworkShape_Count(shape));
    shape = NetworkSeparableConvolution_Run(model.separable[i], b, shape, 1, temporary,
                                            NetworkPointwiseMode::Store, a);
  }
  // The last pool keeps the side: a 2x2 window of stride 1, padded after.
  Network_MaxPool(a, shape, 2, 1, NetworkPadding::Same, b);
  Leaky(b, NetworkShape_Count(shape));
  Network_Convolution(b, shape, model.lastFilters, model.lastBias, 1, OutputChannels, 1,
                      NetworkPadding::Valid, a);

  const std::int32_t rows = shape.height, columns = shape.width;
  std::int32_t count = 0;
  TinyFaceBox *found = reinterpret_cast<TinyFaceBox *>(b);
  const std::int32_t most = std::int32_t(std::min<std::size_t>(
      std::size_t(rows) * columns * AnchorCount, mapFloats / 4 * sizeof(float) / sizeof(TinyFaceBox)));
  const float cell = float(width) / float(columns);
  for (std::int32_t row = 0; row < rows; ++row)
    for (std::int32_t col = 0; col < columns; ++col)
      for (std::int32_t k = 0; k < AnchorCount; ++k) {
        const float *v = a + (std::size_t(row) * columns + col) * OutputChannels + k * BoxValues;
        const float score = Sigmoid(v[4]);
        if (score <= minScore || count >= most)
          continue;
        const float cx = (float(col) + Sigmoid(v[0])) * cell, cy = (float(row) + Sigmoid(v[1])) * cell;
        const float w = std::exp(v[2]) * Anchors[k][0] * cell, h = std::exp(v[3]) * Anchors[k][1] * cell;
        found[count++] = {cx - w / 2, cy - h / 2, w, h, score};
      }
  std::sort(found, found + count,
            [](const TinyFaceBox &x, const TinyFaceBox &y) { return x.score > y.score; });
  std::int32_t kept = 0;
  for (std::int32_t i = 0; i < count && kept < capacity; ++i) {
    bool suppressed = false;
    for (std::int32_t j = 0; j < kept && !suppressed; ++j)
      suppressed = Overlap(found[i], boxes[j]) > SuppressOverlap;
    if (!suppressed)
      boxes[kept++] = found[i];
  }
  return kept;
}

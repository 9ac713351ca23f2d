#include "faceengine/network/tinyfacenetwork.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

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

// Floats rounded up to whole 32-byte blocks, so that every part of the scratch starts aligned.
std::size_t Aligned(std::size_t floats) {
  constexpr std::size_t Block = ScratchAlignment / sizeof(float);
  return (floats + Block - 1) / Block * Block;
}

// Where the parts of a run's scratch lie, in floats from its aligned start. The separable layers before
// the last one go two of their rows at a time straight into their pooled maps, and the first one reads
// the first convolution's pooled rows as they are made, a few at a time: the largest maps of the
// network (the first convolution's and the first separable layer's) are never held whole. Two maps
// take turns as input and output; the last layer and the boxes use the first one's room.
struct ScratchLayout {
  NetworkShape input, convolved, pooled[SeparableCount], last, output;
  // The normalised input rows of two convolved rows, and those rows.
  std::size_t slab, convolvedRows;
  // Up to four of the first convolution's pooled rows: those two rows of the first separable layer read.
  std::size_t window;
  // Two rows of a separable layer's depthwise result and of its output.
  std::size_t depthwiseRows, layerRows;
  // The maps of turns 1, 3 (and the last layer) and 2, 4.
  std::size_t odd, even;
  // The last layer: depthwise result, output, pooled, then the network's output and its boxes.
  std::size_t lastDepthwise, lastLayer, lastPooled, lastOutput, boxes;
  std::size_t total;
};

ScratchLayout Layout(std::int32_t width, std::int32_t height) {
  ScratchLayout l{};
  l.input = NetworkShape{height, width, InputChannels};
  l.convolved = Network_OutputShape(l.input, FirstKernel, 1, NetworkPadding::Valid, Channels[0]);
  // pooled[i]: the input of separable layer i.
  l.pooled[0] = Network_OutputShape(l.convolved, 2, 2, NetworkPadding::Same, Channels[0]);
  std::size_t depthwiseRows = 0, layerRows = 0;
  for (std::int32_t i = 0; i + 1 < SeparableCount; ++i) {
    const NetworkShape layer =
        Network_OutputShape(l.pooled[i], NetworkSeparableKernel, 1, NetworkPadding::Same, Channels[i + 1]);
    l.pooled[i + 1] = Network_OutputShape(layer, 2, 2, NetworkPadding::Same, Channels[i + 1]);
    depthwiseRows = std::max(depthwiseRows, 2 * std::size_t(l.pooled[i].width) * std::size_t(Channels[i]));
    layerRows = std::max(layerRows, 2 * std::size_t(layer.width) * std::size_t(Channels[i + 1]));
  }
  l.last = Network_OutputShape(l.pooled[SeparableCount - 1], NetworkSeparableKernel, 1, NetworkPadding::Same,
                               Channels[SeparableCount]);
  l.output = NetworkShape{l.last.height, l.last.width, OutputChannels};
  std::size_t at = 0;
  auto take = [&at](std::size_t floats) {
    const std::size_t start = at;
    at += Aligned(floats);
    return start;
  };
  l.slab = take(std::size_t(FirstKernel + 1) * std::size_t(width) * InputChannels);
  l.convolvedRows = take(2 * std::size_t(l.convolved.width) * Channels[0]);
  l.window = take(4 * std::size_t(l.pooled[0].width) * Channels[0]);
  l.depthwiseRows = take(depthwiseRows);
  l.layerRows = take(layerRows);
  const std::size_t boxFloats =
      NetworkShape_Count(l.output) / OutputChannels * AnchorCount * (sizeof(TinyFaceBox) / sizeof(float));
  const std::size_t tail = Aligned(NetworkShape_Count(l.pooled[SeparableCount - 1])) +
                           2 * Aligned(NetworkShape_Count(l.last)) + Aligned(NetworkShape_Count(l.output)) +
                           Aligned(boxFloats);
  l.odd = take(std::max({NetworkShape_Count(l.pooled[1]), NetworkShape_Count(l.pooled[3]), tail}));
  l.even = take(std::max(NetworkShape_Count(l.pooled[2]), NetworkShape_Count(l.pooled[4])));
  l.lastDepthwise = l.odd;
  l.lastLayer = l.lastDepthwise + Aligned(NetworkShape_Count(l.pooled[SeparableCount - 1]));
  l.lastPooled = l.lastLayer + Aligned(NetworkShape_Count(l.last));
  l.lastOutput = l.lastPooled + Aligned(NetworkShape_Count(l.last));
  l.boxes = l.lastOutput + Aligned(NetworkShape_Count(l.output));
  l.total = at;
  return l;
}

// Normalises count input values in place, each as (v - mean) / 255; they start on a whole pixel.
void Normalise(float *values, std::size_t count) {
  // Four pixels' channels at a time, against the means repeated as often: one loop the compiler
  // vectorises, each value worked out as before.
  constexpr std::size_t Block = 4 * InputChannels;
  float means[Block];
  for (std::size_t i = 0; i < Block; ++i)
    means[i] = MeanRgb[i % InputChannels];
  const std::size_t whole = count / Block * Block;
  for (std::size_t i = 0; i < whole; i += Block)
    for (std::size_t k = 0; k < Block; ++k)
      values[i + k] = (values[i + k] - means[k]) / 255.0f;
  for (std::size_t i = whole; i < count; ++i)
    values[i] = (values[i] - MeanRgb[i % InputChannels]) / 255.0f;
}

// A whole input in memory, read a row at a time.
struct WholeInput {
  const float *values;
  std::int32_t width;
};

void wholeInputRow(void *context, std::int32_t y, float *out) {
  const auto *input = static_cast<const WholeInput *>(context);
  const std::size_t row = std::size_t(input->width) * InputChannels;
  std::copy(input->values + std::size_t(y) * row, input->values + std::size_t(y + 1) * row, out);
}

} // namespace

std::size_t TinyFaceNetwork_ScratchBytes(std::int32_t side) {
  return Layout(side, side).total * sizeof(float) + ScratchAlignment;
}

std::int32_t TinyFaceNetwork_Run(const float *input, std::int32_t side, float minScore, void *scratch,
                                 TinyFaceBox *boxes, std::int32_t capacity) {
  return TinyFaceNetwork_RunRect(input, side, side, minScore, scratch, boxes, capacity);
}

std::int32_t TinyFaceNetwork_RunRect(const float *input, std::int32_t width, std::int32_t height,
                                     float minScore, void *scratch, TinyFaceBox *boxes,
                                     std::int32_t capacity) {
  WholeInput whole{input, width};
  return TinyFaceNetwork_RunRows(&wholeInputRow, &whole, width, height, minScore, scratch, boxes, capacity);
}

std::int32_t TinyFaceNetwork_RunRows(TinyFaceInputRow readRow, void *context, std::int32_t width,
                                     std::int32_t height, float minScore, void *scratch, TinyFaceBox *boxes,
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
  const ScratchLayout l = Layout(width, height);
  float *const slab = base + l.slab, *const convolvedRows = base + l.convolvedRows;
  float *const window = base + l.window, *const depthwiseRows = base + l.depthwiseRows;
  float *const layerRows = base + l.layerRows;
  float *const maps[2] = {base + l.odd, base + l.even};

  // The first convolution and its pool go two convolved rows at a time, from their input rows read
  // and normalised as they are needed: a valid convolution's rows and a pool's pairs of rows depend on
  // their own input rows only. The leaky activation rises with its input, so it is taken after the
  // pool, on a quarter of the values, with the same result.
  const NetworkShape first = l.pooled[0];
  const std::size_t firstRow = std::size_t(first.width) * Channels[0];
  auto makeFirstRow = [&](std::int32_t row, float *out) {
    const std::int32_t rows = std::min(2, l.convolved.height - 2 * row);
    const std::size_t inputRow = std::size_t(width) * InputChannels;
    for (std::int32_t i = 0; i < rows + FirstKernel - 1; ++i)
      readRow(context, 2 * row + i, slab + std::size_t(i) * inputRow);
    Normalise(slab, std::size_t(rows + FirstKernel - 1) * inputRow);
    const NetworkShape part{rows + FirstKernel - 1, width, InputChannels};
    Network_Convolution(slab, part, model.firstFilters, model.firstBias, FirstKernel, Channels[0], 1,
                        NetworkPadding::Valid, convolvedRows);
    Network_MaxPool(convolvedRows, NetworkShape{rows, l.convolved.width, Channels[0]}, 2, 2,
                    NetworkPadding::Same, out);
    Leaky(out, firstRow);
  };
  // The first separable layer, two of its rows (one pooled row) at a time, from a window of the first
  // pooled rows they read, kept from one pair to the next.
  std::int32_t windowFirst = 0, windowEnd = 0;
  for (std::int32_t q = 0; q < l.pooled[1].height; ++q) {
    const std::int32_t needFirst = std::max(0, 2 * q - 1), needEnd = std::min(first.height, 2 * q + 3);
    if (needFirst > windowFirst) {
      const std::int32_t kept = std::max(0, windowEnd - needFirst);
      std::memmove(window, window + std::size_t(needFirst - windowFirst) * firstRow,
                   std::size_t(kept) * firstRow * sizeof(float));
      windowFirst = needFirst;
      windowEnd = std::max(windowEnd, windowFirst);
    }
    for (; windowEnd < needEnd; ++windowEnd)
      makeFirstRow(windowEnd, window + std::size_t(windowEnd - windowFirst) * firstRow);
    float *out = maps[0] + std::size_t(q) * l.pooled[1].width * Channels[1];
    NetworkSeparableConvolution_RunPooledRows(model.separable[0], window, first, windowFirst, q, 1,
                                              depthwiseRows, layerRows, out);
    Leaky(out, std::size_t(l.pooled[1].width) * Channels[1]);
  }
  // The later layers but the last from whole pooled maps, taking turns, each straight into the next.
  for (std::int32_t i = 1; i + 1 < SeparableCount; ++i) {
    const float *in = maps[(i - 1) % 2];
    float *out = maps[i % 2];
    NetworkSeparableConvolution_RunPooledRows(model.separable[i], in, l.pooled[i], 0, 0,
                                              l.pooled[i + 1].height, depthwiseRows, layerRows, out);
    Leaky(out, NetworkShape_Count(l.pooled[i + 1]));
  }
  // The last layer keeps the side: its pool is a 2x2 window of stride 1, padded after.
  NetworkShape shape = NetworkSeparableConvolution_Run(
      model.separable[SeparableCount - 1], maps[(SeparableCount - 2) % 2], l.pooled[SeparableCount - 1], 1,
      base + l.lastDepthwise, NetworkPointwiseMode::Store, base + l.lastLayer);
  float *const pooledLast = base + l.lastPooled, *const a = base + l.lastOutput;
  Network_MaxPool(base + l.lastLayer, shape, 2, 1, NetworkPadding::Same, pooledLast);
  Leaky(pooledLast, NetworkShape_Count(shape));
  Network_Convolution(pooledLast, shape, model.lastFilters, model.lastBias, 1, OutputChannels, 1,
                      NetworkPadding::Valid, a);

  const std::int32_t rows = shape.height, columns = shape.width;
  std::int32_t count = 0;
  TinyFaceBox *found = reinterpret_cast<TinyFaceBox *>(base + l.boxes);
  const std::int32_t most = std::int32_t(std::size_t(rows) * columns * AnchorCount);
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

#pragma once

#include <cstddef>
#include <cstdint>

// The tiny face detector network: a square RGB picture in, scored face boxes out. Five separable
// convolutions after a first convolution, each followed by a 2x2 max pool, end in a grid of cells of
// 32 input pixels, each proposing five boxes around its anchors.
constexpr std::int32_t TinyFaceNetworkCellSide = 32;
constexpr std::int32_t TinyFaceNetworkMaxSide = 608;

struct TinyFaceBox {
  // In the input's pixels.
  float x, y, width, height;
  float score;
};

// Bytes of scratch memory a run on a side of that many pixels needs (a multiple of 32, at most 608).
std::size_t TinyFaceNetwork_ScratchBytes(std::int32_t side);

// input: side x side x 3 floats, interleaved R, G, B, 0..255. Writes the boxes scoring above minScore
// after non-maximum suppression (overlap above 0.4 of the union), best first, at most capacity of them;
// returns their count, or -1 when the side is not supported or the built-in model could not be read.
std::int32_t TinyFaceNetwork_Run(const float *input, std::int32_t side, float minScore, void *scratch,
                                 TinyFaceBox *boxes, std::int32_t capacity);

// The same on a picture of width x height (each a multiple of 32, at most 608), in rows of width pixels;
// the scratch of a square of the larger side serves it. A picture padded below or right to a square
// with black gives other scores near its far edge, where the padding enters the cells.
std::int32_t TinyFaceNetwork_RunRect(const float *input, std::int32_t width, std::int32_t height,
                                     float minScore, void *scratch, TinyFaceBox *boxes,
                                     std::int32_t capacity);

// Writes row y of a network input (width x 3 floats, interleaved R, G, B, 0..255) into out.
using TinyFaceInputRow = void (*)(void *context, std::int32_t y, float *out);

// The same with the input's rows given one at a time by row (each perhaps more than once, in rising
// order), so that the caller need not hold the whole input.
std::int32_t TinyFaceNetwork_RunRows(TinyFaceInputRow row, void *context, std::int32_t width,
                                     std::int32_t height, float minScore, void *scratch, TinyFaceBox *boxes,
                                     std::int32_t capacity);

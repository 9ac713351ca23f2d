#pragma once

#include "engines/noise/noiserows.h"
#include "engines/noise/noiseworkspace.h"

namespace vtlnoise {

// The search for heavy noise. Luma on blocks of 2 x 2 pixels: the weights come from the 4 x 4 patch about a
// block, computed once for its four pixels, while every pixel averages its own neighbours. Where noise is
// heavy, a 3 x 3 patch's distance is mostly noise: the larger patch tells texture from noise more surely,
// so sharing its weights costs no detail. Colour: the edge-aware mean's window as a pass along rows and one
// across them, twelve taps a pixel in place of thirty-five.
// Searches the chunk of width w whose planes y, cb, cr and guide are loaded, for the tile's own rows, as the
// per-pixel search does; `tables` give the levels (its patch is set here). blockRowSums then gives own row
// r's sums.
// With `halfChroma`, the colour is smoothed on the blocks' means instead (the noise that lives at half size):
// the same two passes with taps one block apart, whose means the pixels take bilinearly.
void searchBlocks(const RowSource &src, LevelTables tables, ChromaScale chroma, const NoiseRows &rows,
                  Workspace &ws, int w);
// Row r's luma sums as pixels (out[0] sums, out[1] weights, out[2] largest weights) and, unless the colour
// is left as it is, its colour sums (out[3] blue, out[4] red, out[5] weights); each out row holds
// roundUp(w) values.
void blockRowSums(const RowSource &src, const NoiseRows &rows, Workspace &ws, int w, int r, ChromaScale chroma,
                  float *const *out);

// Rows a pixel of the block search depends on above and below it: a block's patch reaches one row beyond
// the block's two; the colour at half size reaches three rows of blocks for its taps and one for its
// upsampling.
constexpr int kBlockReach = 5;
constexpr int kHalfChromaReach = 8;

} // namespace vtlnoise

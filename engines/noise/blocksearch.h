#pragma once

#include "engines/noise/noiserows.h"
#include "engines/noise/noiseworkspace.h"

namespace vtlnoise {

// The search for heavy noise. Luma on blocks of 2 x 2 pixels: the weights come from the 4 x 4 patch about a
// block, computed once for its four pixels, while every pixel averages its own neighbours. Where noise is
// heavy, a 3 x 3 patch's distance is mostly noise: the larger patch tells texture from noise more surely,
// so sharing its weights costs no detail. Colour: the edge-aware mean's window as a pass along rows and one
// across them, twelve taps a pixel in place of thirty-five.
// Fills, for the chunk of width w whose planes y, cb, cr and guide are loaded, the luma sums (acc, wsum,
// wmax) and, when `chroma`, the colour sums (sumB, sumR, sumW) of the tile's own rows, as the per-pixel
// search does; `tables` give the levels (its patch is set here).
void searchBlocks(const RowSource &src, LevelTables tables, bool chroma, const NoiseRows &rows, Workspace &ws,
                  int w);

// Rows a pixel of the block search depends on above and below it: a block's patch reaches one row beyond
// the block's two.
constexpr int kBlockReach = 5;

} // namespace vtlnoise

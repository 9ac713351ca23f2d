#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// One horizontal band of the noise step: its own rows, and the rows below it that it filters only
// as context for the seam with the next band.
struct NoiseBand {
  int firstRow = 0;
  int ownRows = 0;
  int contextRows = 0; // 16, or 0 for the last band
};

// Rows shared by two neighbouring bands and cross-faded.
constexpr int kNoiseSeamRows = 16;

// The bands a picture of `height` rows is cut into; empty when the whole picture goes in one call
// (fewer than 256 rows).
std::vector<NoiseBand> noiseBands(int height);

// The picture the noise step filters in place; 3 or 4 samples per pixel, alpha last.
struct NoiseBandPicture {
  std::uint8_t *pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
  bool is16 = false;
  bool hasAlpha = false;
};

// Filters rows (the first of rowCount rows of `stride` bytes) in place; 0 when done.
using NoiseBandCall = std::function<int(std::uint8_t *rows, int rowCount)>;

// Runs `call` over the picture cut into bands, one thread per band, each band on its own rows with
// 16 rows of context below as they were before any band ran, and sews each seam with a 16-row
// cross-fade of the colour samples as soon as both of its bands are done. The bands run in place; only
// the seams' rows are copied. A picture too small for bands, or seam copies that cannot be allocated,
// gets one call. True when the bands ran, or when the single call answered 0.
bool filterInNoiseBands(const NoiseBandPicture &picture, const NoiseBandCall &call);

#pragma once

#include "engines/noise/noiseprofile.h"
#include "engines/noise/noiserows.h"
#include "engines/common/pixelaccess.h"

namespace vtlnoise {

struct FilterSettings {
  int strength = 50;        // 0..100: how much smoothing
  int detail = 5;           // 0..10: the share of removed texture that is given back
  float chromaBoost = 1.0f; // chroma smoothing relative to luma
  // The inner loops' instruction path; every path gives the same bytes, a path the processor lacks
  // falls back to the best it has.
  NoisePath path = NoisePath::Avx512;
  // Columns a worker filters at a time; 0 chooses them from the processors. Every width gives the same
  // bytes: it sets only the memory each worker holds.
  int chunkColumns = 0;
};

// Removes the noise the profile describes, in place: non-local means on luma, an edge-aware
// wide smoothing of the colour differences. A pixel depends only on the pixels up to
// kFilterReach rows away (and pixels beyond a picture edge row are never averaged in), so bands
// cut with that much context below them agree with one call in all but the seam rows.
// Alpha samples are not touched; strength 0, or a profile without any noise level worth a search,
// changes nothing.
void filterNoise(const vtlengine::ImageView &image, const NoiseProfile &profile, const FilterSettings &settings);

// Rows: the colour at half size reaches three rows of blocks with its taps and one with its upsampling (on
// the pixels, the colour 4 rows from the taps and 1 from the smoothing).
constexpr int kFilterReach = 8;

} // namespace vtlnoise

// The noise filter's inner loops one element at a time: the path every processor runs.
#define VTL_NOISE_LANES 1
#define VTL_NOISE_ROWS kScalarNoiseRows
#include "engines/noise/noiserows.inc"

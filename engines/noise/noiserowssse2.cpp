// The noise filter's inner loops four elements at a time (SSE2, which every x86-64 processor has).
#if defined(__x86_64__)
#define VTL_NOISE_LANES 4
#else
#define VTL_NOISE_LANES 1
#endif
#define VTL_NOISE_ROWS kSse2NoiseRows
#include "engines/noise/noiserows.inc"

// The noise filter's inner loops sixteen elements at a time; this file alone is built with AVX-512, and the
// table is used only where the processor has it.
#if defined(__x86_64__)
#define VTL_NOISE_LANES 16
#else
#define VTL_NOISE_LANES 1
#endif
#define VTL_NOISE_ROWS kAvx512NoiseRows
#include "engines/noise/noiserows.inc"

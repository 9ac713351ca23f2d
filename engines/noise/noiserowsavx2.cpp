// The noise filter's inner loops eight elements at a time; this file alone is built with AVX2, and the
// table is used only where the processor has it.
#if defined(__x86_64__)
#define VTL_NOISE_LANES 8
#else
#define VTL_NOISE_LANES 1
#endif
#define VTL_NOISE_ROWS kAvx2NoiseRows
#include "engines/noise/noiserows.inc"

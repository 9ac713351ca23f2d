/*
 * Picks the table of inner loops for an instruction path, lowering a request above what the
 * processor runs to the best it has.
 */
#include "engines/noise/noiserows.h"

namespace vtlnoise {

extern const NoiseRows kScalarNoiseRows;
extern const NoiseRows kSse2NoiseRows;
extern const NoiseRows kAvx2NoiseRows;
extern const NoiseRows kAvx512NoiseRows;

NoisePath bestNoisePath() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
      __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq"))
    return NoisePath::Avx512;
  if (__builtin_cpu_supports("avx2"))
    return NoisePath::Avx2;
  return NoisePath::Sse2;
#else
  return NoisePath::Scalar;
#endif
}

const NoiseRows &noiseRows(NoisePath path) {
  // Detected on the first call and kept.
  static const NoisePath best = bestNoisePath();
  // Relies on the enum rising with width: Avx512 asked for where Avx2 is best compares 3 > 2 and
  // becomes Avx2.
  if (static_cast<int>(path) > static_cast<int>(best))
    path = best;
  switch (path) {
  case NoisePath::Avx512:
    return kAvx512NoiseRows;
  case NoisePath::Avx2:
    return kAvx2NoiseRows;
  case NoisePath::Sse2:
    return kSse2NoiseRows;
  default:
    return kScalarNoiseRows;
  }
}

} // namespace vtlnoise

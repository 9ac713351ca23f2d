#pragma once

namespace vtlnoise {

// The noise filter's inner loops, one set per instruction path. Every path does each element's
// arithmetic in the same order with the same operations (no fused multiply-add), so all give the same
// bytes; only the vector width differs. Each loop runs over n elements, n a multiple of kRowLanes, so
// callers size their rows with that slack.
constexpr int kRowLanes = 8;

enum class NoisePath { Scalar = 0, Sse2 = 1, Avx2 = 2 };

struct NoiseRows {
  // out = (a - b)^2
  void (*squaredDifference)(const float *a, const float *b, float *out, int n);
  // out[x] = d[x] + d[x + 1] + d[x + 2]
  void (*sum3)(const float *d, float *out, int n);
  // The patch distance of one search offset from three rows of horizontal sums, turned into a weight
  // and accumulated: sum += w * q, weights += w, largest = max(largest, w).
  void (*weigh)(const float *h0, const float *h1, const float *h2, const float *q, const float *offset,
                const float *invH2, float *sum, float *weights, float *largest, int n);
  // One tap of the edge-aware colour mean: a weight from the guide and (smoothed) colour steps between
  // the centre (g0, b0, r0) and the tap (g1, b1, r1), times the tap's spatial weight, accumulated over
  // the tap's colour differences (vb, vr).
  void (*chromaTap)(const float *g0, const float *g1, const float *b0, const float *b1, const float *r0,
                    const float *r1, const float *vb, const float *vr, const float *invG2, const float *invC2,
                    float spatial, float *sumB, float *sumR, float *weights, int n);
};

// The widest path this build and processor run.
NoisePath bestNoisePath();
// The loops of a path; a path the processor cannot run gives the best one it can.
const NoiseRows &noiseRows(NoisePath path);

} // namespace vtlnoise

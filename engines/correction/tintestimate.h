#pragma once

#include <array>

#include "engines/correction/engineprofile.h"

namespace vtlengine {

// The colour cast of the illuminant, estimated from the profile: the grey surfaces of the tonal bands
// and, where they leave it in doubt, the brightest value of each channel, in log-chromaticity.
struct CastEstimate {
  std::array<float, 3> illuminant{{1.0f, 1.0f, 1.0f}};  // linear, luminance 1
  float magnitude = 0.0f;   // log-chromaticity distance from neutral
  float confidence = 0.0f;  // 0..1: how far the two estimates agree
  float support = 0.0f;     // share of the grey pixels in the cluster the estimate came from
};

// The mean log-chromaticity (log red/green, log blue/green) of the greyest pixels of a tonal band
// (-1: all), the greyest `fraction` of those measured; false when too few were measured.
bool greyPixelEstimate(const ProfileStats &stats, int band, float fraction, double *u, double *v, double *count);

// The cluster of grey pixels nearest to neutral (a mean shift of width sigma from neutral) and the
// share of the grey pixels in it; false without grey pixels.
bool greyClusterEstimate(const ProfileStats &stats, double sigma, double *u, double *v, double *share);

CastEstimate estimateCast(const ProfileStats &stats);

// Detection threshold per tint mode (0 aggressive, 1 default, 2 conservative, 3 strongest).
float tintThreshold(int mode);

// The share of the cast (0..1) that a mode removes at scale 1: the one decision behind both the
// detection and the removal.
float castRemovalShare(const CastEstimate &e, int mode);

// Whether the mode would remove at least half of the cast.
bool tintDetected(const ProfileStats &stats, int mode);

// Linear-RGB matrix (row major) that removes the cast by a von Kries gain per channel, scaled
// by `amount` (0 nothing, 1 neutral, above 1 beyond); identity when nothing is to be removed.
std::array<float, 9> castRemovalMatrix(const ProfileStats &stats, int mode, float amount, bool *identity);

} // namespace vtlengine

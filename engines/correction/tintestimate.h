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

// What the cast estimate weighed, for the quality bench: each candidate's shift and confidence and the
// whites' denial of the one taken.
struct CastTrace {
  float greyU = 0.0f, greyV = 0.0f, greyConfidence = 0.0f, greyShare = 0.0f, bandAgreement = 0.0f;
  float topU = 0.0f, topV = 0.0f, topConfidence = 0.0f;
  float farConfidence = 0.0f;  // the whites leaning further than a light alone moves them
  float topBandU[3] = {0.0f, 0.0f, 0.0f}, topBandV[3] = {0.0f, 0.0f, 0.0f};  // band clusters nearest the tops'
  float blueClipped = 0.0f, redClipped = 0.0f, greenClipped = 0.0f;  // share of the picture at white, per channel
  float bandCount[3] = {0.0f, 0.0f, 0.0f};  // textured grey pixels per tonal band (0: too few)
  // Each band's grey cluster nearest to the estimate taken (neutral when the band has none).
  float bandU[3] = {0.0f, 0.0f, 0.0f}, bandV[3] = {0.0f, 0.0f, 0.0f};
  float agreedConfidence = 0.0f;
  float edgeConfidence = 0.0f;  // the mid-tones' far colour edge confirming the estimate
  float skinConfidence = 0.0f;  // the faces' skin confirming the whites' cool lean
  float tintConfidence = 0.0f;  // the grey surfaces' tint alone
  float skinTintConfidence = 0.0f;  // the faces' skin confirming the grey surfaces' tint
  float denial = 0.0f;
  // The greyest fifth of the grey pixels, all bands.
  float pixelU = 0.0f, pixelV = 0.0f;
};

CastEstimate estimateCast(const ProfileStats &stats, CastTrace *trace = nullptr);

// Detection threshold per tint mode (0 aggressive, 1 default, 2 conservative, 3 strongest).
float tintThreshold(int mode);

// The share of the cast (0..1) that a mode removes at scale 1: the one decision behind both the
// detection and the removal.
float castRemovalShare(const CastEstimate &e, int mode);

// Whether the mode would remove at least half of the cast.
bool tintDetected(const ProfileStats &stats, int mode);

// Linear-RGB matrix (row major) that removes the estimated cast by a von Kries gain per channel, scaled
// by `amount` (0 nothing, 1 neutral, above 1 beyond); identity when nothing is to be removed.
std::array<float, 9> castRemovalMatrix(const CastEstimate &e, int mode, float amount, bool *identity);

} // namespace vtlengine

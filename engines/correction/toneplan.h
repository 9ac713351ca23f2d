#pragma once

#include <vector>

#include "engines/correction/coresettings.h"
#include "engines/correction/engineprofile.h"

namespace vtlengine {

// How much of the natural exposure correction a strength gives: perceptual, so that the first
// half of the scale does most of the work (0 -> 0, 50 -> 0.94, 100 -> 1, 150 -> 1.25).
float strengthFraction(int strength);

// The exposure change (EV) that would bring the photo's key to its natural target, from the
// profile alone; faces and the skin bias count when asked.
float naturalExposure(const ProfileStats &stats, const CoreSettings &settings, float blackPoint);

// The automatic strength: the share of the natural correction the aggressiveness asks for,
// scaled down when the photo needs little, capped by the maximum strength.
int automaticStrength(const ProfileStats &stats, const CoreSettings &settings, float blackPoint);

// What the exposure decision reads from the profile: the log2 key of the mid-tones, the headroom
// (EV) of the brightest colours below white, and how far below white the very brightest specks stay
// in their strongest channel and in luminance, all after the black point; how surely the clipped
// highlights are the scene's own light (0..1); and how surely the photo was exposed for its lights (0..1).
struct ExposureEvidence {
  float key = 0.0f;
  float headroom = 0.0f;
  float top = 0.0f;
  float lumaTop = 0.0f;
  float ownLight = 0.0f;
  float forLights = 0.0f;
};
ExposureEvidence exposureEvidence(const ProfileStats &stats, float blackPoint);

// The black point (encoded units) that black enhancement takes from the profile's low percentiles.
float blackPointFor(const ProfileStats &stats, const CoreSettings &settings);

// A tone curve on encoded luma 0..1 in kCurveSize + 1 steps.
struct ToneCurve {
  static constexpr int kCurveSize = 4096;
  std::vector<float> table;

  bool empty() const { return table.empty(); }
  float map(float e) const {
    if (!(e > 0.0f)) {
      return table[0];
    }
    if (e >= 1.0f) {
      return table[kCurveSize];
    }
    const float x = e * kCurveSize;
    const int i = static_cast<int>(x);
    return table[i] + (x - static_cast<float>(i)) * (table[i + 1] - table[i]);
  }
};

struct TonePlan {
  int strengthUsed = 0;
  float exposureEv = 0.0f;
  float darkKnee = 0.8f;      // linear light up to which darkening keeps every tone's ratio
  float blackPoint = 0.0f;    // per channel, encoded; 0 = no black enhancement
  float contrastAmount = 0.0f;
  ToneCurve curve;            // exposure and global contrast; empty when neither acts
  float shadowLift = 0.0f;    // dynamic range, on the base layer
  float highlightRecovery = 0.0f;
  float localContrast = 0.0f; // detail gain of local contrast
};

TonePlan planTone(const ProfileStats &stats, const CoreSettings &settings);

// Exposure curve on linear light with gain 2^ev: linear through the mid-tones, a soft shoulder
// that never reaches clipping for brightening; for darkening linear up to darkKnee (below 1), then
// a rise that keeps white white.
float exposeLinear(float x, float ev, float darkKnee = 0.8f);

} // namespace vtlengine

#pragma once

#include <algorithm>
#include <array>
#include <cmath>

#include "engines/correction/channeltops.h"
#include "engines/correction/coresettings.h"
#include "engines/correction/engineprofile.h"
#include "engines/correction/smalllayers.h"
#include "engines/common/planefilter.h"
#include "engines/common/pixelaccess.h"
#include "engines/common/smoothstep.h"
#include "engines/common/srgb.h"
#include "engines/correction/toneplan.h"

namespace vtlengine {

constexpr int kApplySmallSide = 512;

// Everything one correction decides before touching the full-size pixels: the stage switches,
// their amounts, and the small-copy layers (base, glow) that are upsampled per pixel.
struct CorrectionPlan {
  bool tint = false;
  std::array<float, 9> tintMatrix{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
  // How far near-white highlights with a clipped channel go to neutral after the cast is taken back
  // (0..1): the further the channel gains spread, the more colour such a highlight would take on.
  float tintWhite = 0.0f;
  TonePlan tone;
  bool baseLayer = false;        // local contrast, dynamic range or light diffusion
  FloatPlane baseA, baseB;       // guided-filter coefficients: base = A * luma + B
  bool vibrancy = false;
  float vibrancyAmount = 0.0f;
  bool fidelity = false;
  float fidelityAmount = 0.0f;
  float fidelityVivid = 0.0f;
  bool skinTone = false;
  float skinToneAmount = 0.0f;
  bool diffusion = false;
  float diffusionAmount = 0.0f;
  FloatPlane glow;
  bool sharpen = false;
  float sharpenAmount = 0.0f;
  float sharpenSigma = 1.0f;
  float sharpenThreshold = 0.01f;
  int smallWidth = 1;
  int smallHeight = 1;
};

// memory, when given, hands back the small layers of the same picture and keeps new ones.
CorrectionPlan makePlan(const ImageView &image, const EngineProfile &profile, const CoreSettings &settings,
                        bool singleThreaded, SmallLayerMemory *memory = nullptr);

// How far near-white highlights with a clipped channel go to neutral under a cast removal matrix: the
// further its gains spread, the more colour such a highlight would take on.
inline float highlightNeutralShare(const std::array<float, 9> &m) {
  const float spread = std::max({m[0], m[4], m[8]}) / std::max(1.0e-6f, std::min({m[0], m[4], m[8]}));
  return std::clamp(std::log(spread) / 0.3f, 0.0f, 1.0f);
}

// How near white an encoded colour is for the cast step's highlight handling (0..1): its strongest channel
// at white and its weakest one well up.
inline float nearWhiteHighlight(const float *rgb) {
  const float top = std::max(rgb[0], std::max(rgb[1], rgb[2]));
  const float low = std::min(rgb[0], std::min(rgb[1], rgb[2]));
  return std::clamp((top - 0.97f) * 50.0f, 0.0f, 1.0f) * std::clamp((low - 0.6f) * 5.0f, 0.0f, 1.0f);
}

// A near-white highlight with a clipped channel lost that channel's share of the cast: taken back, it
// would turn the cast's opposite colour. It goes to a neutral of its own luminance instead. Where its
// unclipped channels come back alike, it was a near-neutral white the cast pushed past white (a lit wall,
// a window, snow): its clipped channels were as bright as those at least, and its luminance is taken with
// them there. `rgb` is the encoded colour, `out` its linear colour with the cast taken back, `white` > 0.
inline void neutraliseNearWhite(const float *rgb, float white, float *out) {
  float lo = 1.0e9f, hi = 0.0f, sum = 0.0f;
  int unclipped = 0;
  for (int k = 0; k < 3; ++k) {
    if (rgb[k] < kClipLevel) {
      lo = std::min(lo, out[k]);
      hi = std::max(hi, out[k]);
      sum += out[k];
      ++unclipped;
    }
  }
  float filled[3] = {out[0], out[1], out[2]};
  if (unclipped > 0 && unclipped < 3) {
    const float alike = smoothstep(0.1f, 0.03f, hi / std::max(lo, 1.0e-6f) - 1.0f);
    const float mean = sum / static_cast<float>(unclipped);
    for (int k = 0; k < 3; ++k) {
      if (rgb[k] >= kClipLevel) {
        filled[k] += alike * std::max(0.0f, mean - filled[k]);
      }
    }
  }
  const float y = 0.2126f * filled[0] + 0.7152f * filled[1] + 0.0722f * filled[2];
  for (int k = 0; k < 3; ++k) {
    out[k] += white * (y - out[k]);
  }
}

// The colour steps every pixel of the small copies and of the image shares before the tone. The small
// layer memory tells pictures apart by the fields read here.
inline void applyTintAndBlack(const CorrectionPlan &plan, float *rgb) {
  if (plan.tint) {
    const float r = srgbToLinearFast(rgb[0]);
    const float g = srgbToLinearFast(rgb[1]);
    const float b = srgbToLinearFast(rgb[2]);
    const float *m = plan.tintMatrix.data();
    float out[3] = {std::max(0.0f, m[0] * r + m[1] * g + m[2] * b), std::max(0.0f, m[3] * r + m[4] * g + m[5] * b),
                    std::max(0.0f, m[6] * r + m[7] * g + m[8] * b)};
    // Only the brightest pixels are looked at, and only where the gains spread.
    const float white = plan.tintWhite > 0.0f ? plan.tintWhite * nearWhiteHighlight(rgb) : 0.0f;
    if (white > 0.0f) {
      neutraliseNearWhite(rgb, white, out);
    }
    for (int k = 0; k < 3; ++k) {
      rgb[k] = linearToSrgbFast(out[k]);
    }
  }
  const float bp = plan.tone.blackPoint;
  if (bp > 0.0f) {
    const float scale = 1.0f / (1.0f - bp);
    for (int k = 0; k < 3; ++k) {
      rgb[k] = std::max(0.0f, (rgb[k] - bp) * scale);
    }
  }
}

} // namespace vtlengine

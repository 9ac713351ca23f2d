#include "model/uberparams.h"

#include <algorithm>

#include "platform/params/paramfield.h"

namespace {

using P = VTLParams;

float maximumOf(const ParamMember &member) {
  return static_cast<float>(paramField(member).maximum);
}

// From v toward the maximum for k > 0, toward 0 for k <= 0, in single precision.
float scaled(float v, float maximum, int k) {
  if (k > 0)
    return v + (maximum - v) * static_cast<float>(std::min(k, 100)) / 100.0f;
  return v * static_cast<float>(std::max(k, -100) + 100) / 100.0f;
}

// Between the field's bounds: toward its maximum for k > 0, toward its minimum for k <= 0.
int scaledInRange(int v, const ParamField &field, int k) {
  const auto low = static_cast<float>(field.minimum);
  const auto high = static_cast<float>(field.maximum);
  const auto value = static_cast<float>(v);
  if (k > 0)
    return static_cast<int>(value + (high - value) * static_cast<float>(std::min(k, 100)) / 100.0f);
  return static_cast<int>(low + (value - low) * static_cast<float>(std::max(k, -100) + 100) / 100.0f);
}

// The strength-like values: each moves toward the maximum of its range above the bias point.
float P::*const kScaledReals[] = {&P::tintScale, &P::contrast, &P::shrp_scal_1, &P::skinToneScale};
int P::*const kScaledLevels[] = {
    &P::TCC,          &P::strength,     &P::skinDepth,       &P::fbSmooth,
    &P::fbTeeth,      &P::fbFaceSlim,   &P::fbEyeEnhance,    &P::fbEyeEnlarge,
    &P::fbEyeCircles, &P::fbCatchlight, &P::fbBlemish,       &P::fbDeflash,
    &P::fbSkinToning, &P::fbBlush,      &P::fbLipSharp,      &P::iBlackEnhance,
    &P::iMascara,     &P::iEyeshadow,   &P::iEyeliner,       &P::iLipstick,
    &P::iLipliner,    &P::iFidelity,    &P::iLightDiffusion, &P::iBuiltinOutLutVibrancy};

} // namespace

float parameterMaximum(const QString &name) {
  // The names the usage summary asks by.
  const struct {
    const char *name;
    ParamMember member;
  } named[] = {
      {"iStrength", &P::strength},           {"iTCC", &P::TCC},           {"fTintScale", &P::tintScale},
      {"fSkinToneScale", &P::skinToneScale}, {"fContrast", &P::contrast}, {"shrp_scal_1", &P::shrp_scal_1},
      {"iBlackEnhance", &P::iBlackEnhance},
  };
  for (const auto &entry : named) {
    if (name == QLatin1String(entry.name))
      return maximumOf(entry.member);
  }
  // The usage summary bands the sensitivity plus 1, so that its lowest value, -1, reads as 0.
  if (name == QLatin1String("iNoiseSensitivity"))
    return maximumOf(&P::iNoiseSensitivity) + 1.0f;
  return 100.0f;
}

VTLParams scaleByUberStrength(const UberParams &params) {
  const int s = params.uberStrength;
  int b = params.uberBias;
  // Keeps both divisors below away from zero.
  if (b == 100)
    b = 99;
  else if (b == -100)
    b = -99;

  int k;
  if (s - 100 > b)
    k = ((s - 100 - b) * 100) / (100 - b);
  else
    k = (s * 100) / (b + 100) - 100;

  VTLParams r = params;
  if (r.bGroupTone && r.exposureOn && k != 0)
    r.ASSOn = false;

  for (float P::*member : kScaledReals)
    r.*member = scaled(r.*member, maximumOf(member), k);
  for (int P::*member : kScaledLevels)
    r.*member = static_cast<int>(scaled(static_cast<float>(r.*member), maximumOf(member), k));
  r.noiseStrength = scaledInRange(r.noiseStrength, paramField(&P::noiseStrength), k);
  // Less kept detail as the strength rises.
  r.noiseDetail = scaledInRange(r.noiseDetail, paramField(&P::noiseDetail), -k);
  return r;
}

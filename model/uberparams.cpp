#include "model/uberparams.h"

#include <algorithm>

float parameterMaximum(const QString &name) {
  if (name == QLatin1String("iStrength"))
    return 150.0f;
  if (name == QLatin1String("iTCC"))
    return 200.0f;
  if (name == QLatin1String("fTintScale"))
    return 1.5f;
  if (name == QLatin1String("iNoiseSensitivity"))
    return 6.0f;
  if (name == QLatin1String("fSkinToneScale"))
    return 1.0f;
  if (name == QLatin1String("fContrast"))
    return 1.0f;
  if (name == QLatin1String("shrp_scal_1"))
    return 2.0f;
  if (name == QLatin1String("iBlackEnhance"))
    return 25.0f;
  return 100.0f;
}

namespace {

// From v toward the maximum for k > 0, toward 0 for k <= 0, in single precision.
float scaled(float v, float maximum, int k) {
  if (k > 0)
    return v + (maximum - v) * static_cast<float>(std::min(k, 100)) / 100.0f;
  return v * static_cast<float>(std::max(k, -100) + 100) / 100.0f;
}

// Between low and high: toward high for k > 0, toward low for k <= 0.
float scaledInRange(float v, float low, float high, int k) {
  if (k > 0)
    return v + (high - v) * static_cast<float>(std::min(k, 100)) / 100.0f;
  return low + (v - low) * static_cast<float>(std::max(k, -100) + 100) / 100.0f;
}

void scaleInt(int &field, const char *maximumName, int k) {
  field =
      static_cast<int>(scaled(static_cast<float>(field), parameterMaximum(QLatin1String(maximumName)), k));
}

void scaleFloat(float &field, const char *maximumName, int k) {
  field = scaled(field, parameterMaximum(QLatin1String(maximumName)), k);
}

} // namespace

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

  scaleFloat(r.tintScale, "fTintScale", k);
  scaleInt(r.TCC, "iTCC", k);
  scaleInt(r.strength, "iStrength", k);
  scaleFloat(r.contrast, "fContrast", k);
  scaleFloat(r.shrp_scal_1, "shrp_scal_1", k);
  scaleFloat(r.skinToneScale, "fSkinToneScale", k);
  r.noiseStrength = static_cast<int>(scaledInRange(static_cast<float>(r.noiseStrength), -30.0f, 30.0f, k));
  // Less kept detail as the strength rises.
  r.noiseDetail = static_cast<int>(scaledInRange(static_cast<float>(r.noiseDetail), -5.0f, 5.0f, -k));
  scaleInt(r.skinDepth, "iSkinDepth", k);
  scaleInt(r.fbSmooth, "iVantelysmooth", k);
  scaleInt(r.fbTeeth, "iTeeth", k);
  scaleInt(r.fbFaceSlim, "iFaceslim", k);
  scaleInt(r.fbEyeEnhance, "iEyeenh", k);
  scaleInt(r.fbEyeEnlarge, "iEyeenl", k);
  scaleInt(r.fbEyeCircles, "iEyecirc", k);
  scaleInt(r.fbCatchlight, "iCatchlight", k);
  scaleInt(r.fbBlemish, "iBlemish", k);
  scaleInt(r.fbDeflash, "iDeflash", k);
  scaleInt(r.fbSkinToning, "iSkinToning", k);
  scaleInt(r.fbBlush, "iBlush", k);
  scaleInt(r.fbLipSharp, "iLipSharpen", k);
  scaleInt(r.iBlackEnhance, "iBlackEnhance", k);
  scaleInt(r.iMascara, "iMascara", k);
  scaleInt(r.iEyeshadow, "iEyeshadow", k);
  scaleInt(r.iEyeliner, "iEyeliner", k);
  scaleInt(r.iLipstick, "iLipstick", k);
  scaleInt(r.iLipliner, "iLipliner", k);
  scaleInt(r.iFidelity, "iFidelity", k);
  scaleInt(r.iLightDiffusion, "iLightDiffusion", k);
  scaleInt(r.iBuiltinOutLutVibrancy, "iBuiltinOutLutVibrancy", k);
  return r;
}

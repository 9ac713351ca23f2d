#include "presets/presetfield.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

namespace {

PresetField boolKey(const char *key, bool VTLParams::*member) {
  PresetField field;
  field.key = key;
  field.form = PresetXmlForm::Bool;
  field.boolMember = member;
  return field;
}

PresetField intKey(const char *key, int VTLParams::*member, double minimum, double maximum) {
  PresetField field;
  field.key = key;
  field.form = PresetXmlForm::Int;
  field.intMember = member;
  field.minimum = minimum;
  field.maximum = maximum;
  return field;
}

PresetField modeKey(const char *key, int VTLParams::*member, double minimum, double maximum) {
  PresetField field = intKey(key, member, minimum, maximum);
  field.form = PresetXmlForm::Mode;
  return field;
}

PresetField percentKey(const char *key, float VTLParams::*member, double minimum, double maximum) {
  PresetField field;
  field.key = key;
  field.form = PresetXmlForm::Percent;
  field.floatMember = member;
  field.minimum = minimum;
  field.maximum = maximum;
  return field;
}

PresetField realKey(const char *key, float VTLParams::*member, double minimum, double maximum) {
  PresetField field = percentKey(key, member, minimum, maximum);
  field.form = PresetXmlForm::Real;
  return field;
}

PresetField colourKey(const char *key, std::uint32_t VTLParams::*member) {
  PresetField field;
  field.key = key;
  field.form = PresetXmlForm::Colour;
  field.colourMember = member;
  return field;
}

PresetField lookKey(const char *key, LutKey VTLParams::*member) {
  PresetField field;
  field.key = key;
  field.form = PresetXmlForm::LutKey;
  field.keyMember = member;
  return field;
}

PresetField maskIntKey(const char *key, int LayerMask::*member, double minimum, double maximum) {
  PresetField field;
  field.key = key;
  field.form = PresetXmlForm::Int;
  field.maskIntMember = member;
  field.minimum = minimum;
  field.maximum = maximum;
  return field;
}

PresetField maskBoolKey(const char *key, bool LayerMask::*member) {
  PresetField field;
  field.key = key;
  field.form = PresetXmlForm::Bool;
  field.maskBoolMember = member;
  return field;
}

PresetField maskRealKey(const char *key, float LayerMask::*member, double minimum, double maximum) {
  PresetField field;
  field.key = key;
  field.form = PresetXmlForm::Real;
  field.maskFloatMember = member;
  field.minimum = minimum;
  field.maximum = maximum;
  return field;
}

PresetField gradFilterKey() {
  PresetField field;
  field.key = "bGroupGradfilter";
  field.form = PresetXmlForm::Bool;
  field.gradFilterSwitch = true;
  return field;
}

// Ranges of the tool panels' controls; the face levels are relative to the engine's recommendation.
constexpr double kLevel = 100.0;
constexpr double kLookStrength = 200.0;
constexpr double kFinish = 100.0;
// Colour deltas are added to 8-bit samples (and 256 times to 16-bit ones).
constexpr double kDelta = 255.0;

QList<PresetField> buildCorrectionFields() {
  using P = VTLParams;
  return {
      boolKey("tintOn", &P::tintOn),
      percentKey("tintScale", &P::tintScale, 0.0, 1.5),
      boolKey("TCCOn", &P::TCCOn),
      intKey("TCC", &P::TCC, 0, 200),
      boolKey("exposureOn", &P::exposureOn),
      boolKey("ASSOn", &P::ASSOn),
      intKey("aggressive", &P::aggressive, 0, 2),
      intKey("governor", &P::governor, 0, 150),
      boolKey("contrastOn", &P::contrastOn),
      intKey("strength", &P::strength, 0, 150),
      percentKey("contrast", &P::contrast, 0.0, 1.0),
      boolKey("sharpenOn", &P::sharpenOn),
      realKey("shrp_scal_1", &P::shrp_scal_1, 0.0, 2.0),
      boolKey("skinToneCorrectionOn", &P::skinToneCorrectionOn),
      realKey("skinToneScale", &P::skinToneScale, 0.0, 1.0),
      boolKey("DCFOn", &P::DCFOn),
      intKey("DCF", &P::DCF, 0, 1),
      boolKey("noiseRemovalOn", &P::noiseRemovalOn),
      intKey("presetNumber", &P::presetNumber, 0, 4),
      intKey("noiseStrength", &P::noiseStrength, -30, 30),
      intKey("noiseDetail", &P::noiseDetail, -5, 5),
      intKey("tintMethod", &P::tintMethod, 0, 3),
      intKey("contrastMode", &P::contrastMode, 0, 1),
      boolKey("skinDepthOn", &P::skinDepthOn),
      intKey("skinDepth", &P::skinDepth, 0, 100),
      intKey("skinDepthBias", &P::skinDepthBias, 0, 3),
      boolKey("fbSmoothOn", &P::fbSmoothOn),
      intKey("fbSmooth", &P::fbSmooth, 0, kLevel),
      modeKey("fbSmoothMode", &P::fbSmoothMode, 0, 1),
      boolKey("fbEyeEnlargeOn", &P::fbEyeEnlargeOn),
      intKey("fbEyeEnlarge", &P::fbEyeEnlarge, 0, kLevel),
      boolKey("fbEyeEnhanceOn", &P::fbEyeEnhanceOn),
      intKey("fbEyeEnhance", &P::fbEyeEnhance, 0, kLevel),
      boolKey("fbTeethOn", &P::fbTeethOn),
      intKey("fbTeeth", &P::fbTeeth, 0, kLevel),
      boolKey("bComplexionAdjustment", &P::bComplexionAdjustment),
      intKey("vtOpacity", &P::vtOpacity, 0, 100),
      boolKey("fbEyeCirclesOn", &P::fbEyeCirclesOn),
      intKey("fbEyeCircles", &P::fbEyeCircles, 0, kLevel),
      boolKey("fbCatchlightOn", &P::fbCatchlightOn),
      intKey("fbCatchlight", &P::fbCatchlight, 0, kLevel),
      boolKey("fbFaceSlimOn", &P::fbFaceSlimOn),
      intKey("fbFaceSlim", &P::fbFaceSlim, 0, kLevel),
      boolKey("fbBlemishOn", &P::fbBlemishOn),
      intKey("fbBlemish", &P::fbBlemish, 0, kLevel),
      boolKey("fbDeflashOn", &P::fbDeflashOn),
      intKey("fbDeflash", &P::fbDeflash, 0, kLevel),
      intKey("fbCatchlightMode", &P::fbCatchlightMode, 1, 5),
      intKey("iDynamicRangeMode", &P::iDynamicRangeMode, 0, 2),
      boolKey("fbSkinToningOn", &P::fbSkinToningOn),
      intKey("fbSkinToning", &P::fbSkinToning, 0, kLevel),
      modeKey("fbSkinToningMode", &P::fbSkinToningMode, 0, 1),
      modeKey("fbSkinToningType", &P::fbSkinToningType, 0, 4),
      modeKey("fbSmoothType", &P::fbSmoothType, 0, 2),
      boolKey("fbLipSharpOn", &P::fbLipSharpOn),
      intKey("fbLipSharp", &P::fbLipSharp, 0, kLevel),
      modeKey("fbLipSharpType", &P::fbLipSharpType, 0, 2),
      boolKey("fbBlushOn", &P::fbBlushOn),
      intKey("fbBlush", &P::fbBlush, 0, kLevel),
      boolKey("lightDiffusionOn", &P::lightDiffusionOn),
      colourKey("colorSkinToning", &P::colorSkinToning),
      colourKey("colorBlush", &P::colorBlush),
      intKey("iBlackEnhance", &P::iBlackEnhance, 0, 25),
      lookKey("inLUT", &P::inLUT),
      boolKey("binLUT", &P::binLUT),
      lookKey("outLUT", &P::outLUT),
      boolKey("boutLUT", &P::boutLUT),
      intKey("iOutLUTstrength", &P::iOutLUTstrength, 0, kLookStrength),
      intKey("iInLUTstrength", &P::iInLUTstrength, 0, kLookStrength),
      boolKey("bFAE", &P::bFAE),
      boolKey("bPreprocessEV", &P::bPreprocessEV),
      intKey("iPreprocessEV", &P::iPreprocessEV, -100, 100),
      boolKey("bNeutralDensity", &P::bNeutralDensity),
      intKey("iNeutralDensity", &P::iNeutralDensity, 0, 200),
      boolKey("bBuiltinOutLutVibrancy", &P::bBuiltinOutLutVibrancy),
      intKey("iBuiltinOutLutVibrancy", &P::iBuiltinOutLutVibrancy, 0, 100),
      boolKey("bBuiltinInLutSky", &P::bBuiltinInLutSky),
      lookKey("guidBuiltinInlutSky", &P::guidBuiltinInlutSky),
      intKey("iBuiltinInLutSky", &P::iBuiltinInLutSky, 0, kLookStrength),
      boolKey("bBuiltinInLutFoliage", &P::bBuiltinInLutFoliage),
      lookKey("guidBuiltinInlutFoliageGreen", &P::guidBuiltinInlutFoliageGreen),
      intKey("iBuiltinInLutFoliageGreen", &P::iBuiltinInLutFoliageGreen, 0, kLookStrength),
      lookKey("guidBuiltinInlutFoliageBrown", &P::guidBuiltinInlutFoliageBrown),
      intKey("iBuiltinInLutFoliageBrown", &P::iBuiltinInLutFoliageBrown, 0, kLookStrength),
      intKey("iLightDiffusion", &P::iLightDiffusion, 0, 100),
      intKey("iFidelity", &P::iFidelity, 0, 100),
      intKey("iDeltaR", &P::iDeltaR, -kDelta, kDelta),
      intKey("iDeltaG", &P::iDeltaG, -kDelta, kDelta),
      intKey("iDeltaB", &P::iDeltaB, -kDelta, kDelta),
      boolKey("bGroupTone", &P::bGroupTone),
      boolKey("bGroupColor", &P::bGroupColor),
      boolKey("bGroupDetails", &P::bGroupDetails),
      boolKey("bGroupFace", &P::bGroupFace),
      boolKey("bGroupEyes", &P::bGroupEyes),
      boolKey("bGroupSkin", &P::bGroupSkin),
      boolKey("bGroupMakeup", &P::bGroupMakeup),
      boolKey("bGroupLooks", &P::bGroupLooks),
      boolKey("bGroupPreprocess", &P::bGroupPreprocess),
      gradFilterKey(),
      boolKey("bGroupQuickCorrect", &P::bGroupQuickCorrect),
  };
}

QList<PresetField> buildLayerFields() {
  using P = VTLParams;
  using M = LayerMask;
  return {
      boolKey("bFinishTemp", &P::bFinishTemp),
      intKey("iFinishTemp", &P::iFinishTemp, -kFinish, kFinish),
      boolKey("bFinishTint", &P::bFinishTint),
      intKey("iFinishTint", &P::iFinishTint, -kFinish, kFinish),
      boolKey("bFinishExposure", &P::bFinishExposure),
      intKey("iFinishExposure", &P::iFinishExposure, -kFinish, kFinish),
      boolKey("bFinishBlacks", &P::bFinishBlacks),
      intKey("iFinishBlacks", &P::iFinishBlacks, -kFinish, kFinish),
      boolKey("bFinishShadows", &P::bFinishShadows),
      intKey("iFinishShadows", &P::iFinishShadows, -kFinish, kFinish),
      boolKey("bFinishHighlights", &P::bFinishHighlights),
      intKey("iFinishHighlights", &P::iFinishHighlights, -kFinish, kFinish),
      boolKey("bFinishWhites", &P::bFinishWhites),
      intKey("iFinishWhites", &P::iFinishWhites, -kFinish, kFinish),
      boolKey("bFinishSaturation", &P::bFinishSaturation),
      intKey("iFinishSaturation", &P::iFinishSaturation, -kFinish, kFinish),
      boolKey("bFinishVibrancy", &P::bFinishVibrancy),
      intKey("iFinishVibrancy", &P::iFinishVibrancy, -kFinish, kFinish),
      boolKey("bFinishContrast", &P::bFinishContrast),
      intKey("iFinishContrast", &P::iFinishContrast, -kFinish, kFinish),
      boolKey("bBuiltinInLutSky", &P::bBuiltinInLutSky),
      intKey("iBuiltinInLutSky", &P::iBuiltinInLutSky, 0, kLookStrength),
      lookKey("guidBuiltinInlutSky", &P::guidBuiltinInlutSky),
      boolKey("bBuiltinInLutFoliage", &P::bBuiltinInLutFoliage),
      intKey("iBuiltinInLutFoliageGreen", &P::iBuiltinInLutFoliageGreen, 0, kLookStrength),
      lookKey("guidBuiltinInlutFoliageGreen", &P::guidBuiltinInlutFoliageGreen),
      intKey("iBuiltinInLutFoliageBrown", &P::iBuiltinInLutFoliageBrown, 0, kLookStrength),
      lookKey("guidBuiltinInlutFoliageBrown", &P::guidBuiltinInlutFoliageBrown),
      maskIntKey("mask.type", &M::type, 0, 5),
      maskBoolKey("mask.invert", &M::invert),
      maskRealKey("mask.centerX", &M::centerX, 0.0, 1.0),
      maskRealKey("mask.centerY", &M::centerY, 0.0, 1.0),
      maskRealKey("mask.width", &M::width, 0.0, 2.0),
      maskRealKey("mask.height", &M::height, 0.0, 2.0),
      maskRealKey("mask.radius", &M::radius, 0.0, 1.0),
      maskRealKey("mask.feather", &M::feather, 0.0, 1.0),
      maskRealKey("mask.angle", &M::angle, -90.0, 90.0),
      maskRealKey("mask.transparency", &M::transparency, 0.0, 1.0),
      boolKey("bGroupFinishing", &P::bGroupFinishing),
  };
}

// Integers that do not parse read as 0; the smoothing level alone falls back to 1.
long long parseInteger(const QString &text, const char *key) {
  bool ok = false;
  const long long value = text.toLongLong(&ok);
  if (ok)
    return value;
  return qstrcmp(key, "fbSmooth") == 0 ? 1 : 0;
}

float parseReal(const QString &text) {
  bool ok = false;
  const float value = text.toFloat(&ok);
  return ok ? value : 0.0f;
}

} // namespace

int clampToRange(long long value, double minimum, double maximum) {
  const auto low = static_cast<long long>(minimum);
  const auto high = static_cast<long long>(maximum);
  return static_cast<int>(std::clamp(value, low, high));
}

float clampToRange(float value, double minimum, double maximum) {
  if (!std::isfinite(value))
    value = 0.0f;
  return std::clamp(value, static_cast<float>(minimum), static_cast<float>(maximum));
}

QString presetXmlBool(bool value) {
  return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString presetXmlPercent(float value) {
  // The product is taken in single precision and truncated, as the files have always been written.
  const float scaled = value * 100.0f;
  if (!std::isfinite(scaled))
    return QStringLiteral("0");
  const float limited = std::clamp(scaled, static_cast<float>(INT_MIN), static_cast<float>(INT_MAX) - 128.0f);
  return QString::number(static_cast<int>(limited));
}

QString presetXmlReal(float value) {
  // Six significant digits, and more only where six would read back as another value, so that a
  // preset read from its own file equals the preset that wrote it.
  for (int precision = 6; precision < 9; ++precision) {
    const QString text = QString::number(static_cast<double>(value), 'g', precision);
    if (text.toFloat() == value)
      return text;
  }
  return QString::number(static_cast<double>(value), 'g', 9);
}

void limitRadialMaskSize(LayerMask &mask) {
  if (mask.type != 2)
    return;
  // The panel's smallest ellipse is about 0.00995 across its short axis, with axes at most 10 : 1.
  constexpr float kMinimumExtent = 0.005f;
  constexpr float kMaximumAspect = 10.0f;
  mask.width = std::max(mask.width, kMinimumExtent);
  mask.height = std::max(mask.height, kMinimumExtent);
  if (mask.width > mask.height * kMaximumAspect)
    mask.height = mask.width / kMaximumAspect;
  else if (mask.height > mask.width * kMaximumAspect)
    mask.width = mask.height / kMaximumAspect;
}

void PresetField::read(const QString &text, VTLParams &block, LayerMask &mask, bool &gradFilter) const {
  switch (form) {
  case PresetXmlForm::Bool: {
    const bool value = text.toLower() == QLatin1String("true");
    if (gradFilterSwitch)
      gradFilter = value;
    else if (maskBoolMember)
      mask.*maskBoolMember = value;
    else
      block.*boolMember = value;
    break;
  }
  case PresetXmlForm::Int: {
    const int value = clampToRange(parseInteger(text, key), minimum, maximum);
    if (maskIntMember)
      mask.*maskIntMember = value;
    else
      block.*intMember = value;
    break;
  }
  case PresetXmlForm::Mode: {
    bool ok = false;
    const long long parsed = text.toLongLong(&ok);
    block.*intMember = clampToRange(ok ? parsed - 1 : -1, minimum, maximum);
    break;
  }
  case PresetXmlForm::Colour: {
    bool ok = false;
    const uint value = text.toUInt(&ok);
    block.*colourMember = ok ? value : 0u;
    break;
  }
  case PresetXmlForm::Percent:
    block.*floatMember = clampToRange(parseReal(text) / 100.0f, minimum, maximum);
    break;
  case PresetXmlForm::Real: {
    const float value = clampToRange(parseReal(text), minimum, maximum);
    if (maskFloatMember)
      mask.*maskFloatMember = value;
    else
      block.*floatMember = value;
    break;
  }
  case PresetXmlForm::LutKey:
    block.*keyMember = guidFromHex(text.toStdString());
    break;
  }
}

QString PresetField::write(const VTLParams &block, const LayerMask &mask, bool gradFilter) const {
  switch (form) {
  case PresetXmlForm::Bool:
    if (gradFilterSwitch)
      return presetXmlBool(gradFilter);
    return presetXmlBool(maskBoolMember ? mask.*maskBoolMember : block.*boolMember);
  case PresetXmlForm::Int:
    return QString::number(maskIntMember ? mask.*maskIntMember : block.*intMember);
  case PresetXmlForm::Mode:
    return QString::number(static_cast<long long>(block.*intMember) + 1);
  case PresetXmlForm::Colour:
    return QString::number(block.*colourMember);
  case PresetXmlForm::Percent:
    return presetXmlPercent(block.*floatMember);
  case PresetXmlForm::Real:
    return presetXmlReal(maskFloatMember ? mask.*maskFloatMember : block.*floatMember);
  case PresetXmlForm::LutKey:
    return QString::fromStdString(guidToHex(block.*keyMember));
  }
  return QString();
}

const QList<PresetField> &correctionFields() {
  static const QList<PresetField> fields = buildCorrectionFields();
  return fields;
}

const QList<PresetField> &layerFields() {
  static const QList<PresetField> fields = buildLayerFields();
  return fields;
}

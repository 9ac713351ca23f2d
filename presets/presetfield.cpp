#include "presets/presetfield.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <variant>

namespace {

using P = VTLParams;
using M = LayerMask;

PresetField param(const ParamMember &member) {
  return PresetField::of(paramField(member));
}

// A key of the element that is no field of the record: a mask field or the graduated-filter switch.
PresetField elementKey(const char *key, PresetXmlForm form, double minimum, double maximum) {
  PresetField field;
  field.key = key;
  field.form = form;
  field.minimum = minimum;
  field.maximum = maximum;
  return field;
}

PresetField maskIntKey(const char *key, int M::*member, double minimum, double maximum) {
  PresetField field = elementKey(key, PresetXmlForm::Int, minimum, maximum);
  field.maskIntMember = member;
  return field;
}

PresetField maskBoolKey(const char *key, bool M::*member) {
  PresetField field = elementKey(key, PresetXmlForm::Bool, 0.0, 0.0);
  field.maskBoolMember = member;
  return field;
}

PresetField maskRealKey(const char *key, float M::*member, double minimum, double maximum) {
  PresetField field = elementKey(key, PresetXmlForm::Real, minimum, maximum);
  field.maskFloatMember = member;
  return field;
}

PresetField gradFilterKey() {
  PresetField field = elementKey("bGroupGradfilter", PresetXmlForm::Bool, 0.0, 0.0);
  field.gradFilterSwitch = true;
  return field;
}

// The keys in the order the files have always been written in; the parameter table gives the key, text
// form and range of each field of the record.
QList<PresetField> buildCorrectionFields() {
  return {
      param(&P::tintOn),
      param(&P::tintScale),
      param(&P::TCCOn),
      param(&P::TCC),
      param(&P::exposureOn),
      param(&P::ASSOn),
      param(&P::aggressive),
      param(&P::governor),
      param(&P::contrastOn),
      param(&P::strength),
      param(&P::contrast),
      param(&P::sharpenOn),
      param(&P::shrp_scal_1),
      param(&P::skinToneCorrectionOn),
      param(&P::skinToneScale),
      param(&P::DCFOn),
      param(&P::DCF),
      param(&P::noiseRemovalOn),
      param(&P::presetNumber),
      param(&P::noiseStrength),
      param(&P::noiseDetail),
      param(&P::tintMethod),
      param(&P::contrastMode),
      param(&P::skinDepthOn),
      param(&P::skinDepth),
      param(&P::skinDepthBias),
      param(&P::fbSmoothOn),
      param(&P::fbSmooth),
      param(&P::fbSmoothMode),
      param(&P::fbEyeEnlargeOn),
      param(&P::fbEyeEnlarge),
      param(&P::fbEyeEnhanceOn),
      param(&P::fbEyeEnhance),
      param(&P::fbTeethOn),
      param(&P::fbTeeth),
      param(&P::bComplexionAdjustment),
      param(&P::vtOpacity),
      param(&P::fbEyeCirclesOn),
      param(&P::fbEyeCircles),
      param(&P::fbCatchlightOn),
      param(&P::fbCatchlight),
      param(&P::fbFaceSlimOn),
      param(&P::fbFaceSlim),
      param(&P::fbBlemishOn),
      param(&P::fbBlemish),
      param(&P::fbDeflashOn),
      param(&P::fbDeflash),
      param(&P::fbCatchlightMode),
      param(&P::iDynamicRangeMode),
      param(&P::fbSkinToningOn),
      param(&P::fbSkinToning),
      param(&P::fbSkinToningMode),
      param(&P::fbSkinToningType),
      param(&P::fbSmoothType),
      param(&P::fbLipSharpOn),
      param(&P::fbLipSharp),
      param(&P::fbLipSharpType),
      param(&P::fbBlushOn),
      param(&P::fbBlush),
      param(&P::lightDiffusionOn),
      param(&P::colorSkinToning),
      param(&P::colorBlush),
      param(&P::iBlackEnhance),
      param(&P::inLUT),
      param(&P::binLUT),
      param(&P::outLUT),
      param(&P::boutLUT),
      param(&P::iOutLUTstrength),
      param(&P::iInLUTstrength),
      param(&P::bFAE),
      param(&P::bPreprocessEV),
      param(&P::iPreprocessEV),
      param(&P::bNeutralDensity),
      param(&P::iNeutralDensity),
      param(&P::bBuiltinOutLutVibrancy),
      param(&P::iBuiltinOutLutVibrancy),
      param(&P::bBuiltinInLutSky),
      param(&P::guidBuiltinInlutSky),
      param(&P::iBuiltinInLutSky),
      param(&P::bBuiltinInLutFoliage),
      param(&P::guidBuiltinInlutFoliageGreen),
      param(&P::iBuiltinInLutFoliageGreen),
      param(&P::guidBuiltinInlutFoliageBrown),
      param(&P::iBuiltinInLutFoliageBrown),
      param(&P::iLightDiffusion),
      param(&P::iFidelity),
      param(&P::iDeltaR),
      param(&P::iDeltaG),
      param(&P::iDeltaB),
      param(&P::bGroupTone),
      param(&P::bGroupColor),
      param(&P::bGroupDetails),
      param(&P::bGroupFace),
      param(&P::bGroupEyes),
      param(&P::bGroupSkin),
      param(&P::bGroupMakeup),
      param(&P::bGroupLooks),
      param(&P::bGroupPreprocess),
      gradFilterKey(),
      param(&P::bGroupQuickCorrect),
  };
}

// A layer element holds the finishing adjustments, the layer's sky and foliage looks, its mask and its
// own on switch.
QList<PresetField> buildLayerFields() {
  return {
      param(&P::bFinishTemp),
      param(&P::iFinishTemp),
      param(&P::bFinishTint),
      param(&P::iFinishTint),
      param(&P::bFinishExposure),
      param(&P::iFinishExposure),
      param(&P::bFinishBlacks),
      param(&P::iFinishBlacks),
      param(&P::bFinishShadows),
      param(&P::iFinishShadows),
      param(&P::bFinishHighlights),
      param(&P::iFinishHighlights),
      param(&P::bFinishWhites),
      param(&P::iFinishWhites),
      param(&P::bFinishSaturation),
      param(&P::iFinishSaturation),
      param(&P::bFinishVibrancy),
      param(&P::iFinishVibrancy),
      param(&P::bFinishContrast),
      param(&P::iFinishContrast),
      param(&P::bBuiltinInLutSky),
      param(&P::iBuiltinInLutSky),
      param(&P::guidBuiltinInlutSky),
      param(&P::bBuiltinInLutFoliage),
      param(&P::iBuiltinInLutFoliageGreen),
      param(&P::guidBuiltinInlutFoliageGreen),
      param(&P::iBuiltinInLutFoliageBrown),
      param(&P::guidBuiltinInlutFoliageBrown),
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
      param(&P::bGroupFinishing),
  };
}

// The record's field that the key stands for, of the type its form reads and writes.
template <typename T> T &recordField(const PresetField &field, VTLParams &block) {
  return block.*std::get<T VTLParams::*>(field.param->member);
}

template <typename T> const T &recordField(const PresetField &field, const VTLParams &block) {
  return block.*std::get<T VTLParams::*>(field.param->member);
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

PresetField PresetField::of(const ParamField &param) {
  PresetField field;
  field.key = param.name;
  field.form = param.form;
  field.param = &param;
  field.minimum = param.minimum;
  field.maximum = param.maximum;
  return field;
}

bool PresetField::isGroupSwitch() const {
  return gradFilterSwitch || (param && param->role == ParamRole::Group);
}

void PresetField::read(const QString &text, VTLParams &block, LayerMask &mask, bool &gradFilter) const {
  switch (form) {
  case PresetXmlForm::NotStored:
    break;
  case PresetXmlForm::Bool: {
    const bool value = text.toLower() == QLatin1String("true");
    if (gradFilterSwitch)
      gradFilter = value;
    else if (maskBoolMember)
      mask.*maskBoolMember = value;
    else
      recordField<bool>(*this, block) = value;
    break;
  }
  case PresetXmlForm::Int: {
    const int value = clampToRange(parseInteger(text, key), minimum, maximum);
    if (maskIntMember)
      mask.*maskIntMember = value;
    else
      recordField<int>(*this, block) = value;
    break;
  }
  case PresetXmlForm::Mode: {
    bool ok = false;
    const long long parsed = text.toLongLong(&ok);
    recordField<int>(*this, block) = clampToRange(ok ? parsed - 1 : -1, minimum, maximum);
    break;
  }
  case PresetXmlForm::Colour: {
    bool ok = false;
    const uint value = text.toUInt(&ok);
    recordField<std::uint32_t>(*this, block) = ok ? value : 0u;
    break;
  }
  case PresetXmlForm::Percent:
    recordField<float>(*this, block) = clampToRange(parseReal(text) / 100.0f, minimum, maximum);
    break;
  case PresetXmlForm::Real: {
    const float value = clampToRange(parseReal(text), minimum, maximum);
    if (maskFloatMember)
      mask.*maskFloatMember = value;
    else
      recordField<float>(*this, block) = value;
    break;
  }
  case PresetXmlForm::LutKey:
    recordField<LutKey>(*this, block) = guidFromHex(text.toStdString());
    break;
  }
}

QString PresetField::write(const VTLParams &block, const LayerMask &mask, bool gradFilter) const {
  switch (form) {
  case PresetXmlForm::NotStored:
    break;
  case PresetXmlForm::Bool:
    if (gradFilterSwitch)
      return presetXmlBool(gradFilter);
    return presetXmlBool(maskBoolMember ? mask.*maskBoolMember : recordField<bool>(*this, block));
  case PresetXmlForm::Int:
    return QString::number(maskIntMember ? mask.*maskIntMember : recordField<int>(*this, block));
  case PresetXmlForm::Mode:
    return QString::number(static_cast<long long>(recordField<int>(*this, block)) + 1);
  case PresetXmlForm::Colour:
    return QString::number(recordField<std::uint32_t>(*this, block));
  case PresetXmlForm::Percent:
    return presetXmlPercent(recordField<float>(*this, block));
  case PresetXmlForm::Real:
    return presetXmlReal(maskFloatMember ? mask.*maskFloatMember : recordField<float>(*this, block));
  case PresetXmlForm::LutKey:
    return QString::fromStdString(guidToHex(recordField<LutKey>(*this, block)));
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

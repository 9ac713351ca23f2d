#include "platform/params/paramfield.h"

#include <algorithm>
#include <cstdlib>
#include <type_traits>

namespace {

using P = VTLParams;

ParamField make(const char *name, ParamMember member, ParamRole role, PresetXmlForm form, ParamValue value) {
  ParamField field;
  field.name = name;
  field.member = member;
  field.role = role;
  field.form = form;
  field.defaultValue = value;
  return field;
}

ParamField ranged(ParamField field, double minimum, double maximum) {
  field.minimum = minimum;
  field.maximum = maximum;
  return field;
}

ParamField groupSwitch(const char *name, bool P::*member, bool value) {
  return make(name, member, ParamRole::Group, PresetXmlForm::Bool, value);
}

ParamField whole(const char *name, int P::*member, double minimum, double maximum, int value) {
  return ranged(make(name, member, ParamRole::Value, PresetXmlForm::Int, value), minimum, maximum);
}

// A whole number the engine takes as it comes, with no control of its own.
ParamField selector(const char *name, int P::*member, int value) {
  return make(name, member, ParamRole::Value, PresetXmlForm::NotStored, value);
}

ParamField mode(const char *name, int P::*member, double minimum, double maximum, int value) {
  return ranged(make(name, member, ParamRole::Value, PresetXmlForm::Mode, value), minimum, maximum);
}

ParamField percent(const char *name, float P::*member, double minimum, double maximum, float value) {
  return ranged(make(name, member, ParamRole::Value, PresetXmlForm::Percent, value), minimum, maximum);
}

ParamField real(const char *name, float P::*member, double minimum, double maximum, float value) {
  return ranged(make(name, member, ParamRole::Value, PresetXmlForm::Real, value), minimum, maximum);
}

ParamField colour(const char *name, std::uint32_t P::*member, std::uint32_t value) {
  return make(name, member, ParamRole::Value, PresetXmlForm::Colour, value);
}

ParamField look(const char *name, LutKey P::*member, const char *hex = "") {
  return make(name, member, ParamRole::Value, PresetXmlForm::LutKey, guidFromHex(hex));
}

ParamField under(bool P::*group, ParamField field) {
  field.group = group;
  return field;
}

ParamField toggle(const char *name, bool P::*member, bool P::*group, bool value) {
  return under(group, make(name, member, ParamRole::Switch, PresetXmlForm::Bool, value));
}

ParamField notStored(ParamField field) {
  field.form = PresetXmlForm::NotStored;
  return field;
}

// The face levels are relative to the engine's recommendation (50), the catch light's is absolute.
constexpr double kLevel = 100.0;
constexpr double kLookStrength = 200.0;
constexpr double kFinish = 100.0;
// Colour deltas are added to 8-bit samples (and 256 times to 16-bit ones).
constexpr double kDelta = 255.0;

// The one table of the record's fields: the tool panels take their slider ranges and defaults from it.
std::vector<ParamField> buildFields() {
  bool P::*const tone = &P::bGroupTone;
  bool P::*const color = &P::bGroupColor;
  bool P::*const details = &P::bGroupDetails;
  bool P::*const face = &P::bGroupFace;
  bool P::*const eyes = &P::bGroupEyes;
  bool P::*const skin = &P::bGroupSkin;
  bool P::*const makeup = &P::bGroupMakeup;
  bool P::*const looks = &P::bGroupLooks;
  bool P::*const preprocess = &P::bGroupPreprocess;
  bool P::*const quickCorrect = &P::bGroupQuickCorrect;
  bool P::*const finishing = &P::bGroupFinishing;

  ParamField redeye = under(eyes, whole("redeye", &P::redeye, 0, 1, 1));
  redeye.role = ParamRole::Switch;

  return {
      toggle("ASSOn", &P::ASSOn, nullptr, true),
      toggle("tintOn", &P::tintOn, color, false),
      whole("tintMethod", &P::tintMethod, 0, 3, 1),
      percent("tintScale", &P::tintScale, 0.0, 1.5, 0.0f),
      toggle("TCCOn", &P::TCCOn, color, false),
      whole("TCC", &P::TCC, 0, 200, 0),
      toggle("exposureOn", &P::exposureOn, tone, true),
      whole("aggressive", &P::aggressive, 0, 2, 0),
      whole("governor", &P::governor, 0, 150, 50),
      whole("strength", &P::strength, 0, 150, 100),
      toggle("contrastOn", &P::contrastOn, tone, true),
      percent("contrast", &P::contrast, 0.0, 1.0, 0.5f),
      toggle("sharpenOn", &P::sharpenOn, details, true),
      real("shrp_scal_1", &P::shrp_scal_1, 0.0, 2.0, 0.5f),
      toggle("skinToneCorrectionOn", &P::skinToneCorrectionOn, skin, false),
      selector("skinToneVersion", &P::skinToneVersion, 0),
      real("skinToneScale", &P::skinToneScale, 0.0, 1.0, 1.0f),
      toggle("DCFOn", &P::DCFOn, color, false),
      whole("DCF", &P::DCF, 0, 1, 0),
      toggle("lightDiffusionOn", &P::lightDiffusionOn, tone, false),
      toggle("noiseRemovalOn", &P::noiseRemovalOn, details, true),
      whole("presetNumber", &P::presetNumber, 0, 4, 0),
      whole("noiseStrength", &P::noiseStrength, -30, 30, 0),
      whole("noiseDetail", &P::noiseDetail, -5, 5, 0),
      // -1 leaves the sensitivity to the noise engine.
      notStored(whole("iNoiseSensitivity", &P::iNoiseSensitivity, -1, 5, -1)),
      // Stored under the preset element itself, for layer 0 only.
      redeye,
      whole("vtOpacity", &P::vtOpacity, 0, 100, 100),
      whole("contrastMode", &P::contrastMode, 0, 1, 0),
      toggle("skinDepthOn", &P::skinDepthOn, tone, false),
      whole("skinDepth", &P::skinDepth, 0, 100, 100),
      whole("skinDepthBias", &P::skinDepthBias, 0, 3, 2),
      toggle("fbSmoothOn", &P::fbSmoothOn, skin, true),
      whole("fbSmooth", &P::fbSmooth, 0, kLevel, 50),
      mode("fbSmoothMode", &P::fbSmoothMode, 0, 1, 1),
      toggle("fbTeethOn", &P::fbTeethOn, face, false),
      whole("fbTeeth", &P::fbTeeth, 0, kLevel, 50),
      toggle("fbFaceSlimOn", &P::fbFaceSlimOn, face, false),
      whole("fbFaceSlim", &P::fbFaceSlim, 0, kLevel, 50),
      toggle("fbEyeEnhanceOn", &P::fbEyeEnhanceOn, eyes, false),
      whole("fbEyeEnhance", &P::fbEyeEnhance, 0, kLevel, 50),
      toggle("fbEyeEnlargeOn", &P::fbEyeEnlargeOn, eyes, false),
      whole("fbEyeEnlarge", &P::fbEyeEnlarge, 0, kLevel, 50),
      toggle("fbEyeCirclesOn", &P::fbEyeCirclesOn, eyes, false),
      whole("fbEyeCircles", &P::fbEyeCircles, 0, kLevel, 50),
      toggle("fbCatchlightOn", &P::fbCatchlightOn, eyes, false),
      whole("fbCatchlight", &P::fbCatchlight, 0, kLevel, 50),
      toggle("fbBlemishOn", &P::fbBlemishOn, skin, false),
      whole("fbBlemish", &P::fbBlemish, 0, kLevel, 50),
      toggle("fbDeflashOn", &P::fbDeflashOn, skin, false),
      whole("fbDeflash", &P::fbDeflash, 0, kLevel, 50),
      whole("fbCatchlightMode", &P::fbCatchlightMode, 1, 5, 1),
      mode("fbSmoothType", &P::fbSmoothType, 0, 2, 1),
      toggle("fbSkinToningOn", &P::fbSkinToningOn, makeup, false),
      whole("fbSkinToning", &P::fbSkinToning, 0, kLevel, 50),
      mode("fbSkinToningMode", &P::fbSkinToningMode, 0, 1, 1),
      mode("fbSkinToningType", &P::fbSkinToningType, 0, 4, 2),
      toggle("fbBlushOn", &P::fbBlushOn, makeup, false),
      whole("fbBlush", &P::fbBlush, 0, kLevel, 50),
      toggle("fbLipSharpOn", &P::fbLipSharpOn, face, false),
      whole("fbLipSharp", &P::fbLipSharp, 0, kLevel, 50),
      mode("fbLipSharpType", &P::fbLipSharpType, 0, 2, 1),
      toggle("bComplexionAdjustment", &P::bComplexionAdjustment, nullptr, false),
      whole("iDynamicRangeMode", &P::iDynamicRangeMode, 0, 2, 1),
      look("inLUT", &P::inLUT),
      toggle("binLUT", &P::binLUT, preprocess, false),
      look("outLUT", &P::outLUT),
      toggle("boutLUT", &P::boutLUT, looks, false),
      whole("iOutLUTstrength", &P::iOutLUTstrength, 0, kLookStrength, 100),
      whole("iInLUTstrength", &P::iInLUTstrength, 0, kLookStrength, 100),
      colour("colorSkinToning", &P::colorSkinToning, 0xFFF5BCA9u),
      colour("colorBlush", &P::colorBlush, 0xFFFD7171u),
      whole("iBlackEnhance", &P::iBlackEnhance, 0, 25, 12),
      // The makeup strokes have no group switch and are not kept in presets.
      notStored(toggle("bMascara", &P::bMascara, nullptr, false)),
      notStored(whole("iMascara", &P::iMascara, 0, kLevel, 50)),
      notStored(toggle("bEyeshadow", &P::bEyeshadow, nullptr, false)),
      notStored(whole("iEyeshadow", &P::iEyeshadow, 0, kLevel, 50)),
      notStored(toggle("bEyeliner", &P::bEyeliner, nullptr, false)),
      notStored(whole("iEyeliner", &P::iEyeliner, 0, kLevel, 50)),
      notStored(toggle("bLipstick", &P::bLipstick, nullptr, false)),
      notStored(whole("iLipstick", &P::iLipstick, 0, kLevel, 50)),
      notStored(toggle("bLipliner", &P::bLipliner, nullptr, false)),
      notStored(whole("iLipliner", &P::iLipliner, 0, kLevel, 50)),
      selector("iMakeupType1", &P::iMakeupType1, 1),
      selector("iMakeupType2", &P::iMakeupType2, 1),
      selector("iMakeupType3", &P::iMakeupType3, 1),
      selector("iMakeupType4", &P::iMakeupType4, 1),
      notStored(colour("colorMakeup1", &P::colorMakeup1, 0xFFFACBACu)),
      notStored(colour("colorMakeup2", &P::colorMakeup2, 0xFFFF8284u)),
      notStored(colour("colorMakeup3", &P::colorMakeup3, 0xFF401F1Au)),
      notStored(colour("colorMakeup4", &P::colorMakeup4, 0xFFFF5655u)),
      notStored(colour("colorMakeup5", &P::colorMakeup5, 0xFF960000u)),
      // The defaults of the derived group switches: on where a feature of the group is on by default.
      groupSwitch("bGroupTone", tone, true),
      groupSwitch("bGroupColor", color, false),
      groupSwitch("bGroupDetails", details, true),
      groupSwitch("bGroupFace", face, false),
      groupSwitch("bGroupEyes", eyes, true),
      groupSwitch("bGroupSkin", skin, true),
      groupSwitch("bGroupMakeup", makeup, false),
      groupSwitch("bGroupLooks", looks, false),
      groupSwitch("bGroupPreprocess", preprocess, false),
      groupSwitch("bGroupQuickCorrect", quickCorrect, false),
      groupSwitch("bGroupFinishing", finishing, false),
      toggle("bFAE", &P::bFAE, nullptr, true),
      toggle("bPreprocessEV", &P::bPreprocessEV, preprocess, false),
      whole("iPreprocessEV", &P::iPreprocessEV, -100, 100, 0),
      toggle("bBuiltinOutLutVibrancy", &P::bBuiltinOutLutVibrancy, color, false),
      whole("iBuiltinOutLutVibrancy", &P::iBuiltinOutLutVibrancy, 0, 100, 10),
      toggle("bBuiltinInLutSky", &P::bBuiltinInLutSky, color, false),
      look("guidBuiltinInlutSky", &P::guidBuiltinInlutSky),
      whole("iBuiltinInLutSky", &P::iBuiltinInLutSky, 0, kLookStrength, 50),
      toggle("bNeutralDensity", &P::bNeutralDensity, preprocess, false),
      whole("iNeutralDensity", &P::iNeutralDensity, 0, 200, 70),
      toggle("bBuiltinInLutFoliage", &P::bBuiltinInLutFoliage, color, false),
      look("guidBuiltinInlutFoliageGreen", &P::guidBuiltinInlutFoliageGreen,
           "7215dd55be396c262099798f7d37f084"),
      whole("iBuiltinInLutFoliageGreen", &P::iBuiltinInLutFoliageGreen, 0, kLookStrength, 10),
      look("guidBuiltinInlutFoliageBrown", &P::guidBuiltinInlutFoliageBrown,
           "a5dc5b180d3e730407cdf780dd7e3a8c"),
      whole("iBuiltinInLutFoliageBrown", &P::iBuiltinInLutFoliageBrown, 0, kLookStrength, 10),
      whole("iLightDiffusion", &P::iLightDiffusion, 0, 100, 50),
      whole("iFidelity", &P::iFidelity, 0, 100, 50),
      // A new correction changes nothing with the quick-correct deltas and the finishing adjustments.
      under(quickCorrect, whole("iDeltaR", &P::iDeltaR, -kDelta, kDelta, 0)),
      under(quickCorrect, whole("iDeltaG", &P::iDeltaG, -kDelta, kDelta, 0)),
      under(quickCorrect, whole("iDeltaB", &P::iDeltaB, -kDelta, kDelta, 0)),
      under(finishing, whole("iFinishTemp", &P::iFinishTemp, -kFinish, kFinish, 0)),
      under(finishing, whole("iFinishTint", &P::iFinishTint, -kFinish, kFinish, 0)),
      under(finishing, whole("iFinishExposure", &P::iFinishExposure, -kFinish, kFinish, 0)),
      under(finishing, whole("iFinishBlacks", &P::iFinishBlacks, -kFinish, kFinish, 0)),
      under(finishing, whole("iFinishShadows", &P::iFinishShadows, -kFinish, kFinish, 0)),
      under(finishing, whole("iFinishHighlights", &P::iFinishHighlights, -kFinish, kFinish, 0)),
      under(finishing, whole("iFinishWhites", &P::iFinishWhites, -kFinish, kFinish, 0)),
      under(finishing, whole("iFinishSaturation", &P::iFinishSaturation, -kFinish, kFinish, 0)),
      under(finishing, whole("iFinishVibrancy", &P::iFinishVibrancy, -kFinish, kFinish, 0)),
      under(finishing, whole("iFinishContrast", &P::iFinishContrast, -kFinish, kFinish, 0)),
      toggle("bFinishTemp", &P::bFinishTemp, finishing, false),
      toggle("bFinishTint", &P::bFinishTint, finishing, false),
      toggle("bFinishExposure", &P::bFinishExposure, finishing, false),
      toggle("bFinishBlacks", &P::bFinishBlacks, finishing, false),
      toggle("bFinishShadows", &P::bFinishShadows, finishing, false),
      toggle("bFinishHighlights", &P::bFinishHighlights, finishing, false),
      toggle("bFinishWhites", &P::bFinishWhites, finishing, false),
      toggle("bFinishSaturation", &P::bFinishSaturation, finishing, false),
      toggle("bFinishVibrancy", &P::bFinishVibrancy, finishing, false),
      toggle("bFinishContrast", &P::bFinishContrast, finishing, false),
      notStored(toggle("bBackground", &P::bBackground, nullptr, false)),
      notStored(colour("colorBackground", &P::colorBackground, 0)),
  };
}

} // namespace

ParamValue ParamField::value(const VTLParams &params) const {
  return std::visit([&params](auto field) -> ParamValue { return params.*field; }, member);
}

void ParamField::setValue(VTLParams &params, const ParamValue &newValue) const {
  std::visit(
      [&](auto field) {
        using Type = std::decay_t<decltype(params.*field)>;
        params.*field = std::get<Type>(newValue);
      },
      member);
}

void ParamField::clear(VTLParams &params) const {
  std::visit(
      [&params](auto field) {
        using Type = std::decay_t<decltype(params.*field)>;
        params.*field = Type();
      },
      member);
}

bool ParamField::sameIn(const VTLParams &a, const VTLParams &b) const {
  return std::visit([&](auto field) { return a.*field == b.*field; }, member);
}

bool ParamField::isOn(const VTLParams &params) const {
  if (const auto *flag = std::get_if<bool VTLParams::*>(&member))
    return params.**flag;
  // 1 switches red-eye removal on; any other value is off.
  if (const auto *number = std::get_if<int VTLParams::*>(&member))
    return params.**number == 1;
  return false;
}

void ParamField::setOn(VTLParams &params, bool on) const {
  if (const auto *flag = std::get_if<bool VTLParams::*>(&member))
    params.**flag = on;
  else if (const auto *number = std::get_if<int VTLParams::*>(&member))
    params.**number = on ? 1 : 0;
}

bool ParamField::takesEffect(const VTLParams &params) const {
  return isOn(params) && (!group || params.*group);
}

const std::vector<ParamField> &paramFields() {
  static const std::vector<ParamField> fields = buildFields();
  return fields;
}

const ParamField &paramField(const ParamMember &member) {
  for (const ParamField &field : paramFields()) {
    if (field.member == member)
      return field;
  }
  // A member without a row is a table that lost a field, which the table's own test rules out.
  std::abort();
}

std::vector<const ParamField *> paramFieldsBut(std::initializer_list<ParamMember> left) {
  std::vector<const ParamField *> rows;
  for (const ParamField &field : paramFields()) {
    if (std::find(left.begin(), left.end(), field.member) == left.end())
      rows.push_back(&field);
  }
  return rows;
}

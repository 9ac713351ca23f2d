// The one table of the record's fields, with every column that the readers and writers of the record
// take from it.

#include <vector>

#include "platform/params/paramfield.h"

namespace {

using P = VTLParams;

// One row of the table, built by naming its columns one after another.
class Row {
public:
  Row(const char *name, ParamMember member, ParamRole role, PresetXmlForm form, ParamValue value) {
    m_field.name = name;
    m_field.member = member;
    m_field.role = role;
    m_field.form = form;
    m_field.defaultValue = value;
  }

  operator ParamField() const { return m_field; }

  Row ranged(double minimum, double maximum) const {
    return with([&](ParamField &f) {
      f.minimum = minimum;
      f.maximum = maximum;
    });
  }
  Row wholePhotoUpTo(double maximum) const {
    return with([&](ParamField &f) { f.wholePhotoMaximum = maximum; });
  }
  Row under(bool P::*group) const {
    return with([&](ParamField &f) { f.group = group; });
  }
  Row notStored() const {
    return with([](ParamField &f) { f.form = PresetXmlForm::NotStored; });
  }
  Row switchRole() const {
    return with([](ParamField &f) { f.role = ParamRole::Switch; });
  }
  // Places in "correction" and in the older layout's "correction".
  Row file(int correction, int older = -1) const {
    return with([&](ParamField &f) {
      f.file.correction = correction;
      f.file.older = older;
    });
  }
  Row layerFile(int place) const {
    return with([&](ParamField &f) { f.file.layer = place; });
  }
  Row formerly(const char *key) const {
    return with([&](ParamField &f) { f.file.formerKey = key; });
  }
  Row older(const char *key, OlderXmlForm form = OlderXmlForm::Same) const {
    return with([&](ParamField &f) {
      f.file.olderKey = key;
      f.file.olderForm = form;
    });
  }
  Row by(bool P::*onSwitch) const {
    return with([&](ParamField &f) { f.onSwitch = onSwitch; });
  }
  Row scales(StrengthScaling scaling) const {
    return with([&](ParamField &f) { f.scaling = scaling; });
  }
  Row usage(int slot, UsageForm form, const char *key = nullptr, bool byRange = false) const {
    return with([&](ParamField &f) { f.usage = {slot, form, key, byRange}; });
  }
  Row noise(int place, const char *key, ExportForm form) const {
    return exportAs(&ExportPlace::noise, place, key, form);
  }
  Row face(int place, const char *key, ExportForm form) const {
    return exportAs(&ExportPlace::face, place, key, form);
  }
  Row newer(int place, const char *key, ExportForm form) const {
    return exportAs(&ExportPlace::newer, place, key, form);
  }
  Row layer(int place, const char *key, ExportForm form) const {
    return exportAs(&ExportPlace::layer, place, key, form);
  }
  Row choices(const char *qualifier, std::vector<const char *> names) const {
    return with([&](ParamField &f) {
      f.exported.qualifier = qualifier;
      f.exported.choices = names;
    });
  }
  Row ownRule() const {
    return with([](ParamField &f) { f.comparison = Comparison::OwnRule; });
  }
  Row neverCompared() const {
    return with([](ParamField &f) { f.comparison = Comparison::Never; });
  }
  Row faceFeature() const {
    return with([](ParamField &f) { f.faceFeature = true; });
  }
  Row beyondApi() const {
    return with([](ParamField &f) { f.beyondApi = true; });
  }

private:
  template <typename Change> Row with(Change change) const {
    Row row = *this;
    change(row.m_field);
    return row;
  }
  // A field written in more than one section keeps one key and form.
  Row exportAs(int ExportPlace::*section, int place, const char *key, ExportForm form) const {
    return with([&](ParamField &f) {
      f.exported.*section = place;
      f.exported.key = key;
      f.exported.form = form;
    });
  }

  ParamField m_field;
};

Row groupSwitch(const char *name, bool P::*member, bool value) {
  return Row(name, member, ParamRole::Group, PresetXmlForm::Bool, value);
}

Row whole(const char *name, int P::*member, double minimum, double maximum, int value) {
  return Row(name, member, ParamRole::Value, PresetXmlForm::Int, value).ranged(minimum, maximum);
}

// A whole number the engine takes as it comes, with no control of its own.
Row selector(const char *name, int P::*member, int value) {
  return Row(name, member, ParamRole::Value, PresetXmlForm::NotStored, value);
}

Row mode(const char *name, int P::*member, double minimum, double maximum, int value) {
  return Row(name, member, ParamRole::Value, PresetXmlForm::Mode, value).ranged(minimum, maximum);
}

Row percent(const char *name, float P::*member, double minimum, double maximum, float value) {
  return Row(name, member, ParamRole::Value, PresetXmlForm::Percent, value).ranged(minimum, maximum);
}

Row real(const char *name, float P::*member, double minimum, double maximum, float value) {
  return Row(name, member, ParamRole::Value, PresetXmlForm::Real, value).ranged(minimum, maximum);
}

Row colour(const char *name, std::uint32_t P::*member, std::uint32_t value) {
  return Row(name, member, ParamRole::Value, PresetXmlForm::Colour, value);
}

Row look(const char *name, LutKey P::*member, const char *hex = "") {
  return Row(name, member, ParamRole::Value, PresetXmlForm::LutKey, guidFromHex(hex));
}

Row under(bool P::*group, const Row &row) {
  return row.under(group);
}

Row toggle(const char *name, bool P::*member, bool P::*group, bool value) {
  return Row(name, member, ParamRole::Switch, PresetXmlForm::Bool, value).under(group);
}

Row notStored(const Row &row) {
  return row.notStored();
}

// The face levels are relative to the engine's recommendation (50), the catch light's is absolute.
constexpr double kLevel = 100.0;
constexpr double kLookStrength = 200.0;
// The colour panel offers the built-in looks of the whole photo at no more than their full strength.
constexpr double kWholePhotoLookStrength = 100.0;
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

  const Row redeye = under(eyes, whole("redeye", &P::redeye, 0, 1, 1)).switchRole();

  return {
      toggle("ASSOn", &P::ASSOn, nullptr, true).file(5, 5).by(&P::exposureOn).ownRule(),
      toggle("tintOn", &P::tintOn, color, false).file(0, 0),
      whole("tintMethod", &P::tintMethod, 0, 3, 1).file(21, 22).formerly("whiteBalanceType"),
      percent("tintScale", &P::tintScale, 0.0, 1.5, 0.0f)
          .file(1, 1)
          .older(nullptr, OlderXmlForm::PercentToOne)
          .by(&P::tintOn)
          .scales(StrengthScaling::TowardMaximum)
          .usage(2, UsageForm::Band, "fTintScale", true),
      toggle("TCCOn", &P::TCCOn, color, false).file(2, 2),
      whole("TCC", &P::TCC, 0, 200, 0)
          .file(3, 3)
          .by(&P::TCCOn)
          .scales(StrengthScaling::TowardMaximum)
          .usage(1, UsageForm::Band, "iTCC", true),
      toggle("exposureOn", &P::exposureOn, tone, true).file(4, 4),
      whole("aggressive", &P::aggressive, 0, 2, 0).file(6, 6).ownRule(),
      whole("governor", &P::governor, 0, 150, 50).file(7, 7).ownRule(),
      whole("strength", &P::strength, 0, 150, 100)
          .file(9, 9)
          .by(&P::exposureOn)
          .scales(StrengthScaling::TowardMaximum)
          .usage(0, UsageForm::Band, "iStrength", true)
          .ownRule(),
      toggle("contrastOn", &P::contrastOn, tone, true).file(8, 8),
      percent("contrast", &P::contrast, 0.0, 1.0, 0.5f)
          .file(10, 10)
          .by(&P::contrastOn)
          .scales(StrengthScaling::TowardMaximum)
          .usage(12, UsageForm::Band, "fContrast", true),
      toggle("sharpenOn", &P::sharpenOn, details, true).file(11, 11),
      real("shrp_scal_1", &P::shrp_scal_1, 0.0, 2.0, 0.5f)
          .file(12, 12)
          .by(&P::sharpenOn)
          .scales(StrengthScaling::TowardMaximum)
          .usage(24, UsageForm::Band, "shrp_scal_1", true),
      toggle("skinToneCorrectionOn", &P::skinToneCorrectionOn, skin, false).file(13, 13),
      selector("skinToneVersion", &P::skinToneVersion, 0),
      real("skinToneScale", &P::skinToneScale, 0.0, 1.0, 1.0f)
          .file(14, 14)
          .by(&P::skinToneCorrectionOn)
          .scales(StrengthScaling::TowardMaximum)
          .usage(4, UsageForm::Band, "fSkinToneScale", true),
      toggle("DCFOn", &P::DCFOn, color, false).file(15, 15),
      whole("DCF", &P::DCF, 0, 1, 0).file(16, 16).by(&P::DCFOn).usage(17, UsageForm::ModeWhenOn),
      toggle("lightDiffusionOn", &P::lightDiffusionOn, tone, false).file(59, 60),
      toggle("noiseRemovalOn", &P::noiseRemovalOn, details, true)
          .file(17, 18)
          .noise(0, "bEnabled", ExportForm::Bool),
      whole("presetNumber", &P::presetNumber, 0, 4, 0).file(18, 19).noise(1, "iPreset", ExportForm::Int),
      whole("noiseStrength", &P::noiseStrength, -30, 30, 0)
          .file(19, 20)
          .scales(StrengthScaling::WithinRange)
          .noise(2, "iStrengthOffset", ExportForm::Int),
      whole("noiseDetail", &P::noiseDetail, -5, 5, 0)
          .file(20, 21)
          .formerly("noiseDetails")
          .scales(StrengthScaling::WithinRangeReversed)
          .noise(3, "iDetailOffset", ExportForm::Int),
      // -1 leaves the sensitivity to the noise engine.
      notStored(whole("iNoiseSensitivity", &P::iNoiseSensitivity, -1, 5, -1))
          .by(&P::noiseRemovalOn)
          .usage(3, UsageForm::Band, "iNoiseSensitivity", true)
          .neverCompared(),
      // Stored under the preset element itself, for layer 0 only.
      redeye.usage(11, UsageForm::Band, nullptr, true),
      whole("vtOpacity", &P::vtOpacity, 0, 100, 100).file(36, 37),
      whole("contrastMode", &P::contrastMode, 0, 1, 0).file(22, 23).usage(13, UsageForm::Number),
      toggle("skinDepthOn", &P::skinDepthOn, tone, false).file(23, 24),
      whole("skinDepth", &P::skinDepth, 0, 100, 100)
          .file(24, 25)
          .by(&P::skinDepthOn)
          .scales(StrengthScaling::TowardMaximum)
          .usage(14, UsageForm::Band, "iSkinDepth"),
      whole("skinDepthBias", &P::skinDepthBias, 0, 3, 2).file(25, 26).usage(15, UsageForm::Number),
      toggle("fbSmoothOn", &P::fbSmoothOn, skin, true).file(26, 27).face(0, "bSmooth", ExportForm::Bool),
      whole("fbSmooth", &P::fbSmooth, 0, kLevel, 50)
          .file(27, 28)
          .by(&P::fbSmoothOn)
          .scales(StrengthScaling::TowardMaximum)
          .usage(5, UsageForm::Band, "iVantelySmooth")
          .face(1, "iSmoothLevel", ExportForm::LevelWhenOn)
          .faceFeature(),
      mode("fbSmoothMode", &P::fbSmoothMode, 0, 1, 1)
          .file(28, 29)
          .face(2, "eSmoothMode", ExportForm::Choice)
          .choices("SKINMODE.", {"SKINMODE_FACE", "SKINMODE_BODY"}),
      toggle("fbTeethOn", &P::fbTeethOn, face, false).file(33, 34).face(10, "bTeeth", ExportForm::Bool),
      whole("fbTeeth", &P::fbTeeth, 0, kLevel, 50)
          .file(34, 35)
          .by(&P::fbTeethOn)
          .scales(StrengthScaling::TowardMaximum)
          .usage(8, UsageForm::Band, "iTeeth")
          .face(11, "iTeethLevel", ExportForm::LevelWhenOn)
          .faceFeature(),
      toggle("fbFaceSlimOn", &P::fbFaceSlimOn, face, false).file(41, 43).face(14, "bSlim", ExportForm::Bool),
      whole("fbFaceSlim", &P::fbFaceSlim, 0, kLevel, 50)
          .file(42, 44)
          .by(&P::fbFaceSlimOn)
          .scales(StrengthScaling::TowardMaximum)
          .usage(7, UsageForm::Band, "iFaceslim")
          .face(15, "iSlim", ExportForm::LevelWhenOn)
          .faceFeature(),
      toggle("fbEyeEnhanceOn", &P::fbEyeEnhanceOn, eyes, false)
          .file(31, 32)
          .face(6, "bEnhance", ExportForm::Bool),
      whole("fbEyeEnhance", &P::fbEyeEnhance, 0, kLevel, 50)
          .file(32, 33)
          .by(&P::fbEyeEnhanceOn)
          .scales(StrengthScaling::TowardMaximum)
          .usage(9, UsageForm::Band, "iEyeenh")
          .face(7, "iEnhanceLevel", ExportForm::LevelWhenOn)
          .faceFeature(),
      toggle("fbEyeEnlargeOn", &P::fbEyeEnlargeOn, eyes, false)
          .file(29, 30)
          .face(4, "bEnlarge", ExportForm::Bool),
      whole("fbEyeEnlarge", &P::fbEyeEnlarge, 0, kLevel, 50)
          .file(30, 31)
          .by(&P::fbEyeEnlargeOn)
          .scales(StrengthScaling::TowardMaximum)
          .usage(20, UsageForm::Band, "iEyeenl")
          .face(5, "iEnlargeLevel", ExportForm::LevelWhenOn)
          .faceFeature(),
      toggle("fbEyeCirclesOn", &P::fbEyeCirclesOn, eyes, false)
          .file(37, 38)
          .face(8, "bEyeCirc", ExportForm::Bool),
      whole("fbEyeCircles", &P::fbEyeCircles, 0, kLevel, 50)
          .file(38, 39)
          .by(&P::fbEyeCirclesOn)
          .scales(StrengthScaling::TowardMaximum)
          .usage(10, UsageForm::Band, "iEyecirc")
          .face(9, "iEyeCirc", ExportForm::LevelWhenOn)
          .faceFeature(),
      toggle("fbCatchlightOn", &P::fbCatchlightOn, eyes, false)
          .file(39, 40)
          .face(18, "bCatchLight", ExportForm::Bool),
      whole("fbCatchlight", &P::fbCatchlight, 0, kLevel, 50)
          .file(40, 41)
          .by(&P::fbCatchlightOn)
          .scales(StrengthScaling::TowardMaximum)
          .usage(21, UsageForm::Band, "iCatchlight")
          .face(19, "iCatchLight", ExportForm::LevelWhenOn)
          .faceFeature(),
      toggle("fbBlemishOn", &P::fbBlemishOn, skin, false).file(43, 45).face(12, "bBlemish", ExportForm::Bool),
      whole("fbBlemish", &P::fbBlemish, 0, kLevel, 50)
          .file(44, 46)
          .by(&P::fbBlemishOn)
          .scales(StrengthScaling::TowardMaximum)
          .usage(6, UsageForm::Band, "iBlemish")
          .face(13, "iBlemish", ExportForm::LevelWhenOn)
          .faceFeature(),
      toggle("fbDeflashOn", &P::fbDeflashOn, skin, false).file(45, 47).face(16, "bDeFlash", ExportForm::Bool),
      whole("fbDeflash", &P::fbDeflash, 0, kLevel, 50)
          .file(46, 48)
          .by(&P::fbDeflashOn)
          .scales(StrengthScaling::TowardMaximum)
          .usage(18, UsageForm::Band, "iDeflash")
          .face(17, "iDeFlash", ExportForm::LevelWhenOn)
          .faceFeature(),
      whole("fbCatchlightMode", &P::fbCatchlightMode, 1, 5, 1)
          .file(47, 42)
          .usage(22, UsageForm::Number)
          .face(20, "iCatchLightMode", ExportForm::Int),
      mode("fbSmoothType", &P::fbSmoothType, 0, 2, 1)
          .file(53, 54)
          .face(3, "eSmoothType", ExportForm::Choice)
          .choices("SKINSMOOTHTYPE.",
                   {"SKINSMOOTHTYPE_SUBTLE", "SKINSMOOTHTYPE_DEFAULT", "SKINSMOOTHTYPE_SUPERSMOOTH"}),
      toggle("fbSkinToningOn", &P::fbSkinToningOn, makeup, false)
          .file(49, 50)
          .face(21, "bSkinToning", ExportForm::Bool),
      whole("fbSkinToning", &P::fbSkinToning, 0, kLevel, 50)
          .file(50, 51)
          .by(&P::fbSkinToningOn)
          .scales(StrengthScaling::TowardMaximum)
          .usage(26, UsageForm::Band, "iSkinToning")
          .face(22, "iSkinToning", ExportForm::LevelWhenOn)
          .faceFeature(),
      mode("fbSkinToningMode", &P::fbSkinToningMode, 0, 1, 1)
          .file(51, 52)
          .usage(27, UsageForm::Number)
          .face(23, "eSkinToningMode", ExportForm::Choice)
          .choices("SKINMODE.", {"SKINMODE_FACE", "SKINMODE_BODY"}),
      mode("fbSkinToningType", &P::fbSkinToningType, 0, 4, 2)
          .file(52, 53)
          .usage(28, UsageForm::Number)
          .face(24, "eSkinToningType", ExportForm::Choice)
          .choices("SKINTONINGTYPE.", {"SKINTONINGTYPE_WHITE", "SKINTONINGTYPE_PALE", "SKINTONINGTYPE_WARM",
                                       "SKINTONINGTYPE_TAN", "SKINTONINGTYPE_FOUNDATION"}),
      toggle("fbBlushOn", &P::fbBlushOn, makeup, false).file(57, 58).face(28, "bBlush", ExportForm::Bool),
      whole("fbBlush", &P::fbBlush, 0, kLevel, 50)
          .file(58, 59)
          .by(&P::fbBlushOn)
          .scales(StrengthScaling::TowardMaximum)
          .usage(29, UsageForm::Band, "iSkinToning")
          .face(29, "iBlush", ExportForm::LevelWhenOn)
          .faceFeature(),
      toggle("fbLipSharpOn", &P::fbLipSharpOn, face, false)
          .file(54, 55)
          .face(25, "bLipSharpen", ExportForm::Bool),
      whole("fbLipSharp", &P::fbLipSharp, 0, kLevel, 50)
          .file(55, 56)
          .by(&P::fbLipSharpOn)
          .scales(StrengthScaling::TowardMaximum)
          .usage(25, UsageForm::Band, "iLipSharpen")
          .face(26, "iLipSharpen", ExportForm::LevelWhenOn)
          .faceFeature(),
      mode("fbLipSharpType", &P::fbLipSharpType, 0, 2, 1)
          .file(56, 57)
          .face(27, "eLipSharpenType", ExportForm::Choice)
          .choices("LIPSHARPENTYPE.",
                   {"LIPSHARPENTYPE_FINE", "LIPSHARPENTYPE_MEDIUM", "LIPSHARPENTYPE_COARSE"}),
      toggle("bComplexionAdjustment", &P::bComplexionAdjustment, nullptr, false).file(35, 36),
      whole("iDynamicRangeMode", &P::iDynamicRangeMode, 0, 2, 1).file(48, 49).usage(23, UsageForm::Number),
      look("inLUT", &P::inLUT)
          .file(63)
          .by(&P::binLUT)
          .usage(40, UsageForm::Look)
          .newer(4, "lutInputCorrective", ExportForm::LookKey),
      toggle("binLUT", &P::binLUT, preprocess, false).file(64).beyondApi(),
      look("outLUT", &P::outLUT)
          .file(65)
          .by(&P::boutLUT)
          .usage(38, UsageForm::Look)
          .newer(12, "lutOutput", ExportForm::LookKey),
      toggle("boutLUT", &P::boutLUT, looks, false).file(66).beyondApi(),
      whole("iOutLUTstrength", &P::iOutLUTstrength, 0, kLookStrength, 100)
          .file(67)
          .by(&P::boutLUT)
          .usage(37, UsageForm::Band, "iOutLUTstrength")
          .newer(13, "lutOutput.strength", ExportForm::LevelWhenOn),
      whole("iInLUTstrength", &P::iInLUTstrength, 0, kLookStrength, 100)
          .file(68)
          .by(&P::binLUT)
          .usage(39, UsageForm::Band, "iInLUTstrength")
          .newer(5, "lutInputCorrective.strength", ExportForm::LevelWhenOn),
      colour("colorSkinToning", &P::colorSkinToning, 0xFFF5BCA9u).file(60),
      colour("colorBlush", &P::colorBlush, 0xFFFD7171u).file(61),
      whole("iBlackEnhance", &P::iBlackEnhance, 0, 25, 12)
          .file(62, 62)
          .older("blackEnhance")
          .scales(StrengthScaling::TowardMaximum)
          .usage(-1, UsageForm::Band, "iBlackEnhance", true),
      // The makeup strokes have no group switch and are not kept in presets.
      notStored(toggle("bMascara", &P::bMascara, nullptr, false)),
      notStored(whole("iMascara", &P::iMascara, 0, kLevel, 50))
          .by(&P::bMascara)
          .scales(StrengthScaling::TowardMaximum)
          .faceFeature(),
      notStored(toggle("bEyeshadow", &P::bEyeshadow, nullptr, false)),
      notStored(whole("iEyeshadow", &P::iEyeshadow, 0, kLevel, 50))
          .by(&P::bEyeshadow)
          .scales(StrengthScaling::TowardMaximum)
          .faceFeature(),
      notStored(toggle("bEyeliner", &P::bEyeliner, nullptr, false)),
      notStored(whole("iEyeliner", &P::iEyeliner, 0, kLevel, 50))
          .by(&P::bEyeliner)
          .scales(StrengthScaling::TowardMaximum)
          .faceFeature(),
      notStored(toggle("bLipstick", &P::bLipstick, nullptr, false)),
      notStored(whole("iLipstick", &P::iLipstick, 0, kLevel, 50))
          .by(&P::bLipstick)
          .scales(StrengthScaling::TowardMaximum)
          .faceFeature(),
      notStored(toggle("bLipliner", &P::bLipliner, nullptr, false)),
      notStored(whole("iLipliner", &P::iLipliner, 0, kLevel, 50))
          .by(&P::bLipliner)
          .scales(StrengthScaling::TowardMaximum)
          .faceFeature(),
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
      groupSwitch("bGroupTone", tone, true).file(89),
      groupSwitch("bGroupColor", color, false).file(90),
      groupSwitch("bGroupDetails", details, true).file(91),
      groupSwitch("bGroupFace", face, false).file(92),
      groupSwitch("bGroupEyes", eyes, true).file(93),
      groupSwitch("bGroupSkin", skin, true).file(94),
      groupSwitch("bGroupMakeup", makeup, false).file(95),
      groupSwitch("bGroupLooks", looks, false).file(96),
      groupSwitch("bGroupPreprocess", preprocess, false).file(97),
      groupSwitch("bGroupQuickCorrect", quickCorrect, false).file(99).ownRule(),
      groupSwitch("bGroupFinishing", finishing, false).layerFile(38),
      toggle("bFAE", &P::bFAE, nullptr, true).file(69, 63).older("FAEOn"),
      toggle("bPreprocessEV", &P::bPreprocessEV, preprocess, false)
          .file(70)
          .newer(0, "bPreprocessEV", ExportForm::Bool)
          .beyondApi(),
      whole("iPreprocessEV", &P::iPreprocessEV, -100, 100, 0)
          .file(71)
          .by(&P::bPreprocessEV)
          .usage(41, UsageForm::Band, "iPreprocessEV")
          .newer(1, "iPreprocessEV", ExportForm::LevelWhenOn),
      toggle("bBuiltinOutLutVibrancy", &P::bBuiltinOutLutVibrancy, color, false).file(74).beyondApi(),
      whole("iBuiltinOutLutVibrancy", &P::iBuiltinOutLutVibrancy, 0, 100, 10)
          .file(75)
          .by(&P::bBuiltinOutLutVibrancy)
          .scales(StrengthScaling::TowardMaximum)
          .usage(30, UsageForm::Band, "iBuiltinOutLutVibrancy")
          .newer(3, "iColorVibrancy", ExportForm::LevelWhenOn),
      toggle("bBuiltinInLutSky", &P::bBuiltinInLutSky, color, false).file(76).layerFile(20).beyondApi(),
      look("guidBuiltinInlutSky", &P::guidBuiltinInlutSky)
          .file(77)
          .layerFile(22)
          .by(&P::bBuiltinInLutSky)
          .usage(32, UsageForm::Look)
          .newer(6, "lutInputSky", ExportForm::LookKey)
          .layer(10, "lutInputSky", ExportForm::LookKey),
      whole("iBuiltinInLutSky", &P::iBuiltinInLutSky, 0, kLookStrength, 50)
          .wholePhotoUpTo(kWholePhotoLookStrength)
          .file(78)
          .layerFile(21)
          .by(&P::bBuiltinInLutSky)
          .usage(31, UsageForm::Band, "iBuiltinInLutSky")
          .newer(7, "lutInputSky.strength", ExportForm::LevelWhenOn)
          .layer(11, "lutInputSky.strength", ExportForm::LevelWhenOn),
      toggle("bNeutralDensity", &P::bNeutralDensity, preprocess, false).file(72),
      whole("iNeutralDensity", &P::iNeutralDensity, 0, 200, 70)
          .file(73)
          .by(&P::bNeutralDensity)
          .usage(42, UsageForm::Band, "iNeutralDensity")
          .newer(2, "iNeutralDensity", ExportForm::LevelWhenOn),
      toggle("bBuiltinInLutFoliage", &P::bBuiltinInLutFoliage, color, false)
          .file(79)
          .layerFile(23)
          .beyondApi(),
      look("guidBuiltinInlutFoliageGreen", &P::guidBuiltinInlutFoliageGreen,
           "7215dd55be396c262099798f7d37f084")
          .file(80)
          .layerFile(25)
          .by(&P::bBuiltinInLutFoliage)
          .usage(35, UsageForm::Look)
          .newer(8, "lutInputFoliageGreen", ExportForm::LookKey)
          .layer(12, "lutInputFoliageGreen", ExportForm::LookKey)
          .ownRule(),
      whole("iBuiltinInLutFoliageGreen", &P::iBuiltinInLutFoliageGreen, 0, kLookStrength, 10)
          .wholePhotoUpTo(kWholePhotoLookStrength)
          .file(81)
          .layerFile(24)
          .by(&P::bBuiltinInLutFoliage)
          .usage(33, UsageForm::Band, "iBuiltinInLutFoliageGreen")
          .newer(9, "lutInputFoliageGreen.strength", ExportForm::LevelWhenOn)
          .layer(13, "lutInputFoliageGreen.strength", ExportForm::LevelWhenOn),
      look("guidBuiltinInlutFoliageBrown", &P::guidBuiltinInlutFoliageBrown,
           "a5dc5b180d3e730407cdf780dd7e3a8c")
          .file(82)
          .layerFile(27)
          .by(&P::bBuiltinInLutFoliage)
          .usage(36, UsageForm::Look)
          .newer(10, "lutInputFoliageBrown", ExportForm::LookKey)
          .layer(14, "lutInputFoliageBrown", ExportForm::LookKey)
          .ownRule(),
      whole("iBuiltinInLutFoliageBrown", &P::iBuiltinInLutFoliageBrown, 0, kLookStrength, 10)
          .wholePhotoUpTo(kWholePhotoLookStrength)
          .file(83)
          .layerFile(26)
          .by(&P::bBuiltinInLutFoliage)
          .usage(34, UsageForm::Band, "iBuiltinInLutFoliageBrown")
          .newer(11, "lutInputFoliageBrown.strength", ExportForm::LevelWhenOn)
          .layer(15, "lutInputFoliageBrown.strength", ExportForm::LevelWhenOn),
      whole("iLightDiffusion", &P::iLightDiffusion, 0, 100, 50)
          .file(84, 61)
          .older("lightDiffusionLevel", OlderXmlForm::Hundredths)
          .by(&P::lightDiffusionOn)
          .scales(StrengthScaling::TowardMaximum)
          .usage(19, UsageForm::Band, "bLightDiffusion"),
      whole("iFidelity", &P::iFidelity, 0, 100, 50)
          .file(85, 17)
          .older("DCFLevel", OlderXmlForm::Hundredths)
          .by(&P::DCFOn)
          .scales(StrengthScaling::TowardMaximum)
          .usage(16, UsageForm::Band, "iFidelity"),
      // A new correction changes nothing with the quick-correct deltas and the finishing adjustments.
      under(quickCorrect, whole("iDeltaR", &P::iDeltaR, -kDelta, kDelta, 0)).file(86).ownRule(),
      under(quickCorrect, whole("iDeltaG", &P::iDeltaG, -kDelta, kDelta, 0)).file(87).ownRule(),
      under(quickCorrect, whole("iDeltaB", &P::iDeltaB, -kDelta, kDelta, 0)).file(88).ownRule(),
      under(finishing, whole("iFinishTemp", &P::iFinishTemp, -kFinish, kFinish, 0))
          .layerFile(1)
          .by(&P::bFinishTemp)
          .layer(0, "iFinishTemp", ExportForm::LevelWhenOn),
      under(finishing, whole("iFinishTint", &P::iFinishTint, -kFinish, kFinish, 0))
          .layerFile(3)
          .by(&P::bFinishTint)
          .layer(1, "iFinishTint", ExportForm::LevelWhenOn),
      under(finishing, whole("iFinishExposure", &P::iFinishExposure, -kFinish, kFinish, 0))
          .layerFile(5)
          .by(&P::bFinishExposure)
          .layer(2, "iFinishExposure", ExportForm::LevelWhenOn),
      under(finishing, whole("iFinishBlacks", &P::iFinishBlacks, -kFinish, kFinish, 0))
          .layerFile(7)
          .by(&P::bFinishBlacks)
          .layer(3, "iFinishBlacks", ExportForm::LevelWhenOn),
      under(finishing, whole("iFinishShadows", &P::iFinishShadows, -kFinish, kFinish, 0))
          .layerFile(9)
          .by(&P::bFinishShadows)
          .layer(4, "iFinishShadows", ExportForm::LevelWhenOn),
      under(finishing, whole("iFinishHighlights", &P::iFinishHighlights, -kFinish, kFinish, 0))
          .layerFile(11)
          .by(&P::bFinishHighlights)
          .layer(5, "iFinishHighlights", ExportForm::LevelWhenOn),
      under(finishing, whole("iFinishWhites", &P::iFinishWhites, -kFinish, kFinish, 0))
          .layerFile(13)
          .by(&P::bFinishWhites)
          .layer(6, "iFinishWhites", ExportForm::LevelWhenOn),
      under(finishing, whole("iFinishSaturation", &P::iFinishSaturation, -kFinish, kFinish, 0))
          .layerFile(15)
          .by(&P::bFinishSaturation)
          .layer(7, "iFinishSaturation", ExportForm::LevelWhenOn),
      under(finishing, whole("iFinishVibrancy", &P::iFinishVibrancy, -kFinish, kFinish, 0))
          .layerFile(17)
          .by(&P::bFinishVibrancy)
          .layer(8, "iFinishVibrancy", ExportForm::LevelWhenOn),
      under(finishing, whole("iFinishContrast", &P::iFinishContrast, -kFinish, kFinish, 0))
          .layerFile(19)
          .by(&P::bFinishContrast)
          .layer(9, "iFinishContrast", ExportForm::LevelWhenOn),
      toggle("bFinishTemp", &P::bFinishTemp, finishing, false).layerFile(0),
      toggle("bFinishTint", &P::bFinishTint, finishing, false).layerFile(2),
      toggle("bFinishExposure", &P::bFinishExposure, finishing, false).layerFile(4),
      toggle("bFinishBlacks", &P::bFinishBlacks, finishing, false).layerFile(6),
      toggle("bFinishShadows", &P::bFinishShadows, finishing, false).layerFile(8),
      toggle("bFinishHighlights", &P::bFinishHighlights, finishing, false).layerFile(10),
      toggle("bFinishWhites", &P::bFinishWhites, finishing, false).layerFile(12),
      toggle("bFinishSaturation", &P::bFinishSaturation, finishing, false).layerFile(14),
      toggle("bFinishVibrancy", &P::bFinishVibrancy, finishing, false).layerFile(16),
      toggle("bFinishContrast", &P::bFinishContrast, finishing, false).layerFile(18),
      notStored(toggle("bBackground", &P::bBackground, nullptr, false)),
      notStored(colour("colorBackground", &P::colorBackground, 0)),
  };
}

} // namespace

const std::vector<ParamField> &paramFields() {
  static const std::vector<ParamField> fields = buildFields();
  return fields;
}

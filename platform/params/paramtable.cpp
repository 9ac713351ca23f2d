// The one table of the record's fields, with every column that the readers and writers of the record
// take from it.

#include <vector>

#include "platform/params/paramfield.h"
#include "platform/params/paramrow.h"

namespace {

using namespace paramrow;
using Row = ParamRow;

// The face levels are relative to the engine's recommendation (50), the catch light's is absolute.
constexpr double kLevel = 100.0;
// Upper end of the range for five strengths: the input and output looks, the sky look and the two
// foliage looks. The input and output looks leave wholePhotoMaximum at 0, so the whole photo is
// offered their full range. The sky and foliage rows also call wholePhotoUpTo with the constant
// below, so a strength of 150 fits a layer's control but not the whole photo's, which ends at 100.
// iBuiltinOutLutVibrancy has its own limit of 100 and does not follow this constant.
constexpr double kLookStrength = 200.0;
// The colour panel offers the built-in looks of the whole photo at no more than their full strength.
constexpr double kWholePhotoLookStrength = 100.0;
// Used with both signs, so the ten finishing values run from -100 to 100 around a default of 0.
// That default is also what ParamField::clear writes, so a value cleared by groupMaskedCopy is the
// same as one that was left alone. A default other than 0 would break that match. The rows have no
// scales() call, so their scaling stays StrengthScaling::None.
constexpr double kFinish = 100.0;
// Colour deltas are added to 8-bit samples (and 256 times to 16-bit ones).
constexpr double kDelta = 255.0;

// The one table of the record's fields: the tool panels take their slider ranges and defaults from it.
std::vector<ParamField> buildFields() {
  // The group pointers are named once because they serve twice: as the group of the rows they gate
  // and as the member of their own groupSwitch row further down. Tone gates exposureOn,
  // contrastOn, lightDiffusionOn and skinDepthOn; the first two default to true, so the group row
  // does as well. The levels behind these switches carry no group and reach it through by():
  // strength asks exposureOn, whose takesEffect then asks bGroupTone. ASSOn has no group either
  // and depends on exposureOn in the same way.
  bool P::*const tone = &P::bGroupTone;
  // Gates tintOn, TCCOn, DCFOn and the built-in vibrancy, sky and foliage switches. All six
  // default to false, and so does the bGroupColor row. These are separate literals, not computed
  // from each other, so giving one of the switches a true default means changing the group row
  // too; otherwise takesEffect would return false for that switch in a default record. One switch
  // can drive several rows: bBuiltinInLutFoliage is the onSwitch of two look keys and two
  // strengths, DCFOn of DCF and iFidelity.
  bool P::*const color = &P::bGroupColor;
  // Gates sharpenOn and noiseRemovalOn, both true by default, as is bGroupDetails. sharpenOn is
  // marked coreSwitch and noiseRemovalOn is not, so hasCoreCorrection returns false for a record
  // in which noise removal is the only switch on. The noise values presetNumber, noiseStrength and
  // noiseDetail have no by() call, so switchedOn returns true for them even while noise removal is
  // off, whereas iNoiseSensitivity follows noiseRemovalOn.
  bool P::*const details = &P::bGroupDetails;
  // Gates fbTeethOn, fbFaceSlimOn and fbLipSharpOn, all false by default, like the group. Their
  // level rows are marked faceFeature, and anyFaceFeature reads the record through the onSwitch of
  // such a row without a null test, so a new faceFeature row must call by() as well. With
  // fbTeethOn true, fbTeeth at 50, bGroupFace false and no other feature on, hasFaceFeatures
  // returns true while hasActiveFaceFeatures returns false.
  bool P::*const face = &P::bGroupFace;
  // Gates redeye and the switches for eye enhancement, enlargement, circles and catch light. Only
  // redeye is on by default, with the value 1, and it alone is the reason why bGroupEyes defaults
  // to true. The catch light level is the one exported to version 6.1 as EightBitWhenOn: a level
  // of 50 is 127.5 on the scale of 255. fbCatchlightMode has neither a group nor a switch, and its
  // range starts at 1, so 0 is not a valid mode.
  bool P::*const eyes = &P::bGroupEyes;
  // Gates skinToneCorrectionOn, fbSmoothOn, fbBlemishOn and fbDeflashOn. fbSmoothOn is the one
  // that is true by default, and it keeps bGroupSkin true. The group mixes two kinds of switch:
  // skinToneCorrectionOn is a coreSwitch that hasCoreCorrection tests directly, while the other
  // three are found through their level rows, which are marked faceFeature. skinDepthOn, despite
  // its name, belongs to tone, and bComplexionAdjustment has no group at all.
  bool P::*const skin = &P::bGroupSkin;
  // Gates fbSkinToningOn and fbBlushOn, both false by default, hence the group's false. The
  // strokes bMascara, bEyeshadow, bEyeliner, bLipstick and bLipliner pass nullptr instead, so
  // hasActiveFaceFeatures counts iMascara at 50 with bMascara on even while bGroupMakeup is off.
  // For the same reason groupMaskedCopy copies these switches unchanged and paramsEqual compares
  // them as stored.
  bool P::*const makeup = &P::bGroupMakeup;
  // Gates boutLUT alone; the built-in looks hang on color and the input look on preprocess. The
  // switch, key and strength of the output look are all marked finalStep, while the three rows of
  // the input look are not. boutLUT is also beyondApi, which groupMaskedCopy tests on the masked
  // copy: with boutLUT on but bGroupLooks off, the copy has the switch off, and the output look
  // does not make the function return false.
  bool P::*const looks = &P::bGroupLooks;
  // Gates binLUT, bPreprocessEV and bNeutralDensity, all false by default. The first two are
  // marked beyondApi and the third is not, so groupMaskedCopy returns false when either of them is
  // on together with the group, but not on account of neutral density. iPreprocessEV is signed,
  // from -100 to 100, while iNeutralDensity runs from 0 to 200. Both numbers survive in the masked
  // copy when their switch is off, since only values whose own row names a group are cleared
  // there.
  bool P::*const preprocess = &P::bGroupPreprocess;
  // Gates values directly instead of switches: iDeltaR, iDeltaG and iDeltaB get it through under()
  // and have no onSwitch. groupMaskedCopy therefore leaves the deltas standing when the group is
  // off, with the group flag copied beside them. The deltas and the group row are all marked
  // ownRule, because paramsEqual looks at the flag only when one of the records has a nonzero
  // delta: two records that differ in nothing but this flag are equal as long as their deltas are
  // 0.
  bool P::*const quickCorrect = &P::bGroupQuickCorrect;
  // Gates ten switches and, through under(), the ten values they turn on. A value row needs both a
  // group and an onSwitch, or groupMaskedCopy will not clear it. With iFinishTemp 20, bFinishTemp
  // on and bGroupFinishing off, its first loop sets bFinishTemp to false and its second sets
  // iFinishTemp to 0. The loops must stay separate, since the value rows stand before their
  // switches in the table. The group row is kept in layer elements only, at 38, right after the
  // mask fields at 28 to 37.
  bool P::*const finishing = &P::bGroupFinishing;

  // Built apart from the list because it starts as a whole number and ends as a switch. toggle()
  // cannot make it, as that takes a bool member. whole() gives the Int form, the range 0 to 1 and
  // the default 1, under() adds the group, and switchRole() replaces the Value role. Without that
  // last step isGroupedSwitch would be false for it, and groupMaskedCopy would leave redeye at 1
  // while bGroupEyes is off instead of writing 0. The list extends a copy of this row, so the
  // constant itself stays unchanged.
  const Row redeye = under(eyes, whole("redeye", &P::redeye, 0, 1, 1)).switchRole();

  // Shared by the tint mode lines of both interface versions. A name's position is the value it
  // stands for, so the order must follow tintMethod's range 0 to 3: the default 1 is written
  // TINTCORRECT_DEFAULT, in C# TINTCORRECTION.TINTCORRECT_DEFAULT. The empty list says that C# has
  // no names of its own and is needed only to reach the last argument. That true sets
  // numberOutside, so a value such as 4 comes out as its number and not as the last name.
  const ExportChoices tintModes{
      {"TINTCORRECT_AGGRESSIVE", "TINTCORRECT_DEFAULT", "TINTCORRECT_CONSERVATIVE", "TINTCORRECT_STRONGEST"},
      "TINTCORRECTION.",
      {},
      true};
  // The C# names differ from the C++ ones in more than a prefix, so they are listed in full and
  // the qualifier stays empty. Both lists need the same length and order: aggressive at its
  // default 0 is AGGRESSIVENESS_CONSERVATIVE in C++ and AGGRESSIVENESS.CONSERVATIVE in C#. The row
  // uses the form Choice and has no by() call, so the name is exported whether or not ASSOn is on,
  // although paramsEqual looks at aggressive only while it is on.
  const ExportChoices aggressiveness{
      {"AGGRESSIVENESS_CONSERVATIVE", "AGGRESSIVENESS_MODERATE", "AGGRESSIVENESS_AGGRESSIVE"},
      "",
      {"AGGRESSIVENESS.CONSERVATIVE", "AGGRESSIVENESS.MODERATE", "AGGRESSIVENESS.AGGRESSIVE"},
      true};
  // contrastMode runs from 0 to 1, and its default 0 gives HIGH_CONTRAST. The last constructor
  // argument is left out, so numberOutside is false and a value beyond the list, say 2, is written
  // as the last name, HIGH_DEFINITION. Appending a name would therefore also change what such
  // values are written as. The list serves eContrastMode in version 7 and eDepthMode in version
  // 6.1, and neither line depends on contrastOn.
  const ExportChoices contrastModes{{"HIGH_CONTRAST", "HIGH_DEFINITION"}, "CONTRASTMODE."};
  // The first name has a second task: skinDepthBias is exported as ChoiceWhenOn, which writes the
  // first name while skinDepthOn is off, so BIAS_NONE must stay in front. In a default record
  // skinDepthBias is 2 but skinDepthOn is false, and the line says BIAS_NONE; with the switch on
  // it says BIAS_AVERAGE_PREFERENCE. The level beside it, skinDepth, is a whole number written as
  // hundredths, so 100 becomes 1.00f in version 7 while the switch is on.
  const ExportChoices biases{
      {"BIAS_NONE", "BIAS_ASIAN_PREFERENCE", "BIAS_AVERAGE_PREFERENCE", "BIAS_BRIGHTER_PREFERENCE"},
      "BIASMODE.",
      {},
      true};
  // C# changes the words after the prefix too, from DCF_VIVID to FIDELITY_VIVID, so a qualifier
  // alone would not do and the second list is given. The form is Choice, so the export names the
  // mode even with DCFOn off, and the separate switch line tells whether it applies. The usage
  // summary has one number for both, by ModeWhenOn: DCF at 0 is reported as 1 while DCFOn is on
  // and as 0 while it is off, which keeps the first mode apart from off.
  const ExportChoices fidelityModes{
      {"DCF_STANDARD", "DCF_VIVID"}, "", {"DCFMODE.FIDELITY_STANDARD", "DCFMODE.FIDELITY_VIVID"}};
  // Used by fbSmoothMode and fbSkinToningMode, both built with mode() and a range of 0 to 1. The
  // export takes the record's value as the index, while preset files store it one higher: the
  // default 1 is SKINMODE_BODY in the export and 2 in a preset file. The order here must follow
  // the record's value, not the stored number. Both rows have lines for version 7 alone.
  const ExportChoices skinModes{{"SKINMODE_FACE", "SKINMODE_BODY"}, "SKINMODE."};

  // Row order decides only how paramFields() is walked; files and export lines are ordered by the
  // place numbers, so a new row needs places that are still free. In the correction element the
  // stored group switches take 89 to 97 and 99, leaving 98 to kGradFilterCorrectionPlace. In layer
  // elements the finishing rows take 0 to 19 and the built-in looks 20 to 27. A column that a row
  // does not name keeps ParamField's default, such as place -1 for not kept there. Each row
  // converts to a ParamField on its way into the vector.
  return {
      toggle("ASSOn", &P::ASSOn, nullptr, true)
          .file(5, 5)
          .by(&P::exposureOn)
          .ownRule()
          .engineComparison(Comparison::OwnRule)
          .core(5, "bUseAutomaticStrengthSelection", ExportForm::Bool)
          .six(ExportSection::Core, 5, "bASS", ExportForm::Bool),
      toggle("tintOn", &P::tintOn, color, false)
          .file(0, 0)
          .coreSwitch()
          .core(0, "bAbnormalTintRemoval", ExportForm::Bool)
          .six(ExportSection::Core, 0, "bTintCorrection", ExportForm::Bool),
      whole("tintMethod", &P::tintMethod, 0, 3, 1)
          .file(21, 22)
          .formerly("whiteBalanceType")
          .core(1, "eTintMode", ExportForm::Choice, tintModes)
          .six(ExportSection::Core, 1, "eTintMethod", ExportForm::Choice, tintModes),
      percent("tintScale", &P::tintScale, 0.0, 1.5, 0.0f)
          .file(1, 1)
          .older(nullptr, OlderXmlForm::PercentToOne)
          .by(&P::tintOn)
          .scales(StrengthScaling::TowardMaximum)
          .usage(2, UsageForm::Band, "fTintScale", true)
          .core(2, "fTintScale", ExportForm::FloatLiteral)
          .six(ExportSection::Core, 2, "fTintScale", ExportForm::Real),
      toggle("TCCOn", &P::TCCOn, color, false)
          .file(2, 2)
          .coreSwitch()
          .core(3, "bVibrancy", ExportForm::Bool)
          .six(ExportSection::Core, 3, "bVibrancy", ExportForm::Bool),
      whole("TCC", &P::TCC, 0, 200, 0)
          .file(3, 3)
          .by(&P::TCCOn)
          .scales(StrengthScaling::TowardMaximum)
          .usage(1, UsageForm::Band, "iTCC", true)
          .core(4, "iVibrancy", ExportForm::Int)
          .six(ExportSection::Core, 4, "iVibrancy", ExportForm::Int),
      toggle("exposureOn", &P::exposureOn, tone, true).file(4, 4).coreSwitch(),
      whole("aggressive", &P::aggressive, 0, 2, 0)
          .file(6, 6)
          .ownRule()
          .engineComparison(Comparison::OwnRule)
          .core(6, "eAggressiveness", ExportForm::Choice, aggressiveness)
          .six(ExportSection::Core, 6, "eAggressive", ExportForm::Choice, aggressiveness),
      whole("governor", &P::governor, 0, 150, 50)
          .file(7, 7)
          .ownRule()
          .engineComparison(Comparison::OwnRule)
          .core(7, "iMaxStrength", ExportForm::Int)
          .six(ExportSection::Core, 7, "iGovernor", ExportForm::Int),
      whole("strength", &P::strength, 0, 150, 100)
          .file(9, 9)
          .by(&P::exposureOn)
          .scales(StrengthScaling::TowardMaximum)
          .usage(0, UsageForm::Band, "iStrength", true)
          .ownRule()
          .engineComparison(Comparison::OwnRule)
          .core(8, "iStrength", ExportForm::LevelWhenOn)
          .six(ExportSection::Core, 8, "piExposureStrength", ExportForm::LevelWhenOn),
      toggle("contrastOn", &P::contrastOn, tone, true)
          .file(8, 8)
          .coreSwitch()
          .core(9, "bContrast", ExportForm::Bool)
          .six(ExportSection::Core, 9, "bDepth", ExportForm::Bool),
      percent("contrast", &P::contrast, 0.0, 1.0, 0.5f)
          .file(10, 10)
          .by(&P::contrastOn)
          .scales(StrengthScaling::TowardMaximum)
          .usage(12, UsageForm::Band, "fContrast", true)
          .core(10, "iContrast", ExportForm::Hundredfold)
          .six(ExportSection::Core, 10, "fDepth", ExportForm::Real),
      toggle("sharpenOn", &P::sharpenOn, details, true)
          .file(11, 11)
          .coreSwitch()
          .core(15, "bSharpen", ExportForm::Bool)
          .six(ExportSection::Core, 15, "bSharpen", ExportForm::Bool),
      real("shrp_scal_1", &P::shrp_scal_1, 0.0, 2.0, 0.5f)
          .file(12, 12)
          .by(&P::sharpenOn)
          .scales(StrengthScaling::TowardMaximum)
          .usage(24, UsageForm::Band, "shrp_scal_1", true)
          .core(16, "fSharpenScale", ExportForm::FloatLiteralWhenOn)
          .six(ExportSection::Core, 16, "fSharpen", ExportForm::RealWhenOn),
      toggle("skinToneCorrectionOn", &P::skinToneCorrectionOn, skin, false)
          .file(13, 13)
          .coreSwitch()
          .core(17, "bInfrared", ExportForm::Bool)
          .six(ExportSection::Core, 17, "bSkinToneCorr", ExportForm::Bool),
      // Version 6.1 of the interface knows one version.
      selector("skinToneVersion", &P::skinToneVersion, 0)
          .six(ExportSection::Core, 18, "eSkinToneVersion", ExportForm::Choice, {{"SKINTONE_VER1"}}),
      real("skinToneScale", &P::skinToneScale, 0.0, 1.0, 1.0f)
          .file(14, 14)
          .by(&P::skinToneCorrectionOn)
          .scales(StrengthScaling::TowardMaximum)
          .usage(4, UsageForm::Band, "fSkinToneScale", true)
          .core(18, "fInfrared", ExportForm::FloatLiteralWhenOn)
          .six(ExportSection::Core, 19, "fSkinToneScale", ExportForm::FloatLiteralWhenOn),
      toggle("DCFOn", &P::DCFOn, color, false)
          .file(15, 15)
          .coreSwitch()
          .core(19, "bDCF", ExportForm::Bool)
          .six(ExportSection::Core, 20, "bFidelity", ExportForm::Bool),
      whole("DCF", &P::DCF, 0, 1, 0)
          .file(16, 16)
          .by(&P::DCFOn)
          .usage(17, UsageForm::ModeWhenOn)
          .core(20, "eDCFMode", ExportForm::Choice, fidelityModes)
          .six(ExportSection::Core, 21, "eFidelityMode", ExportForm::Choice, fidelityModes),
      toggle("lightDiffusionOn", &P::lightDiffusionOn, tone, false)
          .file(59, 60)
          .coreSwitch()
          .core(22, "bLightDiffusion", ExportForm::Bool)
          .six(ExportSection::Core, 22, "bLightDiffusion", ExportForm::Bool),
      toggle("noiseRemovalOn", &P::noiseRemovalOn, details, true)
          .file(17, 18)
          .noise(0, "bEnabled", ExportForm::Bool)
          .six(ExportSection::Noise, 0, "bNoiseRemoval", ExportForm::Bool),
      whole("presetNumber", &P::presetNumber, 0, 4, 0)
          .file(18, 19)
          .noise(1, "iPreset", ExportForm::Int)
          .six(ExportSection::Noise, 1, "iPreset", ExportForm::Int),
      whole("noiseStrength", &P::noiseStrength, -30, 30, 0)
          .file(19, 20)
          .scales(StrengthScaling::WithinRange)
          .noise(2, "iStrengthOffset", ExportForm::Int)
          .six(ExportSection::Noise, 2, "iStrengthOffset", ExportForm::Int),
      whole("noiseDetail", &P::noiseDetail, -5, 5, 0)
          .file(20, 21)
          .formerly("noiseDetails")
          .scales(StrengthScaling::WithinRangeReversed)
          .noise(3, "iDetailOffset", ExportForm::Int)
          .six(ExportSection::Noise, 3, "iDetailOffset", ExportForm::Int),
      // -1 leaves the sensitivity to the noise engine.
      notStored(whole("iNoiseSensitivity", &P::iNoiseSensitivity, -1, 5, -1))
          .by(&P::noiseRemovalOn)
          .usage(3, UsageForm::Band, "iNoiseSensitivity", true)
          .neverCompared(),
      // Stored under the preset element itself, for layer 0 only.
      redeye.usage(11, UsageForm::Band, nullptr, true)
          .exports(ApiVersion::Seven, ExportSection::RedEye, 0, "bEnabled", ExportForm::Positive)
          .six(ExportSection::RedEye, 0, "eRedEye", ExportForm::Int),
      // The opacity of the core and noise corrections.
      whole("vtOpacity", &P::vtOpacity, 0, 100, 100)
          .file(36, 37)
          .exports(ApiVersion::Seven, ExportSection::Opacity, 0, "iOpacity", ExportForm::Int)
          .six(ExportSection::Opacity, 0, "iOpacity", ExportForm::Int),
      whole("contrastMode", &P::contrastMode, 0, 1, 0)
          .file(22, 23)
          .usage(13, UsageForm::Number)
          .core(11, "eContrastMode", ExportForm::Choice, contrastModes)
          .six(ExportSection::Core, 11, "eDepthMode", ExportForm::Choice, contrastModes),
      toggle("skinDepthOn", &P::skinDepthOn, tone, false).file(23, 24).coreSwitch(),
      whole("skinDepth", &P::skinDepth, 0, 100, 100)
          .file(24, 25)
          .by(&P::skinDepthOn)
          .scales(StrengthScaling::TowardMaximum)
          .usage(14, UsageForm::Band, "iSkinDepth")
          .core(14, "fBiasScale", ExportForm::FloatLiteralWhenOn)
          .six(ExportSection::Core, 14, "fBiasScale", ExportForm::RealWhenOn),
      whole("skinDepthBias", &P::skinDepthBias, 0, 3, 2)
          .file(25, 26)
          .by(&P::skinDepthOn)
          .usage(15, UsageForm::Number)
          .core(13, "eBiasMode", ExportForm::ChoiceWhenOn, biases)
          .six(ExportSection::Core, 13, "eBias", ExportForm::ChoiceWhenOn, biases),
      toggle("fbSmoothOn", &P::fbSmoothOn, skin, true).file(26, 27).face(0, "bSmooth", ExportForm::Bool),
      whole("fbSmooth", &P::fbSmooth, 0, kLevel, 50)
          .file(27, 28)
          .by(&P::fbSmoothOn)
          .scales(StrengthScaling::TowardMaximum)
          .usage(5, UsageForm::Band, "iVantelySmooth")
          .face(1, "iSmoothLevel", ExportForm::LevelWhenOn)
          .six(ExportSection::Face, 5, "skinSmoothingLevel", ExportForm::LevelWhenOn)
          .faceFeature(),
      mode("fbSmoothMode", &P::fbSmoothMode, 0, 1, 1)
          .file(28, 29)
          .face(2, "eSmoothMode", ExportForm::Choice, skinModes),
      toggle("fbTeethOn", &P::fbTeethOn, face, false).file(33, 34).face(10, "bTeeth", ExportForm::Bool),
      whole("fbTeeth", &P::fbTeeth, 0, kLevel, 50)
          .file(34, 35)
          .by(&P::fbTeethOn)
          .scales(StrengthScaling::TowardMaximum)
          .usage(8, UsageForm::Band, "iTeeth")
          .face(11, "iTeethLevel", ExportForm::LevelWhenOn)
          .six(ExportSection::Face, 6, "teethWhiteningLevel", ExportForm::LevelWhenOn)
          .faceFeature(),
      toggle("fbFaceSlimOn", &P::fbFaceSlimOn, face, false).file(41, 43).face(14, "bSlim", ExportForm::Bool),
      whole("fbFaceSlim", &P::fbFaceSlim, 0, kLevel, 50)
          .file(42, 44)
          .by(&P::fbFaceSlimOn)
          .scales(StrengthScaling::TowardMaximum)
          .usage(7, UsageForm::Band, "iFaceslim")
          .face(15, "iSlim", ExportForm::LevelWhenOn)
          .six(ExportSection::Face, 4, "faceSlimmingLevel", ExportForm::LevelWhenOn)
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
          .six(ExportSection::Face, 2, "eyesEnhancementLevel", ExportForm::LevelWhenOn)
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
          .six(ExportSection::Face, 3, "eyesEnlargementLevel", ExportForm::LevelWhenOn)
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
          .six(ExportSection::Face, 1, "eyeCirclesLevel", ExportForm::LevelWhenOn)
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
          .six(ExportSection::Face, 0, "catchlightLevel", ExportForm::EightBitWhenOn)
          .faceFeature(),
      toggle("fbBlemishOn", &P::fbBlemishOn, skin, false).file(43, 45).face(12, "bBlemish", ExportForm::Bool),
      whole("fbBlemish", &P::fbBlemish, 0, kLevel, 50)
          .file(44, 46)
          .by(&P::fbBlemishOn)
          .scales(StrengthScaling::TowardMaximum)
          .usage(6, UsageForm::Band, "iBlemish")
          .face(13, "iBlemish", ExportForm::LevelWhenOn)
          .six(ExportSection::Face, 7, "blemishLevel", ExportForm::LevelWhenOn)
          .faceFeature(),
      toggle("fbDeflashOn", &P::fbDeflashOn, skin, false).file(45, 47).face(16, "bDeFlash", ExportForm::Bool),
      whole("fbDeflash", &P::fbDeflash, 0, kLevel, 50)
          .file(46, 48)
          .by(&P::fbDeflashOn)
          .scales(StrengthScaling::TowardMaximum)
          .usage(18, UsageForm::Band, "iDeflash")
          .face(17, "iDeFlash", ExportForm::LevelWhenOn)
          .six(ExportSection::Face, 8, "deflashLevel", ExportForm::LevelWhenOn)
          .faceFeature(),
      whole("fbCatchlightMode", &P::fbCatchlightMode, 1, 5, 1)
          .file(47, 42)
          .usage(22, UsageForm::Number)
          .face(20, "iCatchLightMode", ExportForm::Int),
      mode("fbSmoothType", &P::fbSmoothType, 0, 2, 1)
          .file(53, 54)
          .face(3, "eSmoothType", ExportForm::Choice,
                {{"SKINSMOOTHTYPE_SUBTLE", "SKINSMOOTHTYPE_DEFAULT", "SKINSMOOTHTYPE_SUPERSMOOTH"},
                 "SKINSMOOTHTYPE."})
          // Version 6.1 of the interface knows one type.
          .six(ExportSection::Face, 11, "skinSmoothingType", ExportForm::Choice,
               {{"SFB_SKIN_SMOOTHING_EVEN"}}),
      toggle("fbSkinToningOn", &P::fbSkinToningOn, makeup, false)
          .file(49, 50)
          .face(21, "bSkinToning", ExportForm::Bool),
      whole("fbSkinToning", &P::fbSkinToning, 0, kLevel, 50)
          .file(50, 51)
          .by(&P::fbSkinToningOn)
          .scales(StrengthScaling::TowardMaximum)
          .usage(26, UsageForm::Band, "iSkinToning")
          .face(22, "iSkinToning", ExportForm::LevelWhenOn)
          .six(ExportSection::Face, 9, "skinToningLevel", ExportForm::Zero)
          .faceFeature(),
      mode("fbSkinToningMode", &P::fbSkinToningMode, 0, 1, 1)
          .file(51, 52)
          .usage(27, UsageForm::Number)
          .face(23, "eSkinToningMode", ExportForm::Choice, skinModes),
      mode("fbSkinToningType", &P::fbSkinToningType, 0, 4, 2)
          .file(52, 53)
          .usage(28, UsageForm::Number)
          .face(24, "eSkinToningType", ExportForm::Choice,
                {{"SKINTONINGTYPE_WHITE", "SKINTONINGTYPE_PALE", "SKINTONINGTYPE_WARM", "SKINTONINGTYPE_TAN",
                  "SKINTONINGTYPE_FOUNDATION"},
                 "SKINTONINGTYPE."}),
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
          .face(
              27, "eLipSharpenType", ExportForm::Choice,
              {{"LIPSHARPENTYPE_FINE", "LIPSHARPENTYPE_MEDIUM", "LIPSHARPENTYPE_COARSE"}, "LIPSHARPENTYPE."}),
      toggle("bComplexionAdjustment", &P::bComplexionAdjustment, nullptr, false).file(35, 36),
      whole("iDynamicRangeMode", &P::iDynamicRangeMode, 0, 2, 1)
          .file(48, 49)
          .usage(23, UsageForm::Number)
          .core(25, "bDynamicRange", ExportForm::DynamicRange),
      look("inLUT", &P::inLUT)
          .file(63)
          .by(&P::binLUT)
          .usage(40, UsageForm::Look)
          .newer(4, "lutInputCorrective", ExportForm::LookKey),
      // The look switches count through their keys, which the engine's record clears while they are off.
      toggle("binLUT", &P::binLUT, preprocess, false)
          .file(64)
          .beyondApi()
          .engineComparison(Comparison::Never),
      look("outLUT", &P::outLUT)
          .file(65)
          .by(&P::boutLUT)
          .usage(38, UsageForm::Look)
          .newer(12, "lutOutput", ExportForm::LookKey)
          .finalStep(),
      toggle("boutLUT", &P::boutLUT, looks, false)
          .file(66)
          .beyondApi()
          .engineComparison(Comparison::Never)
          .finalStep(),
      whole("iOutLUTstrength", &P::iOutLUTstrength, 0, kLookStrength, 100)
          .file(67)
          .by(&P::boutLUT)
          .usage(37, UsageForm::Band, "iOutLUTstrength")
          .newer(13, "lutOutput.strength", ExportForm::LevelWhenOn)
          .finalStep(),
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
          .usage(-1, UsageForm::Band, "iBlackEnhance", true)
          .core(12, "iBlackEnhancement", ExportForm::Fixed)
          .six(ExportSection::Core, 12, "iBlackEnhance", ExportForm::Fixed),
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
          .faceFeature()
          .six(ExportSection::Face, 10, "eyelinerLevel", ExportForm::Zero),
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
      toggle("bFAE", &P::bFAE, nullptr, true)
          .file(69, 63)
          .older("FAEOn")
          .core(24, "bUseFAE", ExportForm::Bool),
      toggle("bPreprocessEV", &P::bPreprocessEV, preprocess, false)
          .file(70)
          .newer(0, "bPreprocessEV", ExportForm::Bool)
          .beyondApi(),
      whole("iPreprocessEV", &P::iPreprocessEV, -100, 100, 0)
          .file(71)
          .by(&P::bPreprocessEV)
          .usage(41, UsageForm::Band, "iPreprocessEV")
          .newer(1, "iPreprocessEV", ExportForm::LevelWhenOn),
      toggle("bBuiltinOutLutVibrancy", &P::bBuiltinOutLutVibrancy, color, false)
          .file(74)
          .beyondApi()
          .finalStep(),
      whole("iBuiltinOutLutVibrancy", &P::iBuiltinOutLutVibrancy, 0, 100, 10)
          .file(75)
          .by(&P::bBuiltinOutLutVibrancy)
          .scales(StrengthScaling::TowardMaximum)
          .usage(30, UsageForm::Band, "iBuiltinOutLutVibrancy")
          .newer(3, "iColorVibrancy", ExportForm::LevelWhenOn)
          .finalStep(),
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
          .usage(19, UsageForm::Band, "bLightDiffusion")
          .core(23, "fLightDiffusion", ExportForm::FloatLiteral),
      whole("iFidelity", &P::iFidelity, 0, 100, 50)
          .file(85, 17)
          .older("DCFLevel", OlderXmlForm::Hundredths)
          .by(&P::DCFOn)
          .scales(StrengthScaling::TowardMaximum)
          .usage(16, UsageForm::Band, "iFidelity")
          .core(21, "fDCF", ExportForm::FloatLiteral),
      // A new correction changes nothing with the quick-correct deltas and the finishing adjustments.
      under(quickCorrect, whole("iDeltaR", &P::iDeltaR, -kDelta, kDelta, 0)).file(86).ownRule().finalStep(),
      under(quickCorrect, whole("iDeltaG", &P::iDeltaG, -kDelta, kDelta, 0)).file(87).ownRule().finalStep(),
      under(quickCorrect, whole("iDeltaB", &P::iDeltaB, -kDelta, kDelta, 0)).file(88).ownRule().finalStep(),
      under(finishing, whole("iFinishTemp", &P::iFinishTemp, -kFinish, kFinish, 0))
          .finalStep()
          .layerFile(1)
          .by(&P::bFinishTemp)
          .layer(0, "iFinishTemp", ExportForm::LevelWhenOn),
      under(finishing, whole("iFinishTint", &P::iFinishTint, -kFinish, kFinish, 0))
          .finalStep()
          .layerFile(3)
          .by(&P::bFinishTint)
          .layer(1, "iFinishTint", ExportForm::LevelWhenOn),
      under(finishing, whole("iFinishExposure", &P::iFinishExposure, -kFinish, kFinish, 0))
          .finalStep()
          .layerFile(5)
          .by(&P::bFinishExposure)
          .layer(2, "iFinishExposure", ExportForm::LevelWhenOn),
      under(finishing, whole("iFinishBlacks", &P::iFinishBlacks, -kFinish, kFinish, 0))
          .finalStep()
          .layerFile(7)
          .by(&P::bFinishBlacks)
          .layer(3, "iFinishBlacks", ExportForm::LevelWhenOn),
      under(finishing, whole("iFinishShadows", &P::iFinishShadows, -kFinish, kFinish, 0))
          .finalStep()
          .layerFile(9)
          .by(&P::bFinishShadows)
          .layer(4, "iFinishShadows", ExportForm::LevelWhenOn),
      under(finishing, whole("iFinishHighlights", &P::iFinishHighlights, -kFinish, kFinish, 0))
          .finalStep()
          .layerFile(11)
          .by(&P::bFinishHighlights)
          .layer(5, "iFinishHighlights", ExportForm::LevelWhenOn),
      under(finishing, whole("iFinishWhites", &P::iFinishWhites, -kFinish, kFinish, 0))
          .finalStep()
          .layerFile(13)
          .by(&P::bFinishWhites)
          .layer(6, "iFinishWhites", ExportForm::LevelWhenOn),
      under(finishing, whole("iFinishSaturation", &P::iFinishSaturation, -kFinish, kFinish, 0))
          .finalStep()
          .layerFile(15)
          .by(&P::bFinishSaturation)
          .layer(7, "iFinishSaturation", ExportForm::LevelWhenOn),
      under(finishing, whole("iFinishVibrancy", &P::iFinishVibrancy, -kFinish, kFinish, 0))
          .finalStep()
          .layerFile(17)
          .by(&P::bFinishVibrancy)
          .layer(8, "iFinishVibrancy", ExportForm::LevelWhenOn),
      under(finishing, whole("iFinishContrast", &P::iFinishContrast, -kFinish, kFinish, 0))
          .finalStep()
          .layerFile(19)
          .by(&P::bFinishContrast)
          .layer(9, "iFinishContrast", ExportForm::LevelWhenOn),
      toggle("bFinishTemp", &P::bFinishTemp, finishing, false).layerFile(0).finalStep(),
      toggle("bFinishTint", &P::bFinishTint, finishing, false).layerFile(2).finalStep(),
      toggle("bFinishExposure", &P::bFinishExposure, finishing, false).layerFile(4).finalStep(),
      toggle("bFinishBlacks", &P::bFinishBlacks, finishing, false).layerFile(6).finalStep(),
      toggle("bFinishShadows", &P::bFinishShadows, finishing, false).layerFile(8).finalStep(),
      toggle("bFinishHighlights", &P::bFinishHighlights, finishing, false).layerFile(10).finalStep(),
      toggle("bFinishWhites", &P::bFinishWhites, finishing, false).layerFile(12).finalStep(),
      toggle("bFinishSaturation", &P::bFinishSaturation, finishing, false).layerFile(14).finalStep(),
      toggle("bFinishVibrancy", &P::bFinishVibrancy, finishing, false).layerFile(16).finalStep(),
      toggle("bFinishContrast", &P::bFinishContrast, finishing, false).layerFile(18).finalStep(),
      notStored(toggle("bBackground", &P::bBackground, nullptr, false)),
      notStored(colour("colorBackground", &P::colorBackground, 0)),
  };
}

} // namespace

// The way to the table for code outside this file, since buildFields has internal linkage. The
// table must hold a row for each member that is looked up: paramField scans it and aborts when it
// finds none. That covers the switches passed to by() as well, because switchedOn looks up the row
// of the onSwitch, so a switch without a row would end the program.
const std::vector<ParamField> &paramFields() {
  // Built on the first call and kept until the program ends. As a static inside the function it is
  // ready even for callers that run while other static objects are being set up, which a
  // namespace-level vector could not promise across source files, and if several threads arrive at
  // once, one builds it while the others wait. The building code must not call paramFields()
  // itself, because entering this initialisation again from within it is undefined behaviour.
  static const std::vector<ParamField> fields = buildFields();
  // Handed out by const reference, and callers rely on the rows staying where they are:
  // paramFieldsWhere and paramFieldsBy return pointers to them, and singlyCompared keeps such
  // pointers in a static of its own. Returning the vector by value would leave those pointers, and
  // the reference paramField gives back, dangling as soon as the temporary was gone.
  return fields;
}

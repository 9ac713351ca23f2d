#pragma once

#include <cstdint>
#include <string>

#include "platform/params/lutkey.h"

// One layer of correction values: for every correction tool a switch and its values, the look keys,
// the group switches of the tool panels and the finishing adjustments of a layer. A plain value record,
// copied and compared as a whole; it never clamps a value. A value-initialised record is all zero, false
// or no key; setDefaultParams gives the defaults of a new correction.
struct VTLParams {
  bool ASSOn = false;
  bool tintOn = false;
  int tintMethod = 0;
  float tintScale = 0.0f;
  bool TCCOn = false;
  int TCC = 0;
  bool exposureOn = false;
  int aggressive = 0;
  int governor = 0;
  int strength = 0;
  bool contrastOn = false;
  float contrast = 0.0f;
  bool sharpenOn = false;
  float shrp_scal_1 = 0.0f;
  bool skinToneCorrectionOn = false;
  int skinToneVersion = 0;
  float skinToneScale = 0.0f;
  bool DCFOn = false;
  int DCF = 0;
  bool lightDiffusionOn = false;
  bool noiseRemovalOn = false;
  int presetNumber = 0;
  int noiseStrength = 0;
  int noiseDetail = 0;
  int iNoiseSensitivity = 0;
  // 1 switches red-eye removal on; any other value is off.
  int redeye = 0;
  int vtOpacity = 0;
  int contrastMode = 0;
  bool skinDepthOn = false;
  int skinDepth = 0;
  int skinDepthBias = 0;
  bool fbSmoothOn = false;
  int fbSmooth = 0;
  int fbSmoothMode = 0;
  bool fbTeethOn = false;
  int fbTeeth = 0;
  bool fbFaceSlimOn = false;
  int fbFaceSlim = 0;
  bool fbEyeEnhanceOn = false;
  int fbEyeEnhance = 0;
  bool fbEyeEnlargeOn = false;
  int fbEyeEnlarge = 0;
  bool fbEyeCirclesOn = false;
  int fbEyeCircles = 0;
  bool fbCatchlightOn = false;
  int fbCatchlight = 0;
  bool fbBlemishOn = false;
  int fbBlemish = 0;
  bool fbDeflashOn = false;
  int fbDeflash = 0;
  int fbCatchlightMode = 0;
  int fbSmoothType = 0;
  bool fbSkinToningOn = false;
  int fbSkinToning = 0;
  int fbSkinToningMode = 0;
  int fbSkinToningType = 0;
  bool fbBlushOn = false;
  int fbBlush = 0;
  bool fbLipSharpOn = false;
  int fbLipSharp = 0;
  int fbLipSharpType = 0;
  bool bComplexionAdjustment = false;
  int iDynamicRangeMode = 0;
  LutKey inLUT;
  bool binLUT = false;
  LutKey outLUT;
  bool boutLUT = false;
  int iOutLUTstrength = 0;
  int iInLUTstrength = 0;
  // Colours are ARGB with alpha in the top byte.
  std::uint32_t colorSkinToning = 0;
  std::uint32_t colorBlush = 0;
  int iBlackEnhance = 0;
  bool bMascara = false;
  int iMascara = 0;
  bool bEyeshadow = false;
  int iEyeshadow = 0;
  bool bEyeliner = false;
  int iEyeliner = 0;
  bool bLipstick = false;
  int iLipstick = 0;
  bool bLipliner = false;
  int iLipliner = 0;
  int iMakeupType1 = 0;
  int iMakeupType2 = 0;
  int iMakeupType3 = 0;
  int iMakeupType4 = 0;
  std::uint32_t colorMakeup1 = 0;
  std::uint32_t colorMakeup2 = 0;
  std::uint32_t colorMakeup3 = 0;
  std::uint32_t colorMakeup4 = 0;
  std::uint32_t colorMakeup5 = 0;
  bool bGroupTone = false;
  bool bGroupColor = false;
  bool bGroupDetails = false;
  bool bGroupFace = false;
  bool bGroupEyes = false;
  bool bGroupSkin = false;
  bool bGroupMakeup = false;
  bool bGroupLooks = false;
  bool bGroupPreprocess = false;
  bool bGroupQuickCorrect = false;
  // In layers 1 to 3 this is the layer's own on switch.
  bool bGroupFinishing = false;
  bool bFAE = false;
  bool bPreprocessEV = false;
  int iPreprocessEV = 0;
  bool bBuiltinOutLutVibrancy = false;
  int iBuiltinOutLutVibrancy = 0;
  bool bBuiltinInLutSky = false;
  LutKey guidBuiltinInlutSky;
  int iBuiltinInLutSky = 0;
  bool bNeutralDensity = false;
  int iNeutralDensity = 0;
  bool bBuiltinInLutFoliage = false;
  LutKey guidBuiltinInlutFoliageGreen;
  int iBuiltinInLutFoliageGreen = 0;
  LutKey guidBuiltinInlutFoliageBrown;
  int iBuiltinInLutFoliageBrown = 0;
  int iLightDiffusion = 0;
  int iFidelity = 0;
  int iDeltaR = 0;
  int iDeltaG = 0;
  int iDeltaB = 0;
  int iFinishTemp = 0;
  int iFinishTint = 0;
  int iFinishExposure = 0;
  int iFinishBlacks = 0;
  int iFinishShadows = 0;
  int iFinishHighlights = 0;
  int iFinishWhites = 0;
  int iFinishSaturation = 0;
  int iFinishVibrancy = 0;
  int iFinishContrast = 0;
  bool bFinishTemp = false;
  bool bFinishTint = false;
  bool bFinishExposure = false;
  bool bFinishBlacks = false;
  bool bFinishShadows = false;
  bool bFinishHighlights = false;
  bool bFinishWhites = false;
  bool bFinishSaturation = false;
  bool bFinishVibrancy = false;
  bool bFinishContrast = false;
  bool bBackground = false;
  std::uint32_t colorBackground = 0;
};

// The record keeps the field layout that presets and the engine side were laid out against.
static_assert(sizeof(VTLParams) == 556, "VTLParams layout changed");

// Writes every default of a new correction, as the parameter table (paramfield.h) gives them: the ten
// derived group switches are on where a feature of theirs is on by default, and the finishing
// adjustments, the background and the quick-correct deltas are off.
void setDefaultParams(VTLParams &params);
// Every field zero, false or no key, then vtOpacity 100: the start of a finishing or graduated layer.
void resetLayerParams(VTLParams &params);
// Whether any feature of the named group ("Tone", "Color", "Details", "Face", "Eyes", "Skin",
// "Makeup", "Looks", "Preprocess", "QuickCorrect") is on; false for any other name. A feature is a
// switch of the group, or for the quick-correct group a delta other than 0.
bool isGroupActive(const std::string &group, const VTLParams &params);
// Sets those ten group switches to whether their group is active.
void deriveGroupSwitches(VTLParams &params);
// A process-wide record holding the defaults, made on first use.
const VTLParams &defaultParams();

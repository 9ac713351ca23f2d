#include "platform/engine/engineparamrecord.h"

#include <cstring>

EngineParamRecord::EngineParamRecord() {
  assignFrom(defaultParams());
}

void EngineParamRecord::assignFrom(const VTLParams &p) {
  const bool tone = p.bGroupTone;
  const bool color = p.bGroupColor;
  const bool details = p.bGroupDetails;
  const bool face = p.bGroupFace;
  const bool eyes = p.bGroupEyes;
  const bool skin = p.bGroupSkin;
  const bool makeup = p.bGroupMakeup;
  const bool looks = p.bGroupLooks;
  const bool preprocess = p.bGroupPreprocess;
  const bool quickCorrect = p.bGroupQuickCorrect;
  const bool finishing = p.bGroupFinishing;

  ASSOn = p.ASSOn ? 1 : 0;
  tintOn = (p.tintOn && color) ? 1 : 0;
  tintMethod = p.tintMethod;
  tintScale = p.tintScale;
  TCCOn = (p.TCCOn && color && p.TCC >= 0) ? 1 : 0;
  TCC = p.TCC;
  exposureOn = (p.exposureOn && tone) ? 1 : 0;
  aggressive = p.aggressive;
  governor = p.governor;
  strength = p.strength;
  contrastOn = (p.contrastOn && tone) ? 1 : 0;
  contrast = p.contrast;
  sharpenOn = (p.sharpenOn && details) ? 1 : 0;
  shrp_scal_1 = p.shrp_scal_1;
  skinToneCorrectionOn = (p.skinToneCorrectionOn && skin) ? 1 : 0;
  skinToneVersion = p.skinToneVersion;
  skinToneScale = p.skinToneScale;
  DCFOn = (p.DCFOn && color) ? 1 : 0;
  DCF = p.DCF;
  lightDiffusionOn = (p.lightDiffusionOn && tone) ? 1 : 0;
  noiseRemovalOn = (p.noiseRemovalOn && details) ? 1 : 0;
  presetNumber = p.presetNumber;
  noiseStrength = p.noiseStrength;
  noiseDetail = p.noiseDetail;
  iNoiseSensitivity = p.iNoiseSensitivity;
  redeye = (p.redeye == 1 && eyes) ? 1 : 0;
  vtOpacity = p.vtOpacity;
  contrastMode = p.contrastMode;
  skinDepthOn = p.skinDepthOn && tone;
  skinDepth = p.skinDepth;
  skinDepthBias = p.skinDepthBias;
  fbSmoothOn = p.fbSmoothOn && skin;
  fbSmooth = p.fbSmooth;
  fbSmoothMode = p.fbSmoothMode;
  fbSmoothType = p.fbSmoothType;
  fbTeethOn = p.fbTeethOn && face;
  fbTeeth = p.fbTeeth;
  fbFaceSlimOn = p.fbFaceSlimOn && face;
  fbFaceSlim = p.fbFaceSlim;
  fbEyeEnhanceOn = p.fbEyeEnhanceOn && eyes;
  fbEyeEnhance = p.fbEyeEnhance;
  fbEyeEnlargeOn = p.fbEyeEnlargeOn && eyes;
  fbEyeEnlarge = p.fbEyeEnlarge;
  fbEyeCirclesOn = p.fbEyeCirclesOn && eyes;
  fbEyeCircles = p.fbEyeCircles;
  fbCatchlightOn = p.fbCatchlightOn && eyes;
  fbCatchlight = p.fbCatchlight;
  bComplexionAdjustment = p.bComplexionAdjustment;
  fbBlemishOn = p.fbBlemishOn && skin;
  fbBlemish = p.fbBlemish;
  fbDeflashOn = p.fbDeflashOn && skin;
  fbDeflash = p.fbDeflash;
  fbCatchlightMode = p.fbCatchlightMode;
  iDynamicRangeMode = p.iDynamicRangeMode;
  fbSkinToningOn = p.fbSkinToningOn && makeup;
  fbSkinToning = p.fbSkinToning;
  fbSkinToningMode = p.fbSkinToningMode;
  fbSkinToningType = p.fbSkinToningType;
  fbBlushOn = p.fbBlushOn && makeup;
  fbBlush = p.fbBlush;
  fbLipSharpOn = p.fbLipSharpOn && face;
  fbLipSharp = p.fbLipSharp;
  fbLipSharpType = p.fbLipSharpType;
  bMascara = p.bMascara;
  iMascara = p.iMascara;
  bEyeshadow = p.bEyeshadow;
  iEyeshadow = p.iEyeshadow;
  bEyeliner = p.bEyeliner;
  iEyeliner = p.iEyeliner;
  bLipstick = p.bLipstick;
  iLipstick = p.iLipstick;
  bLipliner = p.bLipliner;
  iLipliner = p.iLipliner;
  iMakeupType1 = p.iMakeupType1;
  iMakeupType2 = p.iMakeupType2;
  iMakeupType3 = p.iMakeupType3;
  iMakeupType4 = p.iMakeupType4;
  colorMakeup1 = p.colorMakeup1;
  colorMakeup2 = p.colorMakeup2;
  colorMakeup3 = p.colorMakeup3;
  colorMakeup4 = p.colorMakeup4;
  colorMakeup5 = p.colorMakeup5;
  inLUT = (p.binLUT && preprocess) ? p.inLUT : LutKey();
  outLUT = (p.boutLUT && looks) ? p.outLUT : LutKey();
  iOutLUTstrength = p.iOutLUTstrength;
  iInLUTstrength = p.iInLUTstrength;
  colorSkinToning = p.colorSkinToning;
  colorBlush = p.colorBlush;
  iBlackEnhance = p.iBlackEnhance;
  bFAE = p.bFAE;
  bPreprocessEV = p.bPreprocessEV && preprocess;
  iPreprocessEV = p.iPreprocessEV;
  bBuiltinOutLutVibrancy = p.bBuiltinOutLutVibrancy && color;
  iBuiltinOutLutVibrancy = p.iBuiltinOutLutVibrancy;
  bBuiltinInLutSky = p.bBuiltinInLutSky && color;
  guidBuiltinInlutSky = p.guidBuiltinInlutSky;
  iBuiltinInLutSky = p.iBuiltinInLutSky;
  bBuiltinInLutFoliage = p.bBuiltinInLutFoliage && color;
  guidBuiltinInlutFoliageGreen = p.guidBuiltinInlutFoliageGreen;
  iBuiltinInLutFoliageGreen = p.iBuiltinInLutFoliageGreen;
  guidBuiltinInlutFoliageBrown = p.guidBuiltinInlutFoliageBrown;
  iBuiltinInLutFoliageBrown = p.iBuiltinInLutFoliageBrown;
  iLightDiffusion = p.iLightDiffusion;
  iFidelity = p.iFidelity;
  bNeutralDensity = p.bNeutralDensity && preprocess;
  iNeutralDensity = p.iNeutralDensity;
  iDeltaR = quickCorrect ? p.iDeltaR : 0;
  iDeltaG = quickCorrect ? p.iDeltaG : 0;
  iDeltaB = quickCorrect ? p.iDeltaB : 0;
  iFinishTemp = finishing ? p.iFinishTemp : 0;
  iFinishTint = finishing ? p.iFinishTint : 0;
  iFinishExposure = finishing ? p.iFinishExposure : 0;
  iFinishBlacks = finishing ? p.iFinishBlacks : 0;
  iFinishShadows = finishing ? p.iFinishShadows : 0;
  iFinishHighlights = finishing ? p.iFinishHighlights : 0;
  iFinishWhites = finishing ? p.iFinishWhites : 0;
  iFinishSaturation = finishing ? p.iFinishSaturation : 0;
  iFinishVibrancy = finishing ? p.iFinishVibrancy : 0;
  iFinishContrast = finishing ? p.iFinishContrast : 0;
  colorBackground = p.colorBackground;
  bFinishTemp = finishing && p.bFinishTemp;
  bFinishTint = finishing && p.bFinishTint;
  bFinishExposure = finishing && p.bFinishExposure;
  bFinishBlacks = finishing && p.bFinishBlacks;
  bFinishShadows = finishing && p.bFinishShadows;
  bFinishHighlights = finishing && p.bFinishHighlights;
  bFinishWhites = finishing && p.bFinishWhites;
  bFinishSaturation = finishing && p.bFinishSaturation;
  bFinishVibrancy = finishing && p.bFinishVibrancy;
  bFinishContrast = finishing && p.bFinishContrast;
  bBackground = p.bBackground;
}

void EngineParamRecord::setCameraModel(const std::string &text) {
  cameraModel = text.size() > cameraModelMaxBytes ? text.substr(0, cameraModelMaxBytes) : text;
}

bool EngineParamRecord::operator==(const EngineParamRecord &b) const {
  const EngineParamRecord &a = *this;
  if (a.fresh)
    return false;
  if (a.ASSOn != b.ASSOn)
    return false;
  if (a.ASSOn) {
    if (a.aggressive != b.aggressive)
      return false;
  } else if (a.strength != b.strength || a.governor != b.governor) {
    return false;
  }
  return a.tintOn == b.tintOn && a.tintMethod == b.tintMethod && a.tintScale == b.tintScale &&
         a.TCCOn == b.TCCOn && a.TCC == b.TCC && a.exposureOn == b.exposureOn &&
         a.contrastOn == b.contrastOn && a.contrast == b.contrast && a.sharpenOn == b.sharpenOn &&
         a.shrp_scal_1 == b.shrp_scal_1 && a.skinToneCorrectionOn == b.skinToneCorrectionOn &&
         a.skinToneVersion == b.skinToneVersion && a.skinToneScale == b.skinToneScale && a.DCFOn == b.DCFOn &&
         a.DCF == b.DCF && a.lightDiffusionOn == b.lightDiffusionOn && a.noiseRemovalOn == b.noiseRemovalOn &&
         a.presetNumber == b.presetNumber && a.noiseStrength == b.noiseStrength &&
         a.noiseDetail == b.noiseDetail && a.iNoiseSensitivity == b.iNoiseSensitivity &&
         a.redeye == b.redeye && a.vtOpacity == b.vtOpacity && a.contrastMode == b.contrastMode &&
         a.skinDepthOn == b.skinDepthOn && a.skinDepth == b.skinDepth && a.skinDepthBias == b.skinDepthBias &&
         a.fbSmoothOn == b.fbSmoothOn && a.fbSmooth == b.fbSmooth && a.fbSmoothMode == b.fbSmoothMode &&
         a.fbSmoothType == b.fbSmoothType && a.fbTeethOn == b.fbTeethOn && a.fbTeeth == b.fbTeeth &&
         a.fbFaceSlimOn == b.fbFaceSlimOn && a.fbFaceSlim == b.fbFaceSlim &&
         a.fbEyeEnhanceOn == b.fbEyeEnhanceOn && a.fbEyeEnhance == b.fbEyeEnhance &&
         a.fbEyeEnlargeOn == b.fbEyeEnlargeOn && a.fbEyeEnlarge == b.fbEyeEnlarge &&
         a.fbEyeCirclesOn == b.fbEyeCirclesOn && a.fbEyeCircles == b.fbEyeCircles &&
         a.fbCatchlightOn == b.fbCatchlightOn && a.fbCatchlight == b.fbCatchlight &&
         a.bComplexionAdjustment == b.bComplexionAdjustment && a.fbBlemishOn == b.fbBlemishOn &&
         a.fbBlemish == b.fbBlemish && a.fbDeflashOn == b.fbDeflashOn && a.fbDeflash == b.fbDeflash &&
         a.fbCatchlightMode == b.fbCatchlightMode && a.iDynamicRangeMode == b.iDynamicRangeMode &&
         a.fbSkinToningOn == b.fbSkinToningOn && a.fbSkinToning == b.fbSkinToning &&
         a.fbSkinToningMode == b.fbSkinToningMode && a.fbSkinToningType == b.fbSkinToningType &&
         a.fbBlushOn == b.fbBlushOn && a.fbBlush == b.fbBlush && a.fbLipSharpOn == b.fbLipSharpOn &&
         a.fbLipSharp == b.fbLipSharp && a.fbLipSharpType == b.fbLipSharpType && a.bMascara == b.bMascara &&
         a.iMascara == b.iMascara && a.bEyeshadow == b.bEyeshadow && a.iEyeshadow == b.iEyeshadow &&
         a.bEyeliner == b.bEyeliner && a.iEyeliner == b.iEyeliner && a.bLipstick == b.bLipstick &&
         a.iLipstick == b.iLipstick && a.bLipliner == b.bLipliner && a.iLipliner == b.iLipliner &&
         a.iMakeupType1 == b.iMakeupType1 && a.iMakeupType2 == b.iMakeupType2 &&
         a.iMakeupType3 == b.iMakeupType3 && a.iMakeupType4 == b.iMakeupType4 &&
         a.colorMakeup1 == b.colorMakeup1 && a.colorMakeup2 == b.colorMakeup2 &&
         a.colorMakeup3 == b.colorMakeup3 && a.colorMakeup4 == b.colorMakeup4 &&
         a.colorMakeup5 == b.colorMakeup5 && a.inLUT == b.inLUT && a.outLUT == b.outLUT &&
         a.iOutLUTstrength == b.iOutLUTstrength && a.iInLUTstrength == b.iInLUTstrength &&
         a.colorSkinToning == b.colorSkinToning && a.colorBlush == b.colorBlush &&
         a.iBlackEnhance == b.iBlackEnhance && a.bFAE == b.bFAE && a.bPreprocessEV == b.bPreprocessEV &&
         a.iPreprocessEV == b.iPreprocessEV && a.bBuiltinOutLutVibrancy == b.bBuiltinOutLutVibrancy &&
         a.iBuiltinOutLutVibrancy == b.iBuiltinOutLutVibrancy && a.bBuiltinInLutSky == b.bBuiltinInLutSky &&
         a.guidBuiltinInlutSky == b.guidBuiltinInlutSky && a.iBuiltinInLutSky == b.iBuiltinInLutSky &&
         a.bBuiltinInLutFoliage == b.bBuiltinInLutFoliage &&
         a.guidBuiltinInlutFoliageGreen == b.guidBuiltinInlutFoliageGreen &&
         a.iBuiltinInLutFoliageGreen == b.iBuiltinInLutFoliageGreen &&
         a.guidBuiltinInlutFoliageBrown == b.guidBuiltinInlutFoliageBrown &&
         a.iBuiltinInLutFoliageBrown == b.iBuiltinInLutFoliageBrown &&
         a.iLightDiffusion == b.iLightDiffusion && a.iFidelity == b.iFidelity &&
         a.bNeutralDensity == b.bNeutralDensity && a.iNeutralDensity == b.iNeutralDensity &&
         a.iDeltaR == b.iDeltaR && a.iDeltaG == b.iDeltaG && a.iDeltaB == b.iDeltaB &&
         a.iFinishTemp == b.iFinishTemp && a.iFinishTint == b.iFinishTint &&
         a.iFinishExposure == b.iFinishExposure && a.iFinishBlacks == b.iFinishBlacks &&
         a.iFinishShadows == b.iFinishShadows && a.iFinishHighlights == b.iFinishHighlights &&
         a.iFinishWhites == b.iFinishWhites && a.iFinishSaturation == b.iFinishSaturation &&
         a.iFinishVibrancy == b.iFinishVibrancy && a.iFinishContrast == b.iFinishContrast &&
         a.colorBackground == b.colorBackground && a.bFinishTemp == b.bFinishTemp &&
         a.bFinishTint == b.bFinishTint && a.bFinishExposure == b.bFinishExposure &&
         a.bFinishBlacks == b.bFinishBlacks && a.bFinishShadows == b.bFinishShadows &&
         a.bFinishHighlights == b.bFinishHighlights && a.bFinishWhites == b.bFinishWhites &&
         a.bFinishSaturation == b.bFinishSaturation && a.bFinishVibrancy == b.bFinishVibrancy &&
         a.bFinishContrast == b.bFinishContrast && a.bBackground == b.bBackground;
}

bool needsCoreCorrection(const EngineParamRecord &r) {
  return r.tintOn || r.exposureOn || r.contrastOn || r.TCCOn || r.DCFOn || r.sharpenOn ||
         r.lightDiffusionOn || r.skinToneCorrectionOn || r.skinDepthOn;
}

bool needsBeautify(const EngineParamRecord &r) {
  return (r.fbSmoothOn && r.fbSmooth > 0) || (r.fbSkinToningOn && r.fbSkinToning > 0) ||
         (r.fbBlushOn && r.fbBlush > 0) || (r.fbLipSharpOn && r.fbLipSharp > 0) ||
         (r.fbTeethOn && r.fbTeeth > 0) || (r.fbFaceSlimOn && r.fbFaceSlim > 0) ||
         (r.fbEyeEnhanceOn && r.fbEyeEnhance > 0) || (r.fbEyeEnlargeOn && r.fbEyeEnlarge > 0) ||
         (r.fbEyeCirclesOn && r.fbEyeCircles > 0) || (r.fbCatchlightOn && r.fbCatchlight > 0) ||
         (r.fbBlemishOn && r.fbBlemish > 0) || (r.fbDeflashOn && r.fbDeflash > 0) ||
         (r.bMascara && r.iMascara > 0) || (r.bEyeshadow && r.iEyeshadow > 0) ||
         (r.bEyeliner && r.iEyeliner > 0) || (r.bLipstick && r.iLipstick > 0) ||
         (r.bLipliner && r.iLipliner > 0);
}

bool hasBuiltinLooks(const EngineParamRecord &r) {
  return r.bBuiltinInLutSky || r.bBuiltinInLutFoliage || r.bPreprocessEV;
}

VTLCOREPARAM makeCoreParams(const EngineParamRecord &r) {
  VTLCOREPARAM core;
  std::memset(&core, 0, sizeof core);
  const bool exposure = r.exposureOn != 0;
  const bool automatic = r.ASSOn != 0;
  core.bEnabled = 1;
  core.bAbnormalTintRemoval = r.tintOn ? 1 : 0;
  core.eTintMode = r.tintMethod;
  core.fTintScale = r.tintScale;
  core.iBlackEnhancement = r.iBlackEnhance;
  core.bVibrancy = r.TCCOn ? 1 : 0;
  core.iVibrancy = r.TCC;
  core.iStrength = (exposure && !automatic) ? r.strength : 0;
  core.bContrast = r.contrastOn ? 1 : 0;
  core.eContrastMode = r.contrastMode;
  // Single precision, as the slider value was stored, so that 0.57 gives 57.
  core.iContrast = static_cast<std::int32_t>(r.contrast * 100.0f);
  core.eBiasMode = r.skinDepthOn ? r.skinDepthBias : 0;
  core.fBiasScale = r.skinDepthOn ? static_cast<float>(r.skinDepth) / 100.0f : 0.0f;
  core.bSharpen = r.sharpenOn ? 1 : 0;
  core.fSharpenScale = r.shrp_scal_1;
  core.bUseAutomaticStrengthSelection = (exposure && automatic) ? 1 : 0;
  core.bUseFAE = r.bFAE ? 1 : 0;
  core.eAggressiveness = r.aggressive;
  core.iMaxStrength = r.governor;
  core.bInfrared = r.skinToneCorrectionOn ? 1 : 0;
  core.fInfrared = r.skinToneScale;
  core.bLightDiffusion = r.lightDiffusionOn ? 1 : 0;
  core.fLightDiffusion = static_cast<float>(r.iLightDiffusion) / 100.0f;
  if (r.iDynamicRangeMode == 2)
    core.bDynamicRange = 0;
  else if (r.iDynamicRangeMode == 1)
    core.bDynamicRange = (exposure || r.contrastOn) ? 1 : 0;
  else
    core.bDynamicRange = 1;
  core.bDCF = r.DCFOn ? 1 : 0;
  core.eDCFMode = r.DCF;
  core.fDCF = static_cast<float>(r.iFidelity) / 100.0f;
  return core;
}

#include "platform/params/vtlparams.h"

void setDefaultParams(VTLParams &p) {
  p = VTLParams();
  p.ASSOn = true;
  p.tintOn = false;
  p.tintMethod = 1;
  p.tintScale = 0.0f;
  p.TCCOn = false;
  p.TCC = 0;
  p.exposureOn = true;
  p.aggressive = 0;
  p.governor = 50;
  p.strength = 100;
  p.contrastOn = true;
  p.contrast = 0.5f;
  p.sharpenOn = true;
  p.shrp_scal_1 = 0.5f;
  p.skinToneCorrectionOn = false;
  p.skinToneVersion = 0;
  p.skinToneScale = 1.0f;
  p.DCFOn = false;
  p.DCF = 0;
  p.lightDiffusionOn = false;
  p.noiseRemovalOn = true;
  p.presetNumber = 0;
  p.noiseStrength = 0;
  p.noiseDetail = 0;
  p.iNoiseSensitivity = -1;
  p.redeye = 1;
  p.vtOpacity = 100;
  p.contrastMode = 0;
  p.skinDepthOn = false;
  p.skinDepth = 100;
  p.skinDepthBias = 2;
  p.fbSmoothOn = true;
  p.fbSmooth = 50;
  p.fbSmoothMode = 1;
  p.fbTeeth = 50;
  p.fbFaceSlim = 50;
  p.fbEyeEnhance = 50;
  p.fbEyeEnlarge = 50;
  p.fbEyeCircles = 50;
  p.fbCatchlight = 50;
  p.fbBlemish = 50;
  p.fbDeflash = 50;
  p.fbCatchlightMode = 1;
  p.fbSmoothType = 1;
  p.fbSkinToning = 50;
  p.fbSkinToningMode = 1;
  p.fbSkinToningType = 2;
  p.fbBlush = 50;
  p.fbLipSharp = 50;
  p.fbLipSharpType = 1;
  p.bComplexionAdjustment = false;
  p.iDynamicRangeMode = 1;
  p.iOutLUTstrength = 100;
  p.iInLUTstrength = 100;
  p.colorSkinToning = 0xFFF5BCA9u;
  p.colorBlush = 0xFFFD7171u;
  p.iBlackEnhance = 12;
  p.iMascara = 50;
  p.iEyeshadow = 50;
  p.iEyeliner = 50;
  p.iLipstick = 50;
  p.iLipliner = 50;
  p.iMakeupType1 = 1;
  p.iMakeupType2 = 1;
  p.iMakeupType3 = 1;
  p.iMakeupType4 = 1;
  p.colorMakeup1 = 0xFFFACBACu;
  p.colorMakeup2 = 0xFFFF8284u;
  p.colorMakeup3 = 0xFF401F1Au;
  p.colorMakeup4 = 0xFFFF5655u;
  p.colorMakeup5 = 0xFF960000u;
  p.bFAE = true;
  p.iPreprocessEV = 0;
  p.iBuiltinOutLutVibrancy = 10;
  p.iBuiltinInLutSky = 50;
  p.iNeutralDensity = 70;
  p.guidBuiltinInlutFoliageGreen = guidFromHex("7215dd55be396c262099798f7d37f084");
  p.iBuiltinInLutFoliageGreen = 10;
  p.guidBuiltinInlutFoliageBrown = guidFromHex("a5dc5b180d3e730407cdf780dd7e3a8c");
  p.iBuiltinInLutFoliageBrown = 10;
  p.iLightDiffusion = 50;
  p.iFidelity = 50;

  p.bGroupTone = isGroupActive("Tone", p);
  p.bGroupColor = isGroupActive("Color", p);
  p.bGroupDetails = isGroupActive("Details", p);
  p.bGroupFace = isGroupActive("Face", p);
  p.bGroupEyes = isGroupActive("Eyes", p);
  p.bGroupSkin = isGroupActive("Skin", p);
  p.bGroupMakeup = isGroupActive("Makeup", p);
  p.bGroupLooks = isGroupActive("Looks", p);
  p.bGroupPreprocess = isGroupActive("Preprocess", p);
  p.bGroupQuickCorrect = isGroupActive("QuickCorrect", p);

  // The finishing adjustments, background and deltas start off: a new correction changes nothing there.
  p.bGroupFinishing = false;
  p.iFinishTemp = p.iFinishTint = p.iFinishExposure = p.iFinishBlacks = p.iFinishShadows = 0;
  p.iFinishHighlights = p.iFinishWhites = p.iFinishSaturation = p.iFinishVibrancy = p.iFinishContrast = 0;
  p.bFinishTemp = p.bFinishTint = p.bFinishExposure = p.bFinishBlacks = p.bFinishShadows = false;
  p.bFinishHighlights = p.bFinishWhites = p.bFinishSaturation = p.bFinishVibrancy = p.bFinishContrast = false;
  p.bBackground = false;
  p.colorBackground = 0;
  p.iDeltaR = p.iDeltaG = p.iDeltaB = 0;
}

void resetLayerParams(VTLParams &params) {
  params = VTLParams();
  params.vtOpacity = 100;
}

bool isGroupActive(const std::string &group, const VTLParams &p) {
  if (group == "Tone")
    return p.exposureOn || p.contrastOn || p.skinDepthOn || p.lightDiffusionOn;
  if (group == "Color")
    return p.tintOn || p.TCCOn || p.DCFOn || p.bBuiltinOutLutVibrancy || p.bBuiltinInLutSky ||
           p.bBuiltinInLutFoliage;
  if (group == "Details")
    return p.sharpenOn || p.noiseRemovalOn;
  if (group == "Face")
    return p.fbTeethOn || p.fbFaceSlimOn || p.fbLipSharpOn;
  if (group == "Eyes")
    return p.redeye == 1 || p.fbEyeEnhanceOn || p.fbEyeEnlargeOn || p.fbEyeCirclesOn || p.fbCatchlightOn;
  if (group == "Skin")
    return p.skinToneCorrectionOn || p.fbSmoothOn || p.fbBlemishOn || p.fbDeflashOn;
  if (group == "Makeup")
    return p.fbSkinToningOn || p.fbBlushOn;
  if (group == "Looks")
    return p.boutLUT;
  if (group == "Preprocess")
    return p.binLUT || p.bPreprocessEV || p.bNeutralDensity;
  if (group == "QuickCorrect")
    return p.iDeltaR != 0 || p.iDeltaG != 0 || p.iDeltaB != 0;
  return false;
}

const VTLParams &defaultParams() {
  static const VTLParams defaults = [] {
    VTLParams p;
    setDefaultParams(p);
    return p;
  }();
  return defaults;
}

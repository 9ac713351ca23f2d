#include "platform/params/paramoperations.h"

namespace {

struct GroupedSwitches {
  bool tintOn, TCCOn, exposureOn, contrastOn, sharpenOn, skinToneCorrectionOn, DCFOn, lightDiffusionOn,
      noiseRemovalOn, redeye, skinDepthOn, fbSmoothOn, fbTeethOn, fbFaceSlimOn, fbEyeEnhanceOn,
      fbEyeEnlargeOn, fbEyeCirclesOn, fbCatchlightOn, fbBlemishOn, fbDeflashOn, fbSkinToningOn, fbBlushOn,
      fbLipSharpOn, binLUT, boutLUT, bPreprocessEV, bBuiltinOutLutVibrancy, bBuiltinInLutSky, bNeutralDensity,
      bBuiltinInLutFoliage, bFinishTemp, bFinishTint, bFinishExposure, bFinishBlacks, bFinishShadows,
      bFinishHighlights, bFinishWhites, bFinishSaturation, bFinishVibrancy, bFinishContrast;

  bool operator==(const GroupedSwitches &o) const {
    return tintOn == o.tintOn && TCCOn == o.TCCOn && exposureOn == o.exposureOn &&
           contrastOn == o.contrastOn && sharpenOn == o.sharpenOn &&
           skinToneCorrectionOn == o.skinToneCorrectionOn && DCFOn == o.DCFOn &&
           lightDiffusionOn == o.lightDiffusionOn && noiseRemovalOn == o.noiseRemovalOn &&
           redeye == o.redeye && skinDepthOn == o.skinDepthOn && fbSmoothOn == o.fbSmoothOn &&
           fbTeethOn == o.fbTeethOn && fbFaceSlimOn == o.fbFaceSlimOn && fbEyeEnhanceOn == o.fbEyeEnhanceOn &&
           fbEyeEnlargeOn == o.fbEyeEnlargeOn && fbEyeCirclesOn == o.fbEyeCirclesOn &&
           fbCatchlightOn == o.fbCatchlightOn && fbBlemishOn == o.fbBlemishOn &&
           fbDeflashOn == o.fbDeflashOn && fbSkinToningOn == o.fbSkinToningOn && fbBlushOn == o.fbBlushOn &&
           fbLipSharpOn == o.fbLipSharpOn && binLUT == o.binLUT && boutLUT == o.boutLUT &&
           bPreprocessEV == o.bPreprocessEV && bBuiltinOutLutVibrancy == o.bBuiltinOutLutVibrancy &&
           bBuiltinInLutSky == o.bBuiltinInLutSky && bNeutralDensity == o.bNeutralDensity &&
           bBuiltinInLutFoliage == o.bBuiltinInLutFoliage && bFinishTemp == o.bFinishTemp &&
           bFinishTint == o.bFinishTint && bFinishExposure == o.bFinishExposure &&
           bFinishBlacks == o.bFinishBlacks && bFinishShadows == o.bFinishShadows &&
           bFinishHighlights == o.bFinishHighlights && bFinishWhites == o.bFinishWhites &&
           bFinishSaturation == o.bFinishSaturation && bFinishVibrancy == o.bFinishVibrancy &&
           bFinishContrast == o.bFinishContrast;
  }
};

// Every feature switch that has a group, as it takes effect.
GroupedSwitches effectiveSwitches(const VTLParams &p) {
  GroupedSwitches s;
  s.tintOn = p.tintOn && p.bGroupColor;
  s.TCCOn = p.TCCOn && p.bGroupColor;
  s.exposureOn = p.exposureOn && p.bGroupTone;
  s.contrastOn = p.contrastOn && p.bGroupTone;
  s.sharpenOn = p.sharpenOn && p.bGroupDetails;
  s.skinToneCorrectionOn = p.skinToneCorrectionOn && p.bGroupSkin;
  s.DCFOn = p.DCFOn && p.bGroupColor;
  s.lightDiffusionOn = p.lightDiffusionOn && p.bGroupTone;
  s.noiseRemovalOn = p.noiseRemovalOn && p.bGroupDetails;
  s.redeye = p.redeye == 1 && p.bGroupEyes;
  s.skinDepthOn = p.skinDepthOn && p.bGroupTone;
  s.fbSmoothOn = p.fbSmoothOn && p.bGroupSkin;
  s.fbTeethOn = p.fbTeethOn && p.bGroupFace;
  s.fbFaceSlimOn = p.fbFaceSlimOn && p.bGroupFace;
  s.fbEyeEnhanceOn = p.fbEyeEnhanceOn && p.bGroupEyes;
  s.fbEyeEnlargeOn = p.fbEyeEnlargeOn && p.bGroupEyes;
  s.fbEyeCirclesOn = p.fbEyeCirclesOn && p.bGroupEyes;
  s.fbCatchlightOn = p.fbCatchlightOn && p.bGroupEyes;
  s.fbBlemishOn = p.fbBlemishOn && p.bGroupSkin;
  s.fbDeflashOn = p.fbDeflashOn && p.bGroupSkin;
  s.fbSkinToningOn = p.fbSkinToningOn && p.bGroupMakeup;
  s.fbBlushOn = p.fbBlushOn && p.bGroupMakeup;
  s.fbLipSharpOn = p.fbLipSharpOn && p.bGroupFace;
  s.binLUT = p.binLUT && p.bGroupPreprocess;
  s.boutLUT = p.boutLUT && p.bGroupLooks;
  s.bPreprocessEV = p.bPreprocessEV && p.bGroupPreprocess;
  s.bBuiltinOutLutVibrancy = p.bBuiltinOutLutVibrancy && p.bGroupColor;
  s.bBuiltinInLutSky = p.bBuiltinInLutSky && p.bGroupColor;
  s.bNeutralDensity = p.bNeutralDensity && p.bGroupPreprocess;
  s.bBuiltinInLutFoliage = p.bBuiltinInLutFoliage && p.bGroupColor;
  s.bFinishTemp = p.bFinishTemp && p.bGroupFinishing;
  s.bFinishTint = p.bFinishTint && p.bGroupFinishing;
  s.bFinishExposure = p.bFinishExposure && p.bGroupFinishing;
  s.bFinishBlacks = p.bFinishBlacks && p.bGroupFinishing;
  s.bFinishShadows = p.bFinishShadows && p.bGroupFinishing;
  s.bFinishHighlights = p.bFinishHighlights && p.bGroupFinishing;
  s.bFinishWhites = p.bFinishWhites && p.bGroupFinishing;
  s.bFinishSaturation = p.bFinishSaturation && p.bGroupFinishing;
  s.bFinishVibrancy = p.bFinishVibrancy && p.bGroupFinishing;
  s.bFinishContrast = p.bFinishContrast && p.bGroupFinishing;
  return s;
}

bool hasDelta(const VTLParams &p) {
  return p.iDeltaR != 0 || p.iDeltaG != 0 || p.iDeltaB != 0;
}

// The fields without a group switch of their own, compared whether or not their feature is on.
bool sameValues(const VTLParams &a, const VTLParams &b) {
  return a.tintMethod == b.tintMethod && a.tintScale == b.tintScale && a.TCC == b.TCC &&
         a.contrast == b.contrast && a.shrp_scal_1 == b.shrp_scal_1 &&
         a.skinToneVersion == b.skinToneVersion && a.skinToneScale == b.skinToneScale && a.DCF == b.DCF &&
         a.presetNumber == b.presetNumber && a.noiseStrength == b.noiseStrength &&
         a.noiseDetail == b.noiseDetail && a.vtOpacity == b.vtOpacity && a.contrastMode == b.contrastMode &&
         a.skinDepth == b.skinDepth && a.skinDepthBias == b.skinDepthBias && a.fbSmooth == b.fbSmooth &&
         a.fbSmoothMode == b.fbSmoothMode && a.fbTeeth == b.fbTeeth && a.fbFaceSlim == b.fbFaceSlim &&
         a.fbEyeEnhance == b.fbEyeEnhance && a.fbEyeEnlarge == b.fbEyeEnlarge &&
         a.fbEyeCircles == b.fbEyeCircles && a.fbCatchlight == b.fbCatchlight && a.fbBlemish == b.fbBlemish &&
         a.fbDeflash == b.fbDeflash && a.fbCatchlightMode == b.fbCatchlightMode &&
         a.fbSmoothType == b.fbSmoothType && a.fbSkinToning == b.fbSkinToning &&
         a.fbSkinToningMode == b.fbSkinToningMode && a.fbSkinToningType == b.fbSkinToningType &&
         a.fbBlush == b.fbBlush && a.fbLipSharp == b.fbLipSharp && a.fbLipSharpType == b.fbLipSharpType &&
         a.bComplexionAdjustment == b.bComplexionAdjustment && a.iDynamicRangeMode == b.iDynamicRangeMode &&
         a.inLUT == b.inLUT && a.outLUT == b.outLUT && a.iOutLUTstrength == b.iOutLUTstrength &&
         a.iInLUTstrength == b.iInLUTstrength && a.colorSkinToning == b.colorSkinToning &&
         a.colorBlush == b.colorBlush && a.iBlackEnhance == b.iBlackEnhance && a.bMascara == b.bMascara &&
         a.iMascara == b.iMascara && a.bEyeshadow == b.bEyeshadow && a.iEyeshadow == b.iEyeshadow &&
         a.bEyeliner == b.bEyeliner && a.iEyeliner == b.iEyeliner && a.bLipstick == b.bLipstick &&
         a.iLipstick == b.iLipstick && a.bLipliner == b.bLipliner && a.iLipliner == b.iLipliner &&
         a.iMakeupType1 == b.iMakeupType1 && a.iMakeupType2 == b.iMakeupType2 &&
         a.iMakeupType3 == b.iMakeupType3 && a.iMakeupType4 == b.iMakeupType4 &&
         a.colorMakeup1 == b.colorMakeup1 && a.colorMakeup2 == b.colorMakeup2 &&
         a.colorMakeup3 == b.colorMakeup3 && a.colorMakeup4 == b.colorMakeup4 &&
         a.colorMakeup5 == b.colorMakeup5 && a.bFAE == b.bFAE && a.iPreprocessEV == b.iPreprocessEV &&
         a.iBuiltinOutLutVibrancy == b.iBuiltinOutLutVibrancy &&
         a.guidBuiltinInlutSky == b.guidBuiltinInlutSky && a.iBuiltinInLutSky == b.iBuiltinInLutSky &&
         a.iNeutralDensity == b.iNeutralDensity &&
         a.iBuiltinInLutFoliageGreen == b.iBuiltinInLutFoliageGreen &&
         a.iBuiltinInLutFoliageBrown == b.iBuiltinInLutFoliageBrown &&
         a.iLightDiffusion == b.iLightDiffusion && a.iFidelity == b.iFidelity &&
         a.iFinishTemp == b.iFinishTemp && a.iFinishTint == b.iFinishTint &&
         a.iFinishExposure == b.iFinishExposure && a.iFinishBlacks == b.iFinishBlacks &&
         a.iFinishShadows == b.iFinishShadows && a.iFinishHighlights == b.iFinishHighlights &&
         a.iFinishWhites == b.iFinishWhites && a.iFinishSaturation == b.iFinishSaturation &&
         a.iFinishVibrancy == b.iFinishVibrancy && a.iFinishContrast == b.iFinishContrast &&
         a.bBackground == b.bBackground && a.colorBackground == b.colorBackground;
}

} // namespace

bool paramsEqual(const VTLParams &a, const VTLParams &b) {
  if (a.bGroupTone != b.bGroupTone || a.bGroupColor != b.bGroupColor || a.bGroupDetails != b.bGroupDetails ||
      a.bGroupFace != b.bGroupFace || a.bGroupEyes != b.bGroupEyes || a.bGroupSkin != b.bGroupSkin ||
      a.bGroupMakeup != b.bGroupMakeup || a.bGroupLooks != b.bGroupLooks ||
      a.bGroupPreprocess != b.bGroupPreprocess || a.bGroupFinishing != b.bGroupFinishing)
    return false;
  if (!(effectiveSwitches(a) == effectiveSwitches(b)))
    return false;
  if (a.ASSOn != b.ASSOn)
    return false;
  if (a.ASSOn) {
    if (a.aggressive != b.aggressive || a.governor != b.governor)
      return false;
  } else if (a.strength != b.strength) {
    return false;
  }
  if (a.bBuiltinInLutFoliage && (a.guidBuiltinInlutFoliageGreen != b.guidBuiltinInlutFoliageGreen ||
                                 a.guidBuiltinInlutFoliageBrown != b.guidBuiltinInlutFoliageBrown))
    return false;
  if (hasDelta(a) || hasDelta(b)) {
    if (a.iDeltaR != b.iDeltaR || a.iDeltaG != b.iDeltaG || a.iDeltaB != b.iDeltaB ||
        a.bGroupQuickCorrect != b.bGroupQuickCorrect)
      return false;
  }
  return sameValues(a, b);
}

bool paramsDiffer(const VTLParams &a, const VTLParams &b) {
  return !paramsEqual(a, b);
}

namespace {

bool anyFaceFeature(const VTLParams &p, bool skin, bool makeup, bool face, bool eyes) {
  const bool grouped =
      (skin && ((p.fbSmoothOn && p.fbSmooth > 0) || (p.fbBlemishOn && p.fbBlemish > 0) ||
                (p.fbDeflashOn && p.fbDeflash > 0))) ||
      (makeup && ((p.fbSkinToningOn && p.fbSkinToning > 0) || (p.fbBlushOn && p.fbBlush > 0))) ||
      (face && ((p.fbLipSharpOn && p.fbLipSharp > 0) || (p.fbTeethOn && p.fbTeeth > 0) ||
                (p.fbFaceSlimOn && p.fbFaceSlim > 0))) ||
      (eyes && ((p.fbEyeEnhanceOn && p.fbEyeEnhance > 0) || (p.fbEyeEnlargeOn && p.fbEyeEnlarge > 0) ||
                (p.fbEyeCirclesOn && p.fbEyeCircles > 0) || (p.fbCatchlightOn && p.fbCatchlight > 0)));
  // The five makeup strokes have no group switch.
  return grouped || (p.bMascara && p.iMascara > 0) || (p.bEyeshadow && p.iEyeshadow > 0) ||
         (p.bEyeliner && p.iEyeliner > 0) || (p.bLipstick && p.iLipstick > 0) ||
         (p.bLipliner && p.iLipliner > 0);
}

} // namespace

bool hasActiveFaceFeatures(const VTLParams &p) {
  return anyFaceFeature(p, p.bGroupSkin, p.bGroupMakeup, p.bGroupFace, p.bGroupEyes);
}

bool hasFaceFeatures(const VTLParams &p) {
  return anyFaceFeature(p, true, true, true, true);
}

bool groupMaskedCopy(VTLParams &out, const VTLParams &params) {
  out = params;
  const GroupedSwitches s = effectiveSwitches(params);
  out.tintOn = s.tintOn;
  out.TCCOn = s.TCCOn;
  out.exposureOn = s.exposureOn;
  out.contrastOn = s.contrastOn;
  out.sharpenOn = s.sharpenOn;
  out.skinToneCorrectionOn = s.skinToneCorrectionOn;
  out.DCFOn = s.DCFOn;
  out.lightDiffusionOn = s.lightDiffusionOn;
  out.noiseRemovalOn = s.noiseRemovalOn;
  out.redeye = s.redeye ? 1 : 0;
  out.skinDepthOn = s.skinDepthOn;
  out.fbSmoothOn = s.fbSmoothOn;
  out.fbTeethOn = s.fbTeethOn;
  out.fbFaceSlimOn = s.fbFaceSlimOn;
  out.fbEyeEnhanceOn = s.fbEyeEnhanceOn;
  out.fbEyeEnlargeOn = s.fbEyeEnlargeOn;
  out.fbEyeCirclesOn = s.fbEyeCirclesOn;
  out.fbCatchlightOn = s.fbCatchlightOn;
  out.fbBlemishOn = s.fbBlemishOn;
  out.fbDeflashOn = s.fbDeflashOn;
  out.fbSkinToningOn = s.fbSkinToningOn;
  out.fbBlushOn = s.fbBlushOn;
  out.fbLipSharpOn = s.fbLipSharpOn;
  out.binLUT = s.binLUT;
  out.boutLUT = s.boutLUT;
  out.bPreprocessEV = s.bPreprocessEV;
  out.bBuiltinOutLutVibrancy = s.bBuiltinOutLutVibrancy;
  out.bBuiltinInLutSky = s.bBuiltinInLutSky;
  out.bNeutralDensity = s.bNeutralDensity;
  out.bBuiltinInLutFoliage = s.bBuiltinInLutFoliage;
  out.bFinishTemp = s.bFinishTemp;
  out.bFinishTint = s.bFinishTint;
  out.bFinishExposure = s.bFinishExposure;
  out.bFinishBlacks = s.bFinishBlacks;
  out.bFinishShadows = s.bFinishShadows;
  out.bFinishHighlights = s.bFinishHighlights;
  out.bFinishWhites = s.bFinishWhites;
  out.bFinishSaturation = s.bFinishSaturation;
  out.bFinishVibrancy = s.bFinishVibrancy;
  out.bFinishContrast = s.bFinishContrast;

  // A finishing value counts only under its own switch, itself already under the finishing group.
  if (!out.bFinishTemp)
    out.iFinishTemp = 0;
  if (!out.bFinishTint)
    out.iFinishTint = 0;
  if (!out.bFinishExposure)
    out.iFinishExposure = 0;
  if (!out.bFinishBlacks)
    out.iFinishBlacks = 0;
  if (!out.bFinishShadows)
    out.iFinishShadows = 0;
  if (!out.bFinishHighlights)
    out.iFinishHighlights = 0;
  if (!out.bFinishWhites)
    out.iFinishWhites = 0;
  if (!out.bFinishSaturation)
    out.iFinishSaturation = 0;
  if (!out.bFinishVibrancy)
    out.iFinishVibrancy = 0;
  if (!out.bFinishContrast)
    out.iFinishContrast = 0;

  return !(out.bPreprocessEV || out.binLUT || out.boutLUT || out.bBuiltinOutLutVibrancy ||
           out.bBuiltinInLutSky || out.bBuiltinInLutFoliage);
}

void disableAllGroups(VTLParams &p) {
  p.bGroupTone = p.bGroupColor = p.bGroupDetails = p.bGroupFace = p.bGroupEyes = p.bGroupSkin = false;
  p.bGroupMakeup = p.bGroupLooks = p.bGroupPreprocess = p.bGroupQuickCorrect = p.bGroupFinishing = false;
}

#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engines/api/vtlcoreparam.h"
#include "platform/params/lutkey.h"
#include "platform/params/vtlparams.h"

// True in a freshly made record; any copy reads false. A record kept from the last correction is always
// a copy, so a stack that was only mapped never matches it by accident.
class FreshFlag {
public:
  FreshFlag() = default;
  FreshFlag(const FreshFlag &) {}
  FreshFlag &operator=(const FreshFlag &) {
    m_fresh = false;
    return *this;
  }
  operator bool() const { return m_fresh; }

private:
  bool m_fresh = true;
};

// One layer's effective parameters on the engine side: every feature switch already combined with the
// switch of its tool group. A plain value record, copied memberwise.
struct EngineParamRecord {
  static constexpr std::size_t cameraModelMaxBytes = 255;

  EngineParamRecord();

  // Maps one layer; iso, cameraModel and the fresh flag are left as they are.
  void assignFrom(const VTLParams &layer);
  // Set by the pipeline's noise step; longer texts are cut to cameraModelMaxBytes bytes.
  void setCameraModel(const std::string &text);

  // The left operand is the record kept from the last correction, the right one the new request. The
  // image facts that the noise step writes in (iso, cameraModel) do not count: an unchanged request
  // must match the correction that ran.
  bool operator==(const EngineParamRecord &newer) const;
  bool operator!=(const EngineParamRecord &newer) const { return !(*this == newer); }

  int ASSOn;
  int tintOn;
  int tintMethod;
  float tintScale;
  int TCCOn;
  int TCC;
  int exposureOn;
  int aggressive;
  int governor;
  int strength;
  int contrastOn;
  float contrast;
  int sharpenOn;
  float shrp_scal_1;
  int skinToneCorrectionOn;
  int skinToneVersion;
  float skinToneScale;
  int DCFOn;
  int DCF;
  int lightDiffusionOn;
  int noiseRemovalOn;
  int presetNumber;
  int noiseStrength;
  int noiseDetail;
  int iNoiseSensitivity;
  int iso = -1;
  std::optional<std::string> cameraModel;
  int redeye;
  int vtOpacity;
  int contrastMode;
  bool skinDepthOn;
  int skinDepth;
  int skinDepthBias;
  bool fbSmoothOn;
  int fbSmooth;
  int fbSmoothMode;
  int fbSmoothType;
  bool fbTeethOn;
  int fbTeeth;
  bool fbFaceSlimOn;
  int fbFaceSlim;
  bool fbEyeEnhanceOn;
  int fbEyeEnhance;
  bool fbEyeEnlargeOn;
  int fbEyeEnlarge;
  bool fbEyeCirclesOn;
  int fbEyeCircles;
  bool fbCatchlightOn;
  int fbCatchlight;
  bool bComplexionAdjustment;
  bool fbBlemishOn;
  int fbBlemish;
  bool fbDeflashOn;
  int fbDeflash;
  int fbCatchlightMode;
  int iDynamicRangeMode;
  bool fbSkinToningOn;
  int fbSkinToning;
  int fbSkinToningMode;
  int fbSkinToningType;
  bool fbBlushOn;
  int fbBlush;
  bool fbLipSharpOn;
  int fbLipSharp;
  int fbLipSharpType;
  bool bMascara;
  int iMascara;
  bool bEyeshadow;
  int iEyeshadow;
  bool bEyeliner;
  int iEyeliner;
  bool bLipstick;
  int iLipstick;
  bool bLipliner;
  int iLipliner;
  int iMakeupType1;
  int iMakeupType2;
  int iMakeupType3;
  int iMakeupType4;
  std::uint32_t colorMakeup1;
  std::uint32_t colorMakeup2;
  std::uint32_t colorMakeup3;
  std::uint32_t colorMakeup4;
  std::uint32_t colorMakeup5;
  LutKey inLUT;
  LutKey outLUT;
  int iOutLUTstrength;
  int iInLUTstrength;
  std::uint32_t colorSkinToning;
  std::uint32_t colorBlush;
  int iBlackEnhance;
  bool bFAE;
  bool bPreprocessEV;
  int iPreprocessEV;
  bool bBuiltinOutLutVibrancy;
  int iBuiltinOutLutVibrancy;
  bool bBuiltinInLutSky;
  LutKey guidBuiltinInlutSky;
  int iBuiltinInLutSky;
  bool bBuiltinInLutFoliage;
  LutKey guidBuiltinInlutFoliageGreen;
  int iBuiltinInLutFoliageGreen;
  LutKey guidBuiltinInlutFoliageBrown;
  int iBuiltinInLutFoliageBrown;
  int iLightDiffusion;
  int iFidelity;
  bool bNeutralDensity;
  int iNeutralDensity;
  int iDeltaR;
  int iDeltaG;
  int iDeltaB;
  int iFinishTemp;
  int iFinishTint;
  int iFinishExposure;
  int iFinishBlacks;
  int iFinishShadows;
  int iFinishHighlights;
  int iFinishWhites;
  int iFinishSaturation;
  int iFinishVibrancy;
  int iFinishContrast;
  std::uint32_t colorBackground;
  bool bFinishTemp;
  bool bFinishTint;
  bool bFinishExposure;
  bool bFinishBlacks;
  bool bFinishShadows;
  bool bFinishHighlights;
  bool bFinishWhites;
  bool bFinishSaturation;
  bool bFinishVibrancy;
  bool bFinishContrast;
  bool bBackground;
  FreshFlag fresh;
};

// Any of the engine's core corrections is switched on.
bool needsCoreCorrection(const EngineParamRecord &record);
// Some face or makeup feature is switched on with a level above 0; complexion adjustment alone is not.
bool needsBeautify(const EngineParamRecord &record);
bool hasBuiltinLooks(const EngineParamRecord &record);

// The engine's core parameter block for one record.
VTLCOREPARAM makeCoreParams(const EngineParamRecord &record);

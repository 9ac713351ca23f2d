#include "model/usagesummary.h"

#include <QString>

#include "model/qvtlparams.h"
#include "model/uberparams.h"
#include "platform/params/lutkey.h"

namespace {

class SummaryLine {
public:
  void band(float value, bool enabled, const char *maximumName) {
    add(strengthBucket(value, enabled, parameterMaximum(QString::fromLatin1(maximumName))));
  }
  void band(float value, bool enabled, float maximum) { add(strengthBucket(value, enabled, maximum)); }
  void raw(int value) { add(std::to_string(value)); }
  void look(const LutKey &key, bool enabled) { add(enabled ? guidToHex(key) : std::string("off")); }
  void flag(bool on) { add(on ? "on" : "off"); }
  void add(const std::string &field) {
    m_text += field;
    m_text += '|';
  }
  const std::string &text() const { return m_text; }

private:
  std::string m_text;
};

} // namespace

std::string strengthBucket(float value, bool enabled, float maximum) {
  if (value == 0.0f || !enabled)
    return "off";
  const float ratio = value / maximum;
  if (ratio < 0.33f)
    return "1-32";
  if (ratio < 0.67f)
    return "33-66";
  if (ratio < 1.0f)
    return "67-99";
  return "100";
}

std::string parameterUsageSummary(const QVTLParams &params, bool storedPreset, int uid, bool cropped) {
  const VTLParams &p = params.block(0);
  const auto f = [](int value) { return static_cast<float>(value); };
  const bool tone = p.bGroupTone;
  const bool color = p.bGroupColor;
  const bool details = p.bGroupDetails;
  const bool face = p.bGroupFace;
  const bool eyes = p.bGroupEyes;
  const bool skin = p.bGroupSkin;
  const bool makeup = p.bGroupMakeup;
  const bool looks = p.bGroupLooks;
  const bool preprocess = p.bGroupPreprocess;
  const bool sky = p.bBuiltinInLutSky && color;
  const bool foliage = p.bBuiltinInLutFoliage && color;
  const bool outLook = p.boutLUT && looks;
  const bool inLook = p.binLUT && preprocess;

  SummaryLine line;
  line.add("file");
  if (!storedPreset)
    line.add("0");
  else
    line.add(uid == 0 ? std::string("1") : std::to_string(uid));

  line.band(f(p.strength), p.exposureOn && tone, "iStrength");
  line.band(f(p.TCC), p.TCCOn && color, "iTCC");
  line.band(p.tintScale, p.tintOn && color, "fTintScale");
  line.band(f(p.iNoiseSensitivity + 1), p.noiseRemovalOn && details, "iNoiseSensitivity");
  line.band(p.skinToneScale, p.skinToneCorrectionOn && skin, "fSkinToneScale");
  line.band(f(p.fbSmooth), p.fbSmoothOn && skin, "iVantelySmooth");
  line.band(f(p.fbBlemish), p.fbBlemishOn && skin, "iBlemish");
  line.band(f(p.fbFaceSlim), p.fbFaceSlimOn && face, "iFaceslim");
  line.band(f(p.fbTeeth), p.fbTeethOn && face, "iTeeth");
  line.band(f(p.fbEyeEnhance), p.fbEyeEnhanceOn && eyes, "iEyeenh");
  line.band(f(p.fbEyeCircles), p.fbEyeCirclesOn && eyes, "iEyecirc");
  line.band(f(p.redeye), p.redeye > 0 && eyes, 1.0f);
  line.band(p.contrast, p.contrastOn && tone, "fContrast");
  line.raw(p.contrastMode);
  line.band(f(p.skinDepth), p.skinDepthOn && tone, "iSkinDepth");
  line.raw(p.skinDepthBias);
  line.band(f(p.iFidelity), p.DCFOn && color, "iFidelity");
  // The fidelity mode is reported by its own switch alone.
  line.raw(p.DCFOn ? p.DCF + 1 : 0);
  line.band(f(p.fbDeflash), p.fbDeflashOn && skin, "iDeflash");
  line.band(f(p.iLightDiffusion), p.lightDiffusionOn && tone, "bLightDiffusion");
  line.band(f(p.fbEyeEnlarge), p.fbEyeEnlargeOn && eyes, "iEyeenl");
  line.band(f(p.fbCatchlight), p.fbCatchlightOn && eyes, "iCatchlight");
  line.raw(p.fbCatchlightMode);
  line.raw(p.iDynamicRangeMode);
  line.band(p.shrp_scal_1, p.sharpenOn && details, "shrp_scal_1");
  line.band(f(p.fbLipSharp), p.fbLipSharpOn && face, "iLipSharpen");
  line.band(f(p.fbSkinToning), p.fbSkinToningOn && makeup, "iSkinToning");
  line.raw(p.fbSkinToningMode);
  line.raw(p.fbSkinToningType);
  line.band(f(p.fbBlush), p.fbBlushOn && makeup, "iSkinToning");
  line.band(f(p.iBuiltinOutLutVibrancy), p.bBuiltinOutLutVibrancy && color, "iBuiltinOutLutVibrancy");
  line.band(f(p.iBuiltinInLutSky), sky, "iBuiltinInLutSky");
  line.look(p.guidBuiltinInlutSky, sky);
  line.band(f(p.iBuiltinInLutFoliageGreen), foliage, "iBuiltinInLutFoliageGreen");
  line.band(f(p.iBuiltinInLutFoliageBrown), foliage, "iBuiltinInLutFoliageBrown");
  line.look(p.guidBuiltinInlutFoliageGreen, foliage);
  line.look(p.guidBuiltinInlutFoliageBrown, foliage);
  line.band(f(p.iOutLUTstrength), outLook, "iOutLUTstrength");
  line.look(p.outLUT, outLook);
  line.band(f(p.iInLUTstrength), inLook, "iInLUTstrength");
  line.look(p.inLUT, inLook);
  line.band(f(p.iPreprocessEV), p.bPreprocessEV && preprocess, "iPreprocessEV");
  line.band(f(p.iNeutralDensity), p.bNeutralDensity && preprocess, "iNeutralDensity");
  line.flag(cropped);
  line.flag(params.isFinishingEnabled());
  line.flag(params.isGradFilterEnabled());
  return line.text();
}

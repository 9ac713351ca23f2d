#include "platform/engine/engineparamrecord.h"

#include <cstring>
#include <vector>

#include "platform/params/paramfield.h"
#include "platform/params/paramoperations.h"

namespace {

// The fields the equality compares one by one: not those with a rule of their own there (the automatic
// strength with the values it chooses between) nor those it never compares.
const std::vector<const ParamField *> &singlyCompared() {
  static const std::vector<const ParamField *> fields =
      paramFieldsWhere([](const ParamField &f) { return f.engineComparison == Comparison::Plain; });
  return fields;
}

} // namespace

EngineParamRecord::EngineParamRecord() {
  assignFrom(defaultParams());
}

void EngineParamRecord::assignFrom(const VTLParams &layer) {
  VTLParams &record = *this;
  record = layer;
  for (const ParamField &field : paramFields()) {
    if (!field.group)
      continue;
    if (field.role == ParamRole::Switch)
      field.setOn(record, field.takesEffect(layer));
    // The quick-correct deltas and the finishing values act without a switch the engine would read.
    else if (!(layer.*field.group))
      field.clear(record);
  }
  // A negative vibrancy amount leaves vibrancy off.
  if (TCC < 0)
    TCCOn = false;
  if (!binLUT)
    inLUT = LutKey();
  if (!boutLUT)
    outLUT = LutKey();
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
  for (const ParamField *field : singlyCompared()) {
    // The group switches are already taken into the switches they gate.
    if (field->role != ParamRole::Group && !field->sameIn(a, b))
      return false;
  }
  return true;
}

bool needsCoreCorrection(const EngineParamRecord &r) {
  // The switches are already under their groups.
  return hasCoreCorrection(r);
}

bool needsBeautify(const EngineParamRecord &r) {
  // The switches are already under their groups.
  return hasFaceFeatures(r);
}

bool hasBuiltinLooks(const EngineParamRecord &r) {
  return r.bBuiltinInLutSky || r.bBuiltinInLutFoliage || r.bPreprocessEV;
}

VTLCOREPARAM makeCoreParams(const EngineParamRecord &r) {
  VTLCOREPARAM core;
  std::memset(&core, 0, sizeof core);
  const bool exposure = r.exposureOn;
  const bool automatic = r.ASSOn;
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
  core.bDynamicRange = dynamicRangeOn(r) ? 1 : 0;
  core.bDCF = r.DCFOn ? 1 : 0;
  core.eDCFMode = r.DCF;
  core.fDCF = static_cast<float>(r.iFidelity) / 100.0f;
  return core;
}

#include "platform/params/paramoperations.h"

#include <vector>

#include "platform/params/paramfield.h"

namespace {

using P = VTLParams;

bool hasDelta(const VTLParams &p) {
  return p.iDeltaR != 0 || p.iDeltaG != 0 || p.iDeltaB != 0;
}

bool isGroupedSwitch(const ParamField &field) {
  return field.role == ParamRole::Switch && field.group;
}

// The fields paramsEqual compares one by one: all but those with rules of their own there.
const std::vector<const ParamField *> &singlyCompared() {
  static const std::vector<const ParamField *> fields =
      paramFieldsBut({&P::ASSOn, &P::aggressive, &P::governor, &P::strength, &P::iNoiseSensitivity,
                      &P::guidBuiltinInlutFoliageGreen, &P::guidBuiltinInlutFoliageBrown, &P::iDeltaR,
                      &P::iDeltaG, &P::iDeltaB, &P::bGroupQuickCorrect});
  return fields;
}

} // namespace

bool paramsEqual(const VTLParams &a, const VTLParams &b) {
  for (const ParamField *field : singlyCompared()) {
    // A switch under a group counts as it takes effect; a group switch and every other field as it is.
    const bool same =
        isGroupedSwitch(*field) ? field->takesEffect(a) == field->takesEffect(b) : field->sameIn(a, b);
    if (!same)
      return false;
  }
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
  return true;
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
  for (const ParamField &field : paramFields()) {
    if (isGroupedSwitch(field))
      field.setOn(out, field.takesEffect(params));
  }

  // A finishing value counts only under its own switch, itself already under the finishing group.
  const struct {
    bool P::*on;
    int P::*value;
  } finishing[] = {
      {&P::bFinishTemp, &P::iFinishTemp},         {&P::bFinishTint, &P::iFinishTint},
      {&P::bFinishExposure, &P::iFinishExposure}, {&P::bFinishBlacks, &P::iFinishBlacks},
      {&P::bFinishShadows, &P::iFinishShadows},   {&P::bFinishHighlights, &P::iFinishHighlights},
      {&P::bFinishWhites, &P::iFinishWhites},     {&P::bFinishSaturation, &P::iFinishSaturation},
      {&P::bFinishVibrancy, &P::iFinishVibrancy}, {&P::bFinishContrast, &P::iFinishContrast},
  };
  for (const auto &adjustment : finishing) {
    if (!(out.*adjustment.on))
      out.*adjustment.value = 0;
  }

  return !(out.bPreprocessEV || out.binLUT || out.boutLUT || out.bBuiltinOutLutVibrancy ||
           out.bBuiltinInLutSky || out.bBuiltinInLutFoliage);
}

void disableAllGroups(VTLParams &p) {
  for (const ParamField &field : paramFields()) {
    if (field.role == ParamRole::Group)
      field.setOn(p, false);
  }
}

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

// The fields paramsEqual compares one by one: all but those with rules of their own there and those it
// never compares.
const std::vector<const ParamField *> &singlyCompared() {
  static const std::vector<const ParamField *> fields =
      paramFieldsWhere([](const ParamField &f) { return f.comparison == Comparison::Plain; });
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

// A face or makeup level above 0 with its own switch on, under its switch's group where that counts.
bool anyFaceFeature(const VTLParams &p, bool underGroups) {
  for (const ParamField &field : paramFields()) {
    if (!field.faceFeature || !(p.*field.onSwitch) || field.number(p) <= 0)
      continue;
    const ParamField &own = paramField(field.onSwitch);
    if (!underGroups || !own.group || p.*own.group)
      return true;
  }
  return false;
}

} // namespace

bool hasActiveFaceFeatures(const VTLParams &p) {
  return anyFaceFeature(p, true);
}

bool hasFaceFeatures(const VTLParams &p) {
  return anyFaceFeature(p, false);
}

bool hasCoreCorrection(const VTLParams &p) {
  for (const ParamField &field : paramFields()) {
    if (field.coreSwitch && field.isOn(p))
      return true;
  }
  return false;
}

bool dynamicRangeOn(const VTLParams &p) {
  if (p.iDynamicRangeMode == 2)
    return false;
  if (p.iDynamicRangeMode == 1)
    return p.exposureOn || p.contrastOn;
  return true;
}

bool groupMaskedCopy(VTLParams &out, const VTLParams &params) {
  out = params;
  for (const ParamField &field : paramFields()) {
    if (isGroupedSwitch(field))
      field.setOn(out, field.takesEffect(params));
  }

  // A value of a group with a switch of its own (a finishing adjustment) counts only under that switch,
  // itself already under the group.
  bool beyond = false;
  for (const ParamField &field : paramFields()) {
    if (field.role == ParamRole::Value && field.group && field.onSwitch && !(out.*field.onSwitch))
      field.clear(out);
    beyond = beyond || (field.beyondApi && field.isOn(out));
  }
  return !beyond;
}

void disableAllGroups(VTLParams &p) {
  for (const ParamField &field : paramFields()) {
    if (field.role == ParamRole::Group)
      field.setOn(p, false);
  }
}

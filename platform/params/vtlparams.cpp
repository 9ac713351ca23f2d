#include "platform/params/vtlparams.h"

#include "platform/params/paramfield.h"

namespace {

// A group switch that reading a preset derives; the finishing switch is a layer's own on switch, which
// only its panel sets.
bool isDerivedGroup(const ParamField &field) {
  return field.role == ParamRole::Group && field.member != ParamMember(&VTLParams::bGroupFinishing);
}

bool anyFeatureOn(bool VTLParams::*group, const VTLParams &p) {
  static const VTLParams cleared;
  for (const ParamField &field : paramFields()) {
    if (field.group != group)
      continue;
    // A switch counts when it is on; a value under the group itself (a quick-correct delta) when it is
    // not zero.
    if (field.role == ParamRole::Switch ? field.isOn(p) : !field.sameIn(p, cleared))
      return true;
  }
  return false;
}

} // namespace

void setDefaultParams(VTLParams &p) {
  for (const ParamField &field : paramFields())
    field.setValue(p, field.defaultValue);
}

void resetLayerParams(VTLParams &params) {
  params = VTLParams();
  params.vtOpacity = 100;
}

bool isGroupActive(const std::string &group, const VTLParams &p) {
  const std::string switchName = "bGroup" + group;
  for (const ParamField &field : paramFields()) {
    if (isDerivedGroup(field) && switchName == field.name)
      return anyFeatureOn(std::get<bool VTLParams::*>(field.member), p);
  }
  return false;
}

void deriveGroupSwitches(VTLParams &p) {
  for (const ParamField &field : paramFields()) {
    if (isDerivedGroup(field))
      field.setOn(p, anyFeatureOn(std::get<bool VTLParams::*>(field.member), p));
  }
}

const VTLParams &defaultParams() {
  static const VTLParams defaults = [] {
    VTLParams p;
    setDefaultParams(p);
    return p;
  }();
  return defaults;
}

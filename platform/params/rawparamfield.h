#pragma once

#include <variant>
#include <vector>

#include "platform/params/vtlrawparams.h"

using RawParamMember =
    std::variant<bool VTLRAWParams::*, int VTLRAWParams::*, float VTLRAWParams::*, double VTLRAWParams::*>;

// One field of VTLRAWParams with a control of its own, and the range of that control.
struct RawParamField {
  const char *name = nullptr;
  RawParamMember member;
  double minimum = 0.0;
  double maximum = 0.0;
};

// The RAW settings that the RAW panel sets by slider, in the record's order.
const std::vector<RawParamField> &rawParamFields();
// The row of a member; a member without a row has the range 0 to 0.
const RawParamField &rawParamField(const RawParamMember &member);

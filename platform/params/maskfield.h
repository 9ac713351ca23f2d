#pragma once

#include <variant>
#include <vector>

#include "platform/params/layermask.h"
#include "platform/params/paramfield.h"

using MaskMember = std::variant<int LayerMask::*, bool LayerMask::*, float LayerMask::*>;

// One field of a layer's mask as preset files keep it.
struct MaskField {
  const char *name = nullptr;
  MaskMember member;
  PresetXmlForm form = PresetXmlForm::Int;
  // The range a value read from a file is held to; 0 to 0 for a switch.
  double minimum = 0.0;
  double maximum = 0.0;
  // The place among the keys of a layer element, in the numbering of the record's own layer places.
  int layerPlace = -1;
};

// Every field of LayerMask once.
const std::vector<MaskField> &maskFields();
// The row of a member (every member has one).
const MaskField &maskField(const MaskMember &member);

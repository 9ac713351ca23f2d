#pragma once

#include <cstdint>
#include <initializer_list>
#include <variant>
#include <vector>

#include "platform/params/lutkey.h"
#include "platform/params/vtlparams.h"

// What a field is to the rules that walk the record.
enum class ParamRole {
  // A level, amount, mode, colour or look key.
  Value,
  // Turns a feature on: true, or for red-eye removal the value 1. A switch under a group takes effect
  // only while its group switch is on too.
  Switch,
  // The group switch of a tool panel.
  Group,
};

// How a value is spelled in a preset file.
enum class PresetXmlForm {
  NotStored, // preset files do not keep the field
  Bool,      // "true" / "false"
  Int,       // signed decimal
  Colour,    // unsigned decimal, a 32-bit colour
  Percent,   // a real stored as value x 100, truncated
  Real,      // a real with six significant digits, more where six would not read back
  Mode,      // a mode number stored as value + 1
  LutKey,    // 32 hexadecimal digits
};

using ParamMember = std::variant<bool VTLParams::*, int VTLParams::*, float VTLParams::*,
                                 std::uint32_t VTLParams::*, LutKey VTLParams::*>;
using ParamValue = std::variant<bool, int, float, std::uint32_t, LutKey>;

// One field of VTLParams with what every user of the record needs to know of it.
struct ParamField {
  // The member's name, which is also its key in preset files.
  const char *name = nullptr;
  ParamMember member;
  ParamRole role = ParamRole::Value;
  PresetXmlForm form = PresetXmlForm::NotStored;
  // The tool panel's group switch that gates the field, where it has one: the grouped feature switches,
  // the quick-correct deltas and the finishing adjustments. Other values count whatever their panel.
  bool VTLParams::*group = nullptr;
  // The range of the field's control, to which a value read from a preset file is held; 0 to 0 for a
  // field without one (switches, colours, look keys, selectors the engine takes as they come).
  double minimum = 0.0;
  double maximum = 0.0;
  // What setDefaultParams writes; for a group switch, what it derives from the other defaults.
  ParamValue defaultValue;

  bool hasRange() const { return minimum < maximum; }
  bool stored() const { return form != PresetXmlForm::NotStored; }

  ParamValue value(const VTLParams &params) const;
  void setValue(VTLParams &params, const ParamValue &value) const;
  // Zero, false or no key.
  void clear(VTLParams &params) const;
  bool sameIn(const VTLParams &a, const VTLParams &b) const;

  // For a switch or a group switch: whether it is on, and setting it (red-eye removal to 1 or 0).
  bool isOn(const VTLParams &params) const;
  void setOn(VTLParams &params, bool on) const;
  // A switch that is on, under a group switch that is on where it has one.
  bool takesEffect(const VTLParams &params) const;
};

// Every field of VTLParams once, in the record's order. The tool panels take their sliders' ranges and
// double-click defaults from it; the preset files, the comparisons, the engine mapping and the strength
// slider take keys, ranges, groups and defaults from it.
const std::vector<ParamField> &paramFields();

// The row of a member of VTLParams (every member has one).
const ParamField &paramField(const ParamMember &member);
// The rows of every member but the given ones, in the table's order.
std::vector<const ParamField *> paramFieldsBut(std::initializer_list<ParamMember> left);

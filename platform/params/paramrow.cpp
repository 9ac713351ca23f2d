/*
 * Starts table rows by kind of field: a function here fixes the role and the preset file form,
 * takes name, member and default, and for ranged kinds passes the limits to ranged(). The table
 * then chains further columns onto the returned row, each step giving back a changed copy.
 */
#include "platform/params/paramrow.h"

namespace paramrow {

ParamRow groupSwitch(const char *name, bool P::*member, bool value) {
  return ParamRow(name, member, ParamRole::Group, PresetXmlForm::Bool, value);
}

ParamRow whole(const char *name, int P::*member, double minimum, double maximum, int value) {
  return ParamRow(name, member, ParamRole::Value, PresetXmlForm::Int, value).ranged(minimum, maximum);
}

// No range is set, so hasRange() is false and there are no limits to hold a value to.
ParamRow selector(const char *name, int P::*member, int value) {
  return ParamRow(name, member, ParamRole::Value, PresetXmlForm::NotStored, value);
}

ParamRow mode(const char *name, int P::*member, double minimum, double maximum, int value) {
  return ParamRow(name, member, ParamRole::Value, PresetXmlForm::Mode, value).ranged(minimum, maximum);
}

ParamRow percent(const char *name, float P::*member, double minimum, double maximum, float value) {
  return ParamRow(name, member, ParamRole::Value, PresetXmlForm::Percent, value).ranged(minimum, maximum);
}

ParamRow real(const char *name, float P::*member, double minimum, double maximum, float value) {
  return ParamRow(name, member, ParamRole::Value, PresetXmlForm::Real, value).ranged(minimum, maximum);
}

ParamRow colour(const char *name, std::uint32_t P::*member, std::uint32_t value) {
  return ParamRow(name, member, ParamRole::Value, PresetXmlForm::Colour, value);
}

ParamRow look(const char *name, LutKey P::*member, const char *hex) {
  return ParamRow(name, member, ParamRole::Value, PresetXmlForm::LutKey, guidFromHex(hex));
}

ParamRow under(bool P::*group, const ParamRow &row) {
  return row.under(group);
}

// A null group leaves the switch ungated, so takesEffect then equals isOn.
ParamRow toggle(const char *name, bool P::*member, bool P::*group, bool value) {
  return ParamRow(name, member, ParamRole::Switch, PresetXmlForm::Bool, value).under(group);
}

// Only the form changes; a range or default set before this stays.
ParamRow notStored(const ParamRow &row) {
  return row.notStored();
}

} // namespace paramrow

/*
 * Reads, writes and compares one field of a VTLParams record through the member pointer its table
 * row holds, so callers can walk the record without naming its fields. std::visit picks the
 * field's type, and the switch questions build on each other: switchedOn finds the row of the
 * onSwitch member and asks its takesEffect, which combines isOn with the group flag. The row
 * lookups scan paramFields() and hand out references or pointers into that table.
 */
#include "platform/params/paramfield.h"

#include <algorithm>
#include <cstdlib>
#include <type_traits>

ParamValue ParamField::value(const VTLParams &params) const {
  return std::visit([&params](auto field) -> ParamValue { return params.*field; }, member);
}

void ParamField::setValue(VTLParams &params, const ParamValue &newValue) const {
  std::visit(
      [&](auto field) {
        using Type = std::decay_t<decltype(params.*field)>;
        // The new value must hold exactly the field's type: an int given for a float field is not
        // converted, and std::get throws std::bad_variant_access.
        params.*field = std::get<Type>(newValue);
      },
      member);
}

void ParamField::clear(VTLParams &params) const {
  std::visit(
      [&params](auto field) {
        using Type = std::decay_t<decltype(params.*field)>;
        params.*field = Type();
      },
      member);
}

bool ParamField::sameIn(const VTLParams &a, const VTLParams &b) const {
  return std::visit([&](auto field) { return a.*field == b.*field; }, member);
}

bool ParamField::isOn(const VTLParams &params) const {
  if (const auto *flag = std::get_if<bool VTLParams::*>(&member))
    return params.**flag;
  // 1 switches red-eye removal on; any other value is off.
  if (const auto *number = std::get_if<int VTLParams::*>(&member))
    return params.**number == 1;
  return false;
}

void ParamField::setOn(VTLParams &params, bool on) const {
  if (const auto *flag = std::get_if<bool VTLParams::*>(&member))
    params.**flag = on;
  else if (const auto *number = std::get_if<int VTLParams::*>(&member))
    params.**number = on ? 1 : 0;
}

bool ParamField::takesEffect(const VTLParams &params) const {
  return isOn(params) && (!group || params.*group);
}

bool ParamField::switchedOn(const VTLParams &params) const {
  // The switch's own group counts too: contrast, switched by contrastOn, is off while bGroupTone
  // is off even if contrastOn is true.
  return !onSwitch || paramField(onSwitch).takesEffect(params);
}

double ParamField::number(const VTLParams &params) const {
  return std::visit(
      [&params](auto field) -> double {
        using Type = std::decay_t<decltype(params.*field)>;
        if constexpr (std::is_same_v<Type, LutKey> || std::is_same_v<Type, std::uint32_t>)
          return 0.0;
        else
          return static_cast<double>(params.*field);
      },
      member);
}

const ParamField &paramField(const ParamMember &member) {
  for (const ParamField &field : paramFields()) {
    if (field.member == member)
      return field;
  }
  // A member without a row is a table that lost a field, which the table's own test rules out.
  std::abort();
}

std::vector<const ParamField *> paramFieldsWhere(bool (*keep)(const ParamField &)) {
  std::vector<const ParamField *> rows;
  for (const ParamField &field : paramFields()) {
    if (keep(field))
      rows.push_back(&field);
  }
  return rows;
}

std::vector<const ParamField *> paramFieldsBy(int (*place)(const ParamField &)) {
  std::vector<const ParamField *> rows;
  for (const ParamField &field : paramFields()) {
    if (place(field) >= 0)
      rows.push_back(&field);
  }
  // The sort is stable, so rows that share a place keep the table's order; rows at -1 were left
  // out above.
  std::stable_sort(rows.begin(), rows.end(),
                   [place](const ParamField *a, const ParamField *b) { return place(*a) < place(*b); });
  return rows;
}

#pragma once

#include <cstdint>
#include <variant>

#include "platform/params/lutkey.h"
#include "platform/params/paramfield.h"
#include "platform/params/vtlparams.h"

// The defaults with every group switch, every switch and every finishing switch on: each value counts.
inline VTLParams everythingOn() {
  VTLParams p = defaultParams();
  for (const ParamField &field : paramFields()) {
    if (field.role != ParamRole::Value)
      field.setOn(p, true);
  }
  return p;
}

// A value of the field within its range where it has one, other than the one it has in the record.
inline ParamValue otherValue(const ParamField &field, const VTLParams &p) {
  const ParamValue value = field.value(p);
  if (const bool *flag = std::get_if<bool>(&value))
    return !*flag;
  // A selector without a range of its own takes any number.
  if (const int *number = std::get_if<int>(&value); number && !field.hasRange())
    return *number + 1;
  if (const int *number = std::get_if<int>(&value))
    return *number == static_cast<int>(field.maximum) ? static_cast<int>(field.minimum)
                                                      : static_cast<int>(field.maximum);
  if (const float *real = std::get_if<float>(&value))
    return *real == static_cast<float>(field.maximum) ? static_cast<float>(field.minimum)
                                                      : static_cast<float>(field.maximum);
  if (const std::uint32_t *colour = std::get_if<std::uint32_t>(&value))
    return *colour ^ 0x00FF00FFu;
  const LutKey some = guidFromHex("0102030405060708090a0b0c0d0e0f10");
  return std::get<LutKey>(value) == some ? LutKey() : some;
}

// The record with every switch that pick takes switched off.
template <typename Pick> VTLParams switchedOff(VTLParams p, Pick pick) {
  for (const ParamField &field : paramFields()) {
    if (pick(field))
      field.setOn(p, false);
  }
  return p;
}

// The record with the switch on, under its group switch where it has one.
inline VTLParams switchedOn(VTLParams p, const ParamField &field) {
  field.setOn(p, true);
  if (field.group)
    p.*field.group = true;
  return p;
}

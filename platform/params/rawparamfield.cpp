/*
 * Keeps one table pairing RAW members with their ranges, built on first call; the lookup scans it
 * linearly and returns references into it.
 */
#include "platform/params/rawparamfield.h"

const std::vector<RawParamField> &rawParamFields() {
  using R = VTLRAWParams;
  static const std::vector<RawParamField> fields = {
      // Stops of exposure.
      {"exposure", &R::exposure, -3.0, 3.0},
      {"highlights", &R::highlights, 0.0, 100.0},
      {"fillLight", &R::fillLight, 0.0, 2.5},
      {"tint", &R::tint, -150.0, 150.0},
      // Kelvin.
      {"temperature", &R::temperature, 1500.0, 10000.0},
  };
  return fields;
}

const RawParamField &rawParamField(const RawParamMember &member) {
  for (const RawParamField &field : rawParamFields()) {
    if (field.member == member)
      return field;
  }
  // Static because callers receive a reference, which would dangle if this were an ordinary local.
  static const RawParamField none;
  return none;
}

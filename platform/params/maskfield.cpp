#include "platform/params/maskfield.h"

#include <cstdlib>

const std::vector<MaskField> &maskFields() {
  using M = LayerMask;
  using F = PresetXmlForm;
  // A radial mask may reach past the image: width and height up to twice its size.
  static const std::vector<MaskField> fields = {
      {"mask.type", &M::type, F::Int, 0, 5, 28},
      {"mask.invert", &M::invert, F::Bool, 0, 0, 29},
      {"mask.centerX", &M::centerX, F::Real, 0.0, 1.0, 30},
      {"mask.centerY", &M::centerY, F::Real, 0.0, 1.0, 31},
      {"mask.width", &M::width, F::Real, 0.0, 2.0, 32},
      {"mask.height", &M::height, F::Real, 0.0, 2.0, 33},
      {"mask.radius", &M::radius, F::Real, 0.0, 1.0, 34},
      {"mask.feather", &M::feather, F::Real, 0.0, 1.0, 35},
      {"mask.angle", &M::angle, F::Real, -90.0, 90.0, 36},
      {"mask.transparency", &M::transparency, F::Real, 0.0, 1.0, 37},
  };
  return fields;
}

const MaskField &maskField(const MaskMember &member) {
  for (const MaskField &field : maskFields()) {
    if (field.member == member)
      return field;
  }
  // A member without a row is a table that lost a field, which the table's own test rules out.
  std::abort();
}

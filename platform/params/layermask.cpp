/*
 * Floats are compared exactly, so outside type 0 a NaN field makes a mask unequal even to itself.
 */
#include "platform/params/layermask.h"

bool LayerMask::operator==(const LayerMask &o) const {
  if (type == 0 && o.type == 0)
    return true;
  return type == o.type && centerX == o.centerX && centerY == o.centerY && width == o.width &&
         height == o.height && radius == o.radius && feather == o.feather && angle == o.angle &&
         transparency == o.transparency && invert == o.invert;
}

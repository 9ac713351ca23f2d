#pragma once

#include <QPointF>

#include "platform/params/layermask.h"

// The graduated filter's mask controls as the panel shows them: slider values and the centre point
// (normalised, origin at the bottom left).
struct MaskControls {
  bool radial = false;
  int shape = 0;
  int size = 100;
  int feather = 50;
  int rotation = 0;
  int blend = 100;
  QPointF center = QPointF(0.5, 0.5);
};

// The controls that, written back through the shared mask geometry, give this mask again. Every mask
// type reads through the inverse of what that geometry writes for it; a mask without extent (a zero
// divisor) reads as size 0.
MaskControls readMaskControls(const LayerMask &mask);

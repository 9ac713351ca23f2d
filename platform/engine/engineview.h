#pragma once

#include "platform/base/cropframe.h"
#include "platform/engine/vtlface.h"
#include "platform/params/layermask.h"
#include "platform/params/vtlparams.h"

// What every platform operation that takes parameters receives: a view into one layered parameter set
// (its own arrays, not copies) and the user's faces. Valid only while the set lives unchanged; the
// platform copies it into its own stack at once.
struct EngineView {
  int count = 0;
  const VTLParams *blocks = nullptr;
  const LayerMask *masks = nullptr;
  const CropFrame *cropFrame = nullptr;
  const VTL_FACE *faces = nullptr;
  int faceCount = 0;
};

/*
 * Works a stored layer mask back into the slider positions that would produce it. Feather,
 * rotation, blend and centre read alike for the mask types, while size and shape are derived per
 * type, so the radial case returns early.
 */
#include "panels/graduated/maskcontrols.h"

#include <cmath>

#include <QtGlobal>

namespace {

// Halves round upwards, as the controls have always shown them.
int roundHalfUp(float value) {
  // A NaN or infinite value would have no defined integer, so it reads as 0.
  return std::isfinite(value) ? qRound(value) : 0;
}

} // namespace

MaskControls readMaskControls(const LayerMask &mask) {
  MaskControls controls;
  controls.radial = mask.type == 2;
  controls.feather = roundHalfUp(mask.feather * 100.0f);
  controls.rotation = static_cast<int>(mask.angle);
  controls.blend = roundHalfUp((1.0f - mask.transparency) * 100.0f);
  controls.center = QPointF(static_cast<double>(mask.centerX), static_cast<double>(mask.centerY));

  if (controls.radial) {
    const float diagonal = std::sqrt(mask.width * mask.width + mask.height * mask.height);
    // A diagonal of 0.1 reads as size 0 and one of 2.0 as (2.0 - 0.1) * 200 / 1.9 = 200.
    controls.size = roundHalfUp((diagonal - 0.1f) * 200.0f / 1.9f);
    const float ratio = mask.width > 0.0f && mask.height > 0.0f ? mask.width / mask.height : 1.0f;
    // The two halves scale differently: ratio 10 gives 100, ratio 0.1 gives -100.
    controls.shape = ratio > 1.0f ? roundHalfUp((ratio - 1.0f) * 100.0f / 9.0f)
                                  : roundHalfUp((ratio - 1.0f) * 100.0f / 0.9f);
    return controls;
  }

  controls.shape = 0;
  if (mask.type == 3) {
    // height = (1 - y) * size / 200
    const float room = 1.0f - mask.centerY;
    controls.size = room > 0.0f ? roundHalfUp(200.0f - 200.0f * (room - mask.height) / room) : 0;
  } else if (mask.type == 4) {
    // height = y * size / 200
    controls.size = mask.centerY > 0.0f ? roundHalfUp(200.0f * mask.height / mask.centerY) : 0;
  } else {
    // No shape yet: the size that the default mask has always shown.
    controls.size = roundHalfUp(200.0f - 200.0f * (mask.centerY - mask.height));
  }
  return controls;
}

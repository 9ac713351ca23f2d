/*
 * Keeps the last detected strength with a flag for whether it still holds. apply updates both, and
 * shown reads them.
 */
#include "panels/base/detectedexposure.h"

#include "model/qvtlparams.h"
#include "platform/engine/vtldetector.h"
#include "platform/params/vtlparams.h"

int DetectedExposure::shown(const VTLParams &block) const {
  return block.ASSOn && m_valid ? m_value : block.strength;
}

std::optional<int> DetectedExposure::apply(const QVTLParams *params, const VTLDetector *detector) {
  const bool hasBlock = params != nullptr && params->count() > 0;
  if (hasBlock && params->block(0).ASSOn && detector != nullptr && detector->autoStrengthValid) {
    m_value = detector->autoStrength;
    m_valid = true;
    return m_value;
  }
  // Read before the flag is cleared, so only the first call after a detection lapses answers the
  // stored strength; repeated ones answer nothing.
  const bool wasValid = m_valid;
  m_valid = false;
  // The value belonged to another photo or analysis: the photo's own strength is shown again.
  if (wasValid && hasBlock)
    return params->block(0).strength;
  return std::nullopt;
}

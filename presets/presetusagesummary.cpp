/*
 * Builds the usage label from a preset's parameters, group state and uid; a null preset gives an
 * empty string.
 */
#include "presets/presetusagesummary.h"

#include "model/usagesummary.h"
#include "presets/preset.h"

std::string presetUsageSummary(const QSharedPointer<Preset> &preset, bool cropped) {
  if (!preset)
    return std::string();
  return parameterUsageSummary(*preset->params(), preset->hasGroup(), preset->uid(), cropped);
}

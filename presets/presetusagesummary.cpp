#include "presetusagesummary.h"

#include "preset.h"
#include "usagesummary.h"

std::string presetUsageSummary(const QSharedPointer<Preset> &preset, bool cropped) {
  if (!preset)
    return std::string();
  return parameterUsageSummary(*preset->params(), preset->hasGroup(), preset->uid(), cropped);
}

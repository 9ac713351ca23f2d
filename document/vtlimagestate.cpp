/*
 * Gives each editing state its own preset, strength and RAW records.
 */
#include "document/vtlimagestate.h"

VtlImageState::VtlImageState()
    : preset(new Preset()), uberParams(new UberParams()), rawParams(new VTLRAWParams()) {}

// A null strength record is replaced by defaults, while a null RAW record stays null.
VtlImageState::VtlImageState(const VtlImageState &other)
    : preset(new Preset()),
      uberParams(other.uberParams ? new UberParams(*other.uberParams) : new UberParams()),
      rawParams(other.rawParams ? new VTLRAWParams(*other.rawParams) : nullptr),
      cropSettings(other.cropSettings) {
  if (other.preset)
    preset->copyFrom(*other.preset);
}

#pragma once

#include "platform/params/vtlparams.h"

// Whether two records give the same correction: switches count only under their group switches, the
// exposure strength only without automatic strength (aggressiveness and maximum only with it), the
// foliage keys only while the first record uses foliage, the deltas only when either has one, and the
// noise sensitivity never.
bool paramsEqual(const VTLParams &a, const VTLParams &b);
bool paramsDiffer(const VTLParams &a, const VTLParams &b);

// Some face or makeup feature is on, under its group, with a level above 0.
bool hasActiveFaceFeatures(const VTLParams &params);
// The same check with every group taken as on.
bool hasFaceFeatures(const VTLParams &params);

// Some switch of the engine's core correction is on, taken as it stands.
bool hasCoreCorrection(const VTLParams &params);
// Whether the core correction's dynamic range step runs: never in mode 2, with exposure or contrast on in
// mode 1, always in any other mode.
bool dynamicRangeOn(const VTLParams &params);

// Writes the record with every grouped switch combined with its group switch and every finishing value
// whose switch is off cleared. True when the result uses none of the features that the engine's
// programming interface lacks (exposure pre-correction, input and output looks, built-in looks).
bool groupMaskedCopy(VTLParams &out, const VTLParams &params);

// Switches all eleven group switches off: the uncorrected record.
void disableAllGroups(VTLParams &params);

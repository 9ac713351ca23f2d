#pragma once

#include <string>

class QVTLParams;

// The band of a strength for the usage record: "off" when the value is 0 or the feature is off, else
// "1-32", "33-66", "67-99" or "100" by the share of the maximum.
std::string strengthBucket(float value, bool enabled, float maximum);

// The label of a saved image's usage event: "file|", the preset part, then 46 fields each followed by
// "|", from layer 0 and the set. The preset part is the uid (1 for uid 0) of a stored preset, 0 for a
// parameter set that belongs to no preset group.
std::string parameterUsageSummary(const QVTLParams &params, bool storedPreset, int uid, bool cropped);

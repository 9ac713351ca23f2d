#pragma once

#include <string>

#include "bench/quality/qualitypicture.h"

namespace quality {

// Where our difference to the reference lies: the reference's shadows (L* below 25), mid-tones, bright
// tones (L* above 75) the copy kept, and what the copy clipped in some channel; each part's pixel share
// and share of the summed difference, and the mid-tones' mean L* left.
// One line a copy, on standard output; callers may print from several threads.
void printResidual(const std::string &name, const char *damage, const LabPicture &lab, const Picture &copy,
                   const Picture &ours);

} // namespace quality

#pragma once

#include <functional>
#include <string>
#include <vector>

#include "bench/quality/damages.h"
#include "bench/quality/photosets.h"
#include "bench/quality/qualitypicture.h"
#include "engines/correction/coresettings.h"

namespace quality {

// What the settings decide from each copy's profile, without correcting: the evidence of the exposure
// decision of the given damages' copies (read as the cast removal leaves the copy, and the exposure the copy's own statistics would
// give) and the cast estimate. One line a copy. `load` reads a photo's reference through a private folder.
int printDecisionReport(const std::vector<Photo> &photos,
                        const std::function<bool(const Photo &, const std::string &, Picture *)> &load,
                        const std::vector<Damage> &damages, const vtlengine::CoreSettings &settings);

} // namespace quality

#pragma once

#include <functional>
#include <string>
#include <vector>

#include "bench/quality/photosets.h"
#include "bench/quality/qualitypicture.h"

namespace quality {

// For each photo's good copy and cast copies: the cast the estimate finds beside the one laid on, how
// far off it is (also once the good photo's own lean is taken away), what the conservative tint mode
// would remove of it and what is left, and the evidence behind the confidence. One line a copy, then the
// means per copy. `load` reads a photo's reference through a private folder.
int printCastReport(const std::vector<Photo> &photos,
                    const std::function<bool(const Photo &, const std::string &, Picture *)> &load);

} // namespace quality

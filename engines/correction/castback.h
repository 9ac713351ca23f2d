#pragma once

#include "engines/common/smallcopy.h"
#include "engines/correction/coresettings.h"
#include "engines/correction/engineprofile.h"
#include "engines/correction/tintestimate.h"

namespace vtlengine {

// Measures the profile's cast-back statistics on the analysis copy: the copy with the whole of the
// estimated cast taken back (as the cast removal does it), its tones and its faces. Leaves them invalid
// where no tint mode would take anything back.
void measureCastBack(const RgbPlane &small, EngineProfile *profile, bool singleThreaded);

// The statistics the tone decisions read under the settings: the profile's own, with the tone statistics
// moved as far toward the cast-back ones as the cast removal takes the cast back.
ProfileStats statsAfterCastRemoval(const EngineProfile &profile, const CoreSettings &settings);
// The same with the profile's cast estimate already made.
ProfileStats statsAfterCastRemoval(const EngineProfile &profile, const CoreSettings &settings,
                                   const CastEstimate &estimate);

} // namespace vtlengine
